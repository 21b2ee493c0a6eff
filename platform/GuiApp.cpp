#include "platform/GuiApp.h"

#include <QGuiApplication>

#include <cstdlib>

void EnsureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Lives for the rest of the run; Qt wants argc and argv to outlive it.
    static int argc = 1;
    static char name[] = "velart";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}
