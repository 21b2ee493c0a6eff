// Program start: velart-editor [FILE], or --snapshot OUT.png [FILE] to draw the window into a
// picture without a display.
#include "Velart.h"
#include "apps/editor/EditorWindow.h"

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "Usage: velart-editor [FILE]\n"
    "       velart-editor --snapshot OUT.png [FILE]\n";

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string snapshot, file;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--snapshot") {
            if (i + 1 >= args.size()) {
                std::cerr << "velart-editor: --snapshot needs OUT.png\n" << kUsage;
                return 2;
            }
            snapshot = args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            std::cerr << "velart-editor: unknown option " << a << "\n" << kUsage;
            return 2;
        } else if (file.empty()) {
            file = a;
        } else {
            std::cerr << "velart-editor: one document at a time\n" << kUsage;
            return 2;
        }
    }
    if (!snapshot.empty() && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);  // no display is needed for a picture
    if (snapshot.empty() && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::cerr << "velart-editor: no display; use --snapshot OUT.png to draw the window into a file\n";
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velart Editor");
    QApplication::setOrganizationName("Velart");
    InitializeVelart();
    int status = 0;
    TEditorWindow w;
    if (!snapshot.empty()) {
        // Errors go to standard error, never to a box nobody can close.
        w.ShowError = [&](const QString& m) {
            std::cerr << "velart-editor: " << m.toStdString() << "\n";
            status = 1;
        };
        w.AskSave = [](const QString&) { return saDiscard; };
        // Laid out as on a screen, so that the view has its size before the page is fitted.
        w.show();
        QApplication::processEvents();
        if (!file.empty())
            w.OpenFile(QString::fromStdString(file));
        QApplication::processEvents();
        w.FitPage();
        QApplication::processEvents();
        if (!w.Snapshot().save(QString::fromStdString(snapshot), "PNG")) {
            std::cerr << "velart-editor: cannot write " << snapshot << "\n";
            return 1;
        }
        std::cout << snapshot << "\n";
        return status;
    }
    w.show();
    if (file.empty())
        w.OfferAutosave();
    else
        w.OpenFile(QString::fromStdString(file));
    return app.exec();
}
