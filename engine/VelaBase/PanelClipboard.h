// The panel's clipboard format and the hooks through which pasted pictures and texts become
// controls. The shapes that make such controls install their hooks as the engine starts; content
// for which no hook is installed makes nothing.
#pragma once

#include <cstdint>
#include <string>

class TVelaPanel;
class TVelaControl;
class TPicture;

// Registers the "Velart controls" format for the process; the engine's initialisation does.
void RegisterVelartControlsFormat();
// The registered number of the "Velart controls" format; raises when it was never registered.
uint16_t VelartControlsFormat();

// Each creates its control on the panel's active scheme and layer, gives it the picture or the
// text and sizes it to that content; nullptr when the class is not available.
using TVelaPastePictureHook = TVelaControl* (*)(TVelaPanel* panel, const TPicture& picture);
using TVelaPasteTextHook = TVelaControl* (*)(TVelaPanel* panel, const std::string& text);
// The shapes' own hooks (nullptr removes one).
void InstallPastePictureHook(TVelaPastePictureHook picture);
void InstallPasteTextHook(TVelaPasteTextHook text);
// Hooks that take the place of the installed ones; nullptr goes back to the installed hook.
void SetPasteHooks(TVelaPastePictureHook picture, TVelaPasteTextHook text);
