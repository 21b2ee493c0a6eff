#include "platform/GuiApp.h"

#include <QApplication>

#include <cstdlib>

void EnsureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Lives for the rest of the run; Qt wants argc and argv to outlive it. A widget application,
    // so that windows can be made later in the same run.
    static int argc = 1;
    static char name[] = "velart";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}
