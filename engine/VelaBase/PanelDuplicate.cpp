// The panel's duplicate of a control: the control's object block written to memory and read
// back as a new control, as a template is cloned.
#include "VelaBase/Panel.h"

#include "VelaBase/Schemes.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

#include <string>

namespace {

// Holds the panel's load mode at a value for a scope.
class TLoadModeScope {
public:
    TLoadModeScope(int& mode, int value) : FMode(mode), FSaved(mode) { mode = value; }
    ~TLoadModeScope() { FMode = FSaved; }
    TLoadModeScope(const TLoadModeScope&) = delete;
    TLoadModeScope& operator=(const TLoadModeScope&) = delete;

private:
    int& FMode;
    int FSaved;
};

}  // namespace

TVelaControl* TVelaPanel::DuplicateControl(TVelaControl* source, TVelaControl* parent, TVelaLayer* layer)
{
    if (!parent)
        parent = source->Owner() == this && source->ParentScheme() ? source->ParentScheme() : FActiveScheme;
    if (!layer)
        layer = FActiveLayer;
    if (parent && parent->Owner() != this)
        throw Exception("A duplicate's parent must belong to the panel that makes it");
    TMemoryStream stream;
    auto filer = CreateFiler(&stream, 2, false);
    source->WriteToFiler(*filer, "");
    filer->Rewind();
    std::string objectLine;
    if (!filer->ReadLine(objectLine))
        return nullptr;
    TControlPtr<TVelaControl> copy;
    {
        // Read as a document's control, whatever the last load was: the mode of a paste would
        // select the copy.
        TLoadModeScope mode(FLoadMode, 0);
        copy.reset(LoadControl(*filer, parent, objectLine, false));
    }
    if (copy)
        copy->SetLayer(layer);
    return copy.release();  // its parent keeps it
}
