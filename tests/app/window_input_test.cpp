// Browsing without the mouse, the record position the window shows, and tables dropped on it.
#include "AppFixture.h"

#include "platform/SyntheticInput.h"
#include "platform/SysUtils.h"
#include "platform/forms/Forms.h"

#include <fstream>

namespace {
// Reads the text the window paints, so the tests compare what a user sees and not only the record
// number held by tblView.
std::string Position(TfmMain& w) { return ControlText(w.fpView.FindControl("Position")); }
// A navigation button carries Tag 1 while it is turned off and 0 while it can be used.
int Tag(TfmMain& w, const char* button) { return w.fpView.FindControl(button)->Tag(); }
}  // namespace

TEST_F(AppTest, KeysMoveThroughTheTableAsTheButtonsDo)
{
    auto w = NewWindow();
    EXPECT_EQ(Position(*w), "No records");
    OpenViaDialog(*w, MakeTable("keys.dbf", {{"A", 'C', 5}}, 40));
    // The page size is whatever number of rows fits the new window, so the steps below are written
    // in terms of it. It must stay under 20: with 19 rows, two pages down from record 1 reach 39,
    // still short of the end, while 20 rows would run into record 40 and break the expected flags.
    const int page = w->RowCount();
    ASSERT_GE(page, 5);
    ASSERT_LT(page, 20);
    // The steps run on one window without a reset, so each expected record follows from the one
    // before it. Inserting or moving a step changes the outcome of those after it.
    struct Step {
        int key;
        TShiftState shift;
        int recNo;         // the current record, shown in the first row
        bool atStart, atEnd;
    };
    // The current record is the first row even at the end: End puts 40 there, not the last full
    // page, so a page up from it gives 40 less a page. Moves past either end stop at 1 or 40, and
    // Home and End act alike with and without Ctrl.
    const Step steps[] = {
        {VK_DOWN, 0, 2, false, false},
        {VK_DOWN, 0, 3, false, false},
        {VK_UP, 0, 2, false, false},
        {VK_UP, 0, 1, true, false},  // at the first record: Prev and First turn off
        {VK_UP, 0, 1, true, false},
        {VK_NEXT, 0, 1 + page, false, false},
        {VK_NEXT, 0, 1 + 2 * page, false, false},
        {VK_PRIOR, 0, 1 + page, false, false},
        {VK_END, ssCtrl, 40, false, true},
        {VK_DOWN, 0, 40, false, true},
        {VK_NEXT, 0, 40, false, true},
        {VK_PRIOR, 0, 40 - page, false, false},
        {VK_HOME, ssCtrl, 1, true, false},
        {VK_PRIOR, 0, 1, true, false},
        {VK_END, 0, 40, false, true},
        {VK_HOME, 0, 1, true, false},
    };
    for (const Step& s : steps) {
        SendKey(w->fpView, s.key, s.shift);
        SCOPED_TRACE("key " + std::to_string(s.key) + " to record " + std::to_string(s.recNo));
        EXPECT_EQ(w->tblView.RecNo(), s.recNo);
        // Cells have two leading blanks, and the made-up values name the record from 1 and the
        // field from 0, so record 2 starts with "r2f0".
        EXPECT_EQ(ControlText(w->Cells()[0]), "  r" + std::to_string(s.recNo) + "f0");
        EXPECT_EQ(Position(*w), "Record " + std::to_string(s.recNo) + " of 40");
        EXPECT_EQ(Tag(*w, "Prev"), s.atStart ? 1 : 0);
        EXPECT_EQ(Tag(*w, "First"), s.atStart ? 1 : 0);
        EXPECT_EQ(Tag(*w, "Next"), s.atEnd ? 1 : 0);
        EXPECT_EQ(Tag(*w, "Last"), s.atEnd ? 1 : 0);
    }
    // The buttons keep the position current as well.
    Click(*w, w->fpView.FindControl("Next"));
    EXPECT_EQ(Position(*w), "Record 2 of 40");
    Click(*w, w->fpView.FindControl("Last"));
    EXPECT_EQ(Position(*w), "Record 40 of 40");
    // A page after a resize is the new number of rows.
    SendResize(w->Widget(), w->ClientWidth(), w->ClientHeight() + 200);
    // Nothing waits for the resize timer here, so the rows must be laid out again by the time this
    // call returns.
    w->WMExitSizeMove();
    // Without a real gain in rows, the page step below could pass with the old page size.
    ASSERT_GT(w->RowCount(), page);
    SendKey(w->fpView, VK_HOME);
    SendKey(w->fpView, VK_NEXT);
    EXPECT_EQ(w->tblView.RecNo(), 1 + w->RowCount());
    EXPECT_TRUE(Messages.empty());
}

TEST_F(AppTest, KeysWithoutATableAndTheDialogAndAboutKeys)
{
    auto w = NewWindow();
    // With no table open, the movement keys must do nothing and report nothing.
    for (int key : {VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR, VK_HOME, VK_END})
        SendKey(w->fpView, key);
    EXPECT_EQ(Position(*w), "No records");
    EXPECT_FALSE(w->tblView.Active());

    std::string table = MakeTable("ctrl_o.dbf", {{"A", 'C', 5}}, 3);
    int asked = 0;
    // The hook holds references to the counter and the path, so both have to outlive each Ctrl+O
    // that may call it.
    SetOpenDialogHook([&](TOpenDialog& d) {
        ++asked;
        EXPECT_EQ(d.Title, "Select paradox table file");
        d.FileName = table;
        return true;
    });
    SendKey(w->fpView, 'O');  // without Ctrl: nothing
    EXPECT_EQ(asked, 0);
    SendKey(w->fpView, 'O', ssCtrl);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(w->tblView.Active());
    EXPECT_EQ(ControlText(w->Cells()[0]), "  r1f0");
    EXPECT_EQ(Position(*w), "Record 1 of 3");
    SetOpenDialogHook([&](TOpenDialog&) { return false; });  // cancelled: the table stays
    SendKey(w->fpView, 'O', ssCtrl);
    EXPECT_TRUE(w->tblView.Active());

    int abouts = 0;
    // Answering the modal form here keeps F1 from waiting for a user, and the caption check counts
    // only the About form.
    SetModalHook([&](TForm& f) {
        abouts += f.Caption() == "About";
        return mrOk;
    });
    SendKey(w->fpView, VK_F1);
    EXPECT_EQ(abouts, 1);

    // An open table with no records reads the same as no table at all, and Down has nowhere to go.
    OpenViaDialog(*w, MakeTable("none.dbf", {{"A", 'C', 5}}, 0));
    EXPECT_EQ(Position(*w), "No records");
    SendKey(w->fpView, VK_DOWN);
    EXPECT_EQ(Position(*w), "No records");
    EXPECT_TRUE(Messages.empty());
}

TEST_F(AppTest, DroppedTableFilesOpen)
{
    auto w = NewWindow();
    std::string dbf = MakeTable("dropped.dbf", {{"A", 'C', 5}}, 4);
    // The capital extension checks that a dropped name is matched without regard to case.
    std::string db = TablePath("DROPPED.DB");
    WriteParadoxTable(db, {{"P", 'C', 6}}, 2, [](int i, std::vector<std::string>& v) { v = {"p" + std::to_string(i)}; });
    std::string text = TablePath("notes.txt");
    std::ofstream(text) << "not a table";

    // A drop with no table file in it is refused as a whole, and silently: the message count
    // further down includes this one.
    EXPECT_FALSE(SendFileDrop(w->fpView, 50, 200, {text}));
    EXPECT_FALSE(w->tblView.Active());
    // The text file comes first in the list and is passed over for the table behind it.
    EXPECT_TRUE(SendFileDrop(w->fpView, 50, 200, {text, dbf}));
    ASSERT_TRUE(w->tblView.Active());
    EXPECT_EQ(w->tblView.TableName(), dbf);
    EXPECT_EQ(Position(*w), "Record 1 of 4");
    EXPECT_TRUE(SendFileDrop(w->fpView, 50, 200, {db}));
    EXPECT_EQ(w->tblView.TableName(), db);
    // This writer's rows count from 0, unlike those of MakeTable, so the first is "p0".
    EXPECT_EQ(ControlText(w->Cells()[0]), "  p0");
    // A dropped file that is no table after all is reported like one chosen in the dialog; the
    // table shown stays.
    std::string fake = TablePath("fake.dbf");
    std::ofstream(fake) << "not a table either";
    // The drop is accepted by the file's name alone. The contents are read only on opening, so the
    // result is true although the open fails.
    EXPECT_TRUE(SendFileDrop(w->fpView, 50, 200, {fake}));
    EXPECT_TRUE(w->tblView.Active());
    EXPECT_EQ(w->tblView.TableName(), db);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("fake.dbf"), std::string::npos) << Messages[0];
    EXPECT_NE(Messages[0].find("dBase table"), std::string::npos) << Messages[0];
}

TEST(TableFileNames, AreThoseOfTheTwoFormats)
{
    for (const char* yes : {"a.db", "A.DB", "x/y.dbf", "T.DbF"})
        EXPECT_TRUE(IsTableFileName(yes)) << yes;
    // Only the last extension counts, so "a.db.bak" is out, and a bare "db" has no extension at
    // all.
    for (const char* no : {"a.txt", "db", "a.dbt", "a.db.bak", "a.", ""})
        EXPECT_FALSE(IsTableFileName(no)) << no;
    EXPECT_EQ(PositionText(true, 3, 12), "Record 3 of 12");
    EXPECT_EQ(PositionText(true, 0, 0), "No records");
    EXPECT_EQ(PositionText(false, 1, 5), "No records");
}
