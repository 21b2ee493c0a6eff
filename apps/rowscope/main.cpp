// Program start: the application object titled "Rowscope", the main window, the message loop.
#include "Velart.h"
#include "apps/rowscope/CommandLine.h"
#include "apps/rowscope/fMain.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"
#include "platform/graphics/PngExport.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace {

// Off-screen there is no screen to stop at; a picture wider than this is of no use.
constexpr int kSnapshotMaxWidth = 4000;

void OpenAsChosen(TfmMain& fmMain, const TCommandLine& cl)
{
    fmMain.OpenTableFile(cl.Table, cl.Choice.CodePage);
    if (cl.Choice.ShowDeleted) {
        fmMain.SetShowDeleted(true);
        fmMain.ShowRecord(1);  // from the table's start, deleted records included
    }
    if (!cl.Choice.SortField.empty()) {
        int field = FieldIndexByName(fmMain.tblView, cl.Choice.SortField);
        if (field < 0)
            throw Exception("The table has no field \"" + cl.Choice.SortField + "\"");
        fmMain.SortColumn(field, cl.Choice.SortDescending ? TSortDirection::sdDescending : TSortDirection::sdAscending);
    }
}

int RunSnapshot(const TCommandLine& cl)
{
    // No display is needed for a picture.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EnsureWidgetApplication();
    Application().SetTitle("Rowscope");
    int status = 0;
    // Errors go to standard error, never to a box nobody can close.
    SetApplicationExceptionHandler([&](const std::exception& e) {
        std::cerr << "rowscope: " << e.what() << "\n";
        status = 1;
    });
    SetMessageBoxHook([](const std::string& text, const std::string&, int) {
        std::cerr << "rowscope: " << text << "\n";
        return IDOK;
    });
    TfmMain fmMain;
    if (!cl.Table.empty()) {
        CallGuarded([&] { OpenAsChosen(fmMain, cl); });
        // The picture shows the whole document, however wide.
        CallGuarded([&] { fmMain.WidenToTable(kSnapshotMaxWidth); });
    }
    TBitmap bmp;
    fmMain.PaintTo(bmp);
    if (!SaveBitmapAsPng(bmp, cl.Snapshot)) {
        std::cerr << "rowscope: cannot write " << cl.Snapshot << "\n";
        return 1;
    }
    std::cout << cl.Snapshot << "\n";
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    InitializeVelart();
    TCommandLine cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (cl.Mode) {
    case TCommandLine::cmHelp:
        std::cout << UsageText();
        return 0;
    case TCommandLine::cmError:
        std::cerr << "rowscope: " << cl.Error << "\n" << UsageText();
        return 2;
    case TCommandLine::cmCsv:
        return RunCsv(cl.Table, std::cout, std::cerr, cl.Choice);
    case TCommandLine::cmSnapshot:
        return RunSnapshot(cl);
    case TCommandLine::cmWindow:
        break;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::cerr << "rowscope: no display; use --snapshot OUT.png to draw the window into a file\n";
        return 1;
    }
    Application().Initialize(argc, argv);
    Application().SetTitle("Rowscope");
    TfmMain fmMain;
    fmMain.Show();
    if (!cl.Table.empty()) {
        // The window manager frames the window first, so that its frame counts in the widening.
        Application().ProcessMessagesFor(100);
        CallGuarded([&] { OpenAsChosen(fmMain, cl); });
        CallGuarded([&] { fmMain.WidenToTable(); });
    }
    return Application().Run();
}
