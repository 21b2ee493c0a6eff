// The panel and the clipboard: controls travel as a "clipboard" section of the document format
// under a format of our own; pictures and texts from other programs become new controls.
#include "VelaBase/PanelClipboard.h"

#include "VelaBase/Panel.h"
#include "VelaBase/PanelFiler.h"
#include "platform/Clipboard.h"
#include "platform/SysUtils.h"
#include "platform/graphics/Picture.h"

namespace {

// The two slots are independent. Paste picks a hook for each kind of content, looking in
// g_override before g_installed, so overriding only Picture leaves the installed Text hook in
// force.
struct TPasteHooks {
    TVelaPastePictureHook Picture = nullptr;
    TVelaPasteTextHook Text = nullptr;
};
TPasteHooks g_installed;
TPasteHooks g_override;

uint16_t g_controlsFormat = 0;

}  // namespace

void RegisterVelartControlsFormat() { g_controlsFormat = RegisterClipboardFormat("Velart controls"); }

uint16_t VelartControlsFormat()
{
    // Zero stands for "not registered". CanPaste and Paste ask for the number before they look at
    // pictures or text, so they raise here even when the clipboard holds only text.
    if (!g_controlsFormat)
        throw Exception("The \"Velart controls\" clipboard format is not registered: InitializeVelart was not called");
    return g_controlsFormat;
}

void InstallPastePictureHook(TVelaPastePictureHook picture) { g_installed.Picture = picture; }
void InstallPasteTextHook(TVelaPasteTextHook text) { g_installed.Text = text; }

void SetPasteHooks(TVelaPastePictureHook picture, TVelaPasteTextHook text) { g_override = {picture, text}; }

bool TVelaPanelFiler::CanPaste(bool ownFormatOnly)
{
    TClipboard& cb = Clipboard();
    if (cb.HasFormat(VelartControlsFormat()))
        return true;
    // This tells only that such content is present. Paste may still create nothing, when no hook
    // is set for that kind or the picture does not load.
    return !ownFormatOnly && (cb.HasPicture() || cb.HasText());
}

bool TVelaPanelFiler::CopyToClipboard()
{
    // The clipboard carries the text form, also out of a document read in binary form (the
    // saving follows the document's form, and the paste reads text).
    TMemoryStream stream;
    {
        TValueScope<bool> textForm(FPanel.SaveAsBinary, false);
        auto filer = CreateFiler(&stream, fpSaving, false);
        if (!SaveToFiler(*filer, true, nullptr, false))
            return false;
    }
    Clipboard().SetData(VelartControlsFormat(), stream.Data());
    return true;
}

void TVelaPanelFiler::Paste(bool ownFormatOnly)
{
    // Whatever the paste brings is one step to undo.
    TPanelHistoryGroupScope step(*FPanel.History(), TPanelCreateControlsHistoryGroup::Class());
    TClipboard& cb = Clipboard();
    if (cb.HasFormat(VelartControlsFormat())) {
        TMemoryStream stream(cb.GetData(VelartControlsFormat()));
        auto filer = CreateFiler(&stream, fpLoading, false);
        FPanel.LoadFromFiler(*filer, ldClipboard);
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
        if (TVelaPastePictureHook hook = g_override.Picture ? g_override.Picture : g_installed.Picture)
            created = hook(&FPanel, picture);
    } else if (cb.HasText()) {
        if (TVelaPasteTextHook hook = g_override.Text ? g_override.Text : g_installed.Text)
            created = hook(&FPanel, cb.Text());
    }
    if (created)
        CentreInWindow(created);
}

void TVelaPanelFiler::CentreInWindow(TVelaControl* control)
{
    // The window is taken in document units. With a window from 1000 to 5000 and a control 1000
    // wide, Left becomes (1000 + 5000 - 1000) / 2 = 2500, leaving 1500 on each side. The sum is
    // made in 64 bits because two large 32-bit edges could overflow.
    TRect r = FPanel.ClientToDocRect(FPanel.ClientRect());
    TControlUpdateLock lock(*control);
    control->SetLeft(int32_t((int64_t(r.Left) + r.Right - control->Width()) / 2));
    control->SetTop(int32_t((int64_t(r.Top) + r.Bottom - control->Height()) / 2));
}
