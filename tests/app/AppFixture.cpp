/*
 * Drives the table browser's main window from tests and reads back what it shows. SetUp answers
 * message boxes and prepares the scratch folder before a test body runs, and TearDown takes the
 * hooks out again. Mouse helpers turn a control's document rectangle into a client point and send
 * synthetic events to the view there. Results come back as property values, or as dark pixels
 * counted in a painted bitmap.
 */
#include "platform/SyntheticInput.h"
#include "AppFixture.h"

#include "VelaProps/BrushProp.h"
#include "VelaProps/FontProp.h"
#include "VelaProps/PenProp.h"
#include "platform/SysUtils.h"
#include "platform/forms/Forms.h"
#include "platform/graphics/PngExport.h"

#include <filesystem>

void AppTest::SetUp()
{
    EnsureWidgetApplication();
    // The hook captures this fixture, so it must be gone before the fixture is: TearDown clears
    // it. Each box is answered with OK and its text kept for the test to compare.
    SetMessageBoxHook([this](const std::string& text, const std::string&, int) {
        Messages.push_back(text);
        return IDOK;
    });
    SetApplicationExceptionHandler([](const std::exception& e) { Application().ShowException(e); });
    // Only the test's name goes into the folder, not its suite's, and files of an earlier run stay
    // in it.
    Scratch = std::string(VELA_TEST_OUT) + "/app-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(Scratch);
}

void AppTest::TearDown()
{
    SetApplicationExceptionHandler(nullptr);
    SetMessageBoxHook(nullptr);
    // SetUp does not set this hook or the two below; they are cleared in case a test did.
    SetOpenDialogHook(nullptr);
    SetModalHook(nullptr);
    SetInputQueryHook(nullptr);
}

std::unique_ptr<TfmMain> AppTest::NewWindow()
{
    auto w = std::make_unique<TfmMain>(std::string(VELA_SOURCE_DIR) + "/apps/rowscope/DbTable.vld");
    w->Show();
    Application().ProcessMessages();
    return w;
}

std::string AppTest::TablePath(const std::string& name) const { return Scratch + "/" + name; }

std::string AppTest::MakeTable(const std::string& name, const std::vector<TWriteField>& fields, int count)
{
    std::string path = TablePath(name);
    // Records count from 1 and fields from 0: for index 0, a numeric field gets "1" and a text
    // field in second place gets "r1f1".
    WriteDbfTable(path, fields, count, [&](int index, std::vector<std::string>& values) {
        values.clear();
        for (size_t f = 0; f < fields.size(); ++f)
            values.push_back(fields[f].Kind == 'N' ? std::to_string(index + 1)
                                                   : "r" + std::to_string(index + 1) + "f" + std::to_string(f));
    });
    return path;
}

TPoint AppTest::CentreOf(TfmMain& w, TVelaControl* c)
{
    w.fpView.UpdateOrigin();
    TRect r = w.fpView.DocToClientRect(c->DocRect());
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

void AppTest::Click(TfmMain& w, TVelaControl* c)
{
    TPoint p = CentreOf(w, c);
    SendMouseMove(w.fpView, p.X, p.Y);
    SendMousePress(w.fpView, p.X, p.Y);
    SendMouseRelease(w.fpView, p.X, p.Y);
}

void AppTest::Hover(TfmMain& w, TVelaControl* c)
{
    // Without a control the pointer goes to the view's top left corner.
    TPoint p = c ? CentreOf(w, c) : TPoint{1, 1};
    SendMouseMove(w.fpView, p.X, p.Y);
}

void AppTest::OpenViaDialog(TfmMain& w, const std::string& file)
{
    // The hook holds its own copy of the name and lasts for this one click, so the dialog has to
    // open before Click returns.
    SetOpenDialogHook([file](TOpenDialog& d) {
        d.FileName = file;
        return true;
    });
    Click(w, w.fpView.FindControl("Browse"));
    SetOpenDialogHook(nullptr);
}

TColor BrushColor(TVelaControl* c) { return TColor(c->Props().ByName("Brush")->GetPropValue("Color").AsInteger()); }
TColor PenColor(TVelaControl* c) { return TColor(c->Props().ByName("Pen")->GetPropValue("Color").AsInteger()); }
int PenStyle(TVelaControl* c) { return dynamic_cast<TPenProp*>(c->Props().ByName("Pen"))->Style(); }
TColor FontColor(TVelaControl* c) { return dynamic_cast<TFontProp*>(c->Props().ByName("Font"))->Color(); }

void AppTest::Grab(TfmMain& w, TBitmap& bmp, const std::string& name)
{
    Application().ProcessMessages();
    w.PaintTo(bmp);
    if (!name.empty())
        SaveBitmapAsPng(bmp, Scratch + "/" + name + ".png");
}

TRect AppTest::ClientRectOf(TfmMain& w, TVelaControl* c) { return w.fpView.DocToClientRect(c->DocRect()); }

namespace {
// The plain sum of the channels decides: grey 128 gives 384 and is not dark, pure blue gives 255
// and is.
bool Dark(TColor c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128; }
}  // namespace

int CountInk(const TBitmap& bmp, const TRect& r)
{
    int n = 0;
    for (int y = std::max(0, r.Top); y < std::min(bmp.Height(), r.Bottom); ++y)
        for (int x = std::max(0, r.Left); x < std::min(bmp.Width(), r.Right); ++x)
            n += Dark(bmp.Pixel(x, y));
    return n;
}

std::pair<int, int> InkRows(const TBitmap& bmp, const TRect& r)
{
    std::pair<int, int> rows{-1, -1};
    // Each row is counted as a rectangle one pixel high. Ink in rows 4 and 7 alone gives {4, 7};
    // the gap between is not reported.
    for (int y = std::max(0, r.Top); y < std::min(bmp.Height(), r.Bottom); ++y)
        if (CountInk(bmp, {r.Left, y, r.Right, y + 1}) > 0) {
            if (rows.first < 0)
                rows.first = y;
            rows.second = y;
        }
    return rows;
}
