// The panel's clipboard format and the hooks through which pasted pictures and texts become
// controls. Texts become TVelaText controls unless a hook says otherwise; pictures need the
// picture shape, which installs its hook when it joins the engine (until then nothing is made).
#pragma once

#include <cstdint>
#include <string>

class TVelaPanel;
class TVelaControl;
class TPicture;

// The registered number of the "Velart controls" format.
uint16_t VelartControlsFormat();

// Each creates its control on the panel's active scheme and layer, gives it the picture or the
// text and sizes it to that content; nullptr when the class is not available. nullptr as a
// hook restores the default.
using TVelaPastePictureHook = TVelaControl* (*)(TVelaPanel* panel, const TPicture& picture);
using TVelaPasteTextHook = TVelaControl* (*)(TVelaPanel* panel, const std::string& text);
void SetPasteHooks(TVelaPastePictureHook picture, TVelaPasteTextHook text);
