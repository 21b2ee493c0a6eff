// The GUI application object that fonts and windows need. Created on first need when the
// program has none, so that drawing code and tests work without any setup; without a display
// it runs off-screen.
#pragma once

void EnsureGuiApplication();
