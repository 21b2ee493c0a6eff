// The panel and the clipboard: controls travel as a "clipboard" section of the document format
// under a format of our own; pictures and texts from other programs become new controls.
#include "VelaBase/PanelClipboard.h"

#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Text.h"
#include "platform/Clipboard.h"
#include "platform/SysUtils.h"
#include "platform/graphics/Picture.h"

namespace {

TVelaControl* NoPicture(TVelaPanel*, const TPicture&) { return nullptr; }

// A text control on the active scheme and layer, sized to the text.
TVelaControl* PasteText(TVelaPanel* panel, const std::string& text)
{
    if (!panel->ActiveScheme() || !panel->ActiveLayer())
        return nullptr;
    TControlPtr<TVelaText> c(TVelaControl::Create<TVelaText>(panel, panel->ActiveScheme(), panel->ActiveLayer()));
    c->SetText(text);
    c->SetAutoSize(true);
    c->SetAutoSize(false);
    return c.release();  // the scheme keeps it
}

TVelaPastePictureHook g_pastePicture = &NoPicture;
TVelaPasteTextHook g_pasteText = &PasteText;

// Registered when the engine starts, once for the process.
const uint16_t g_controlsFormat = RegisterClipboardFormat("Velart controls");

}  // namespace

uint16_t VelartControlsFormat() { return g_controlsFormat ? g_controlsFormat : RegisterClipboardFormat("Velart controls"); }

void SetPasteHooks(TVelaPastePictureHook picture, TVelaPasteTextHook text)
{
    g_pastePicture = picture ? picture : &NoPicture;
    g_pasteText = text ? text : &PasteText;
}

bool TVelaPanel::CanPaste(bool ownFormatOnly)
{
    TClipboard& cb = Clipboard();
    if (cb.HasFormat(VelartControlsFormat()))
        return true;
    return !ownFormatOnly && (cb.HasPicture() || cb.HasText());
}

bool TVelaPanel::CopyToClipboard()
{
    TMemoryStream stream;
    auto filer = CreateFiler(&stream, 2, SaveAsBinary);
    if (!SaveToFiler(*filer, true))
        return false;
    filer->SetBinary(false);
    Clipboard().SetData(VelartControlsFormat(), stream.Data());
    return true;
}

void TVelaPanel::Paste(bool ownFormatOnly)
{
    TClipboard& cb = Clipboard();
    if (cb.HasFormat(VelartControlsFormat())) {
        TMemoryStream stream(cb.GetData(VelartControlsFormat()));
        auto filer = CreateFiler(&stream, 1, false);
        LoadFromFiler(*filer, 1);
        return;
    }
    if (ownFormatOnly)
        return;
    TVelaControl* created = nullptr;
    if (cb.HasPicture()) {
        TClipboardPicture data;
        if (!cb.GetPicture(data))
            return;
        std::unique_ptr<TGraphic> graphic = CreateGraphic(data.GraphicClass);
        if (!graphic)
            return;
        try {
            TMemoryStream in(std::move(data.Data));
            graphic->LoadFromStream(in);
        } catch (const EInvalidGraphic&) {
            return;  // unreadable: nothing is created
        } catch (const EStreamError&) {
            return;
        }
        TPicture picture;
        picture.SetGraphic(graphic.get());
        created = g_pastePicture(this, picture);
    } else if (cb.HasText()) {
        created = g_pasteText(this, cb.Text());
    }
    if (created)
        CentreInWindow(created);
}

void TVelaPanel::CentreInWindow(TVelaControl* control)
{
    TRect r = ClientToDocRect(ClientRect());
    control->LockUpdate();
    try {
        control->SetLeft(int32_t((int64_t(r.Left) + r.Right - control->Width()) / 2));
        control->SetTop(int32_t((int64_t(r.Top) + r.Bottom - control->Height()) / 2));
    } catch (...) {
        control->UnlockUpdate();
        throw;
    }
    control->UnlockUpdate();
}
