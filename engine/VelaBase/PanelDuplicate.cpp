// The panel's duplicate of a control: the control's object block written to memory and read
// back as a new control, as a template is cloned.
#include "VelaBase/Panel.h"
#include "VelaBase/PanelFiler.h"

#include "VelaBase/Schemes.h"
#include "VelaUtils/FlagScope.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

TVelaControl* TVelaPanelFiler::DuplicateControl(TVelaControl* source, TVelaControl* parent, TVelaLayer* layer)
{
    if (!parent)
        parent = source->Owner() == &FPanel && source->ParentScheme() ? source->ParentScheme() : FPanel.ActiveScheme();
    if (!layer)
        layer = FPanel.ActiveLayer();
    if (parent && parent->Owner() != &FPanel)
        throw Exception("A duplicate's parent must belong to the panel that makes it");
    TMemoryStream stream;
    auto filer = CreateFiler(&stream, fpSaving, false);
    source->WriteToFiler(*filer);
    filer->Rewind();
    TVelaStatement header;
    if (!filer->ReadStatement(header))
        return nullptr;
    TControlPtr<TVelaControl> copy;
    {
        // Read as a document's control, whatever the last load was: the mode of a paste would
        // select the copy.
        TValueScope<TVelaLoadMode> mode(FLoadMode, ldDocument);
        copy.reset(FPanel.LoadControl(*filer, parent, header, false));
    }
    if (copy)
        copy->SetLayer(layer);
    return copy.release();  // its parent keeps it
}
