// What the cells show of values that are not one plain line: memos of several lines, tabs,
// and memos whose file is missing.
#include "AppFixture.h"

#include "VelaProps/FontProp.h"
#include "platform/SysUtils.h"
#include "platform/forms/Forms.h"

#include <filesystem>

namespace {

const std::vector<TWriteField> kMemoFields = {{"NAME", 'C', 12}, {"NOTE", 'M'}};

void MemoRow(int i, std::vector<std::string>& v)
{
    v = {"Line one", i == 0 ? "Line one\r\nLine two\r\nLine three" : i == 1 ? "a\tb\nc" : ""};
}

}  // namespace

TEST(CellText, ShowsOneLine)
{
    EXPECT_EQ(CellText("plain"), "plain");
    EXPECT_EQ(CellText("a\r\nb\nc\rd"), "a b c d");
    EXPECT_EQ(CellText("a\tb\x01"), "a b ");
    EXPECT_EQ(CellText("\r\n\r\n"), "  ");
    EXPECT_EQ(CellText("Zo\xC3\xAB"), "Zo\xC3\xAB");  // UTF-8 stays
}

TEST_F(AppTest, MemoCellsShowOneLinePaintedLikeAPlainValue)
{
    auto w = NewWindow();
    std::string path = TablePath("memo.dbf");
    WriteDbfTable(path, kMemoFields, 3, MemoRow);
    OpenViaDialog(*w, path);
    ASSERT_TRUE(Messages.empty()) << Messages[0];
    ASSERT_EQ(w->Cells().size(), 6u);
    // Cut to the cell's width; the hint has the whole memo, its lines too.
    EXPECT_EQ(ControlText(w->Cells()[1]).rfind("  Line one Line", 0), 0u) << ControlText(w->Cells()[1]);
    EXPECT_EQ(w->CellHint(w->Cells()[1]), "Line one\nLine two\nLine three");
    EXPECT_EQ(ControlText(w->Cells()[3]), "  a b c");
    EXPECT_EQ(ControlText(w->Cells()[5]), "  ");

    // The memo cell inks the same rows as its neighbour with a one-line value: no slivers of
    // further lines at its bottom edge.
    TBitmap bmp;
    Grab(*w, bmp, "memo");
    TRect plain = ClientRectOf(*w, w->Cells()[0]), memo = ClientRectOf(*w, w->Cells()[1]);
    // Inside the cells' outlines.
    plain = {plain.Left + 2, plain.Top + 2, plain.Right - 2, plain.Bottom - 2};
    memo = {memo.Left + 2, memo.Top + 2, memo.Right - 2, memo.Bottom - 2};
    auto plainRows = InkRows(bmp, plain), memoRows = InkRows(bmp, memo);
    ASSERT_GE(plainRows.first, 0);
    EXPECT_EQ(memoRows, plainRows);
}

// A column of date-times keeps the template's width only when its values fit in it.
TEST_F(AppTest, ADateTimeColumnShowsItsValuesWhole)
{
    auto w = NewWindow();
    std::string path = TablePath("times.dbf");
    WriteDbfTable(path, {{"NAME", 'C', 4}, {"WHEN", 'T'}, {"DAY", 'D'}, {"OK", 'L'}}, 2,
                  [](int i, std::vector<std::string>& v) { v = {"A", i == 0 ? "2020-02-01 01:00:01" : "", "2020-02-01", "True"}; });
    OpenViaDialog(*w, path);
    ASSERT_TRUE(Messages.empty()) << Messages[0];
    ASSERT_EQ(w->Cells().size(), 8u);
    EXPECT_EQ(ControlText(w->Cells()[1]), "  2020-02-01 01:00:01");
    EXPECT_EQ(ControlText(w->Cells()[5]), "  ");  // no value
    TVelaControl* when = w->Cells()[1];
    TBitmap tmp(1, 1);
    dynamic_cast<TFontProp*>(when->Props().ByName("Font"))->Setup(&tmp.Canvas(), 100);
    EXPECT_LE(tmp.Canvas().TextWidth(ControlText(when)), when->Width() / 1000);
    EXPECT_LE(tmp.Canvas().TextWidth("  8888-88-88 88:88:88"), when->Width() / 1000);
    // A date fits the template's width as a logical does.
    EXPECT_EQ(w->Cells()[2]->Width(), w->Cells()[3]->Width());
    EXPECT_GT(when->Width(), w->Cells()[3]->Width());
}

TEST_F(AppTest, MissingMemoFileIsSaidOnceAndShownInTheMemoCells)
{
    auto w = NewWindow();
    w->tmResize.SetInterval(50);
    std::string path = TablePath("nomemo.dbf");
    WriteDbfTable(path, kMemoFields, 40, MemoRow);
    ASSERT_TRUE(std::filesystem::remove(TablePath("nomemo.dbt")));
    OpenViaDialog(*w, path);
    ASSERT_TRUE(w->tblView.Active());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("\"nomemo.dbt\""), std::string::npos) << Messages[0];
    EXPECT_NE(Messages[0].find("missing"), std::string::npos) << Messages[0];
    EXPECT_EQ(ControlText(w->Cells()[0]), "  Line one");
    EXPECT_EQ(ControlText(w->Cells()[1]), "  (memo file missing)");
    EXPECT_EQ(ControlText(w->Cells()[3]), "  (memo file missing)");
    EXPECT_EQ(ControlText(w->Cells()[5]), "  ");  // this record has no memo to miss
    // The memo column is wide enough for what it says.
    TVelaControl* cell = w->Cells()[1];
    TBitmap tmp(1, 1);
    dynamic_cast<TFontProp*>(cell->Props().ByName("Font"))->Setup(&tmp.Canvas(), 100);
    EXPECT_LE(tmp.Canvas().TextWidth(ControlText(cell)), cell->Width() / 1000);

    // Moving, resizing and rebuilding say nothing more.
    Click(*w, w->fpView.FindControl("Last"));
    SendResize(w->Widget(), w->ClientWidth() + 100, w->ClientHeight() + 150);
    Application().ProcessMessagesFor(300);
    w->WMSysCommand(wsMaximized);
    EXPECT_EQ(Messages.size(), 1u);
    EXPECT_EQ(ControlText(w->Cells()[0]), "  Line one");
    // A table with its memo file says nothing at all.
    WriteDbfTable(TablePath("memo.dbf"), kMemoFields, 3, MemoRow);
    OpenViaDialog(*w, TablePath("memo.dbf"));
    EXPECT_EQ(Messages.size(), 1u);
    // The same table opened again says it again, once.
    OpenViaDialog(*w, path);
    EXPECT_EQ(Messages.size(), 2u);
}
