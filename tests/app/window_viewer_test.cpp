// What the window offers as a table viewer: selecting and copying cells, find, go to record,
// sorting by a caption, the code page, deleted records, the hint, the wheel, the mouse leaving,
// the navigation kept in view, and a failed open that keeps the table shown.
#include "AppFixture.h"

#include "VelaProps/FontProp.h"
#include "VelaUtils/Units.h"
#include "platform/Clipboard.h"
#include "platform/SyntheticInput.h"
#include "platform/forms/Forms.h"

#include <filesystem>
#include <fstream>

namespace {

std::string Position(TfmMain& w) { return ControlText(w.PositionControl()); }
// The first row is the current record, so this text shows which record the window has moved to.
// Cells run row by row, with the first field at index 0.
std::string FirstRow(TfmMain& w) { return ControlText(w.Cells()[0]); }

// Answers the next input queries with the given values, in turn; records the prompts.
void Answer(std::vector<std::string> answers, std::vector<std::string>* prompts = nullptr)
{
    // The hook stays installed after this function returns, so it shares ownership of the queue.
    // The prompts pointer is not owned: the caller's vector must live as long as the hook can be
    // called.
    auto queue = std::make_shared<std::vector<std::string>>(std::move(answers));
    SetInputQueryHook([queue, prompts](const std::string&, const std::string& prompt, std::string& value,
                                       const std::vector<std::string>&) {
        if (prompts)
            prompts->push_back(prompt);
        // A query beyond the prepared answers counts as cancelled, so an unexpected one ends at
        // once instead of reusing an old value.
        if (queue->empty())
            return false;
        value = queue->front();
        queue->erase(queue->begin());
        return true;
    });
}

// Marks records in a dBase file by putting '*' in their first byte, the deletion flag. Records
// count from 0 here, while the window counts from 1. The file must be closed by its writer and not
// yet opened by the window.
void MarkDeleted(const std::string& file, std::initializer_list<int> records)
{
    // Opening for both reading and writing keeps the contents; writing alone would empty the file.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    // Unsigned bytes matter: a length byte above 127 would turn negative in a signed char and
    // spoil the offset.
    unsigned char h[4];
    // Bytes 8 and 9 hold the header's length, 10 and 11 the length of a record, low byte first.
    f.seekg(8);
    f.read(reinterpret_cast<char*>(h), 4);
    for (int r : records) {
        // With a header of 65 bytes and records of 9, record 3 starts at 65 + 27 = 92. The seek is
        // also what allows the stream to change from reading to writing.
        f.seekp((h[0] | h[1] << 8) + r * (h[2] | h[3] << 8));
        f.put('*');
    }
}

}  // namespace

TEST_F(AppTest, CellsAreSelectedAndCopiedWholeOrAsTheirRecord)
{
    auto w = NewWindow();
    OpenViaDialog(*w, MakeTable("copy.dbf", {{"A", 'C', 5}, {"LONG", 'C', 200}, {"N", 'N', 4}}, 10));
    const int fields = 3;
    EXPECT_EQ(w->Caption(), "copy.dbf - Rowscope");
    // Two full rows of three cells come before the third row, so LONG of record 3 is at index 7.
    TVelaControl* cell = w->Cells()[size_t(2 * fields + 1)];  // record 3, field LONG
    Click(*w, cell);
    EXPECT_EQ(w->SelectedRecNo(), 3);
    EXPECT_EQ(w->SelectedField(), 1);
    EXPECT_EQ(BrushColor(cell), kSelectedCellColor);
    // The same field in the first row keeps the template's brush: the cell is selected, not its
    // column.
    EXPECT_EQ(BrushColor(w->Cells()[1]), BrushColor(w->FieldTemplate()));

    // The copy is the stored value, without the two blanks the cell puts before it.
    SendKey(w->fpView, 'C', ssCtrl);
    EXPECT_EQ(Clipboard().Text(), "r3f1");
    // With Shift the whole record is copied, its fields parted by tabs; the numeric field holds
    // the record's number.
    SendKey(w->fpView, 'C', ssCtrl | ssShift);
    EXPECT_EQ(Clipboard().Text(), "r3f0\tr3f1\t3");
    // The selection goes with its record when the rows move.
    SendKey(w->fpView, VK_DOWN);
    // Down makes record 2 the first row, so record 3 moves from the third row to the second, index
    // 4. The colour has to move there and the old cell must go back to the template's brush.
    EXPECT_EQ(BrushColor(w->Cells()[size_t(fields + 1)]), kSelectedCellColor);
    EXPECT_EQ(BrushColor(cell), BrushColor(w->FieldTemplate()));
}

TEST_F(AppTest, LongValuesAreCutWithAnEllipsisAndShownWholeAsTheHint)
{
    auto w = NewWindow();
    std::string path = TablePath("long.dbf");
    const std::string longValue = "A value far too long for its column, which the cell cuts short at its edge";
    WriteDbfTable(path, {{"NAME", 'C', 10}, {"NOTE", 'M'}}, 2, [&](int i, std::vector<std::string>& v) {
        v = {i ? "short" : "Wolfeschlegelsteinhausen", i ? "" : longValue};
    });
    OpenViaDialog(*w, path);
    const std::string cut = ControlText(w->Cells()[1]);
    // The ellipsis is one character but three bytes in UTF-8, hence the last three bytes.
    EXPECT_EQ(cut.substr(cut.size() - 3), "\xE2\x80\xA6") << cut;
    EXPECT_EQ(cut.rfind("  A value", 0), 0u) << cut;
    EXPECT_EQ(w->CellHint(w->Cells()[1]), longValue);
    EXPECT_EQ(w->CellHint(w->Cells()[2]), "") << "a value shown whole needs no hint";
    // The cut text fits the cell.
    TBitmap bmp(1, 1);
    // Only measuring is needed, so a bitmap of one pixel will do once the cell's own font is set
    // on its canvas.
    dynamic_cast<TFontProp*>(w->Cells()[1]->Props().ByName("Font"))->Setup(&bmp.Canvas(), 100);
    EXPECT_LE(bmp.Canvas().TextWidth(cut), DocToPixel(w->Cells()[1]->Width()));
}

TEST_F(AppTest, FindAndGoToMakeTheRecordTheFirstRow)
{
    auto w = NewWindow();
    OpenViaDialog(*w, MakeTable("find.dbf", {{"A", 'C', 8}, {"B", 'C', 8}}, 60));
    std::vector<std::string> prompts;
    Answer({"R17F1"}, &prompts);
    // The capitals in "R17F1" still find "r17f1", so case is ignored. The match also selects the
    // field it was found in.
    SendKey(w->fpView, 'F', ssCtrl);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(w->tblView.RecNo(), 17);
    EXPECT_EQ(FirstRow(*w), "  r17f0");
    EXPECT_EQ(w->SelectedRecNo(), 17);
    EXPECT_EQ(w->SelectedField(), 1);
    EXPECT_EQ(Position(*w), "Record 17 of 60");
    // F3 goes on after it: "r1" is in records 1, 10-19 and 100+; from 18 on, 18 and 19.
    Answer({"r1"});
    // A new search includes the current record: "r1" is in record 17, so the position does not
    // change. Only F3 starts at the record after it.
    SendKey(w->fpView, 'F', ssCtrl);
    EXPECT_EQ(w->tblView.RecNo(), 17);
    // The one prepared answer is used up, so F3 has to repeat the last text without asking again.
    SendKey(w->fpView, VK_F3);
    EXPECT_EQ(w->tblView.RecNo(), 18);
    SendKey(w->fpView, VK_F3);
    EXPECT_EQ(w->tblView.RecNo(), 19);
    // Records 20 to 60 do not contain "r1", and the search does not wrap round to record 1.
    SendKey(w->fpView, VK_F3);
    EXPECT_EQ(w->tblView.RecNo(), 19) << "nothing more: the record stays";
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("not found"), std::string::npos) << Messages[0];

    Answer({"42"});
    SendKey(w->fpView, 'G', ssCtrl);
    EXPECT_EQ(w->tblView.RecNo(), 42);
    EXPECT_EQ(FirstRow(*w), "  r42f0");
    Answer({"61"});
    // A number out of range is not clamped to 60: the record stays and the message gives the valid
    // range.
    SendKey(w->fpView, 'G', ssCtrl);
    EXPECT_EQ(w->tblView.RecNo(), 42);
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_NE(Messages[1].find("1 to 60"), std::string::npos) << Messages[1];
}

TEST_F(AppTest, CaptionClicksSortUpDownAndBackToTheFilesOrder)
{
    auto w = NewWindow();
    std::string path = TablePath("sort.dbf");
    const char* names[] = {"Maria", "anna", "Zoë", "Bert", "Émile"};
    WriteDbfTable(path, {{"NAME", 'C', 10}, {"N", 'N', 4}}, 5, [&](int i, std::vector<std::string>& v) {
        // Gives 10, 7, 4, 1 and -2. Sorted as text, "10" would come before "4", so the expected
        // order shows that numbers are compared by value.
        v = {names[i], std::to_string(10 - i * 3)};
    });
    OpenViaDialog(*w, path);
    // Collects one field from all five rows; with two fields a row, the cell is at r * 2 + field.
    auto column = [&](int field) {
        std::vector<std::string> v;
        for (int r = 0; r < 5; ++r)
            v.push_back(ControlText(w->Cells()[size_t(r * 2 + field)]));
        return v;
    };
    Click(*w, w->Titles()[1]);
    EXPECT_EQ(column(1), (std::vector<std::string>{"  -2", "  1", "  4", "  7", "  10"}));
    EXPECT_EQ(ControlText(w->Titles()[1]), "  N \xE2\x96\xB2");
    Click(*w, w->Titles()[1]);
    EXPECT_EQ(column(1), (std::vector<std::string>{"  10", "  7", "  4", "  1", "  -2"}));
    EXPECT_EQ(ControlText(w->Titles()[1]), "  N \xE2\x96\xBC");
    // Another caption starts its own column ascending and takes the arrow off the one sorted
    // before.
    Click(*w, w->Titles()[0]);
    // Case does not count, so "anna" comes before "Bert", but accented capitals sort after Z,
    // which puts "Émile" last.
    EXPECT_EQ(column(0), (std::vector<std::string>{"  anna", "  Bert", "  Maria", "  Zoë", "  Émile"}));
    EXPECT_EQ(ControlText(w->Titles()[1]), "  N");
    // Navigation and find follow the order.
    SendKey(w->fpView, VK_END);
    EXPECT_EQ(FirstRow(*w), "  Émile");
    SendKey(w->fpView, VK_HOME);
    Answer({"maria"});
    SendKey(w->fpView, 'F', ssCtrl);
    // While sorted, RecNo is the place in the sorted order: Maria is first in the file but third
    // here.
    EXPECT_EQ(w->tblView.RecNo(), 3);
    // The column is already ascending from the click above, so these two take it through
    // descending to unsorted.
    Click(*w, w->Titles()[0]);
    Click(*w, w->Titles()[0]);
    EXPECT_EQ(column(0)[0], "  Maria") << "the third click: the file's order";
}

TEST_F(AppTest, DeletedRecordsAreHiddenThenShownMarked)
{
    auto w = NewWindow();
    std::string path = MakeTable("deleted.dbf", {{"A", 'C', 8}}, 5);
    // Counted from 0, these are the records whose values begin with r1 and r4, which leaves r2, r3
    // and r5 in view.
    MarkDeleted(path, {0, 3});
    OpenViaDialog(*w, path);
    EXPECT_EQ(Position(*w), "Record 1 of 3");
    EXPECT_EQ(FirstRow(*w), "  r2f0");
    EXPECT_EQ(ControlText(w->DeletedControl()), "Deleted: 2 hidden");
    Click(*w, w->DeletedControl());
    EXPECT_EQ(ControlText(w->DeletedControl()), "Deleted: 2 shown");
    // The same record r2 stays on top, but r1 now counts before it, so its number goes from 1 to
    // 2.
    EXPECT_EQ(Position(*w), "Record 2 of 5") << "the record shown first stays";
    SendKey(w->fpView, VK_HOME);
    EXPECT_EQ(FirstRow(*w), "  r1f0");
    auto* font = dynamic_cast<TFontProp*>(w->Cells()[0]->Props().ByName("Font"));
    EXPECT_TRUE(font->Style() & fsItalic);
    EXPECT_EQ(font->Color(), kDeletedTextColor);
    // With a single field, the second cell is the next record, r2, which is not deleted and must
    // not take over the marking.
    EXPECT_FALSE(dynamic_cast<TFontProp*>(w->Cells()[1]->Props().ByName("Font"))->Style() & fsItalic);
    SendKey(w->fpView, 'D', ssCtrl);
    // The deleted record on top disappears again, so the window falls to the first one still
    // visible.
    EXPECT_EQ(Position(*w), "Record 1 of 3");
}

TEST_F(AppTest, CodePageIsShownAndChosen)
{
    auto w = NewWindow();
    std::string path = TablePath("dos.dbf");
    WriteDbfTable(path, {{"ГОРОД", 'C', 12}}, 2, [](int i, std::vector<std::string>& v) { v = {i ? "Омск" : "Тверь"}; }, 866);
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // Byte 29 of the header names the code page. Clearing it after writing leaves CP866 text
        // in a table that no longer says so, and the window falls back to Windows-1252.
        f.seekp(29);
        f.put('\0');  // names no code page
    }
    OpenViaDialog(*w, path);
    EXPECT_EQ(ControlText(w->CodePageControl()), "Text: Windows-1252");
    EXPECT_NE(FirstRow(*w), "  Тверь");
    Answer({"CP866"});
    // Choosing a page decodes the field names anew as well as the values, as the caption below
    // shows.
    Click(*w, w->CodePageControl());
    EXPECT_EQ(ControlText(w->CodePageControl()), "Text: CP866 (chosen)");
    EXPECT_EQ(FirstRow(*w), "  Тверь");
    EXPECT_EQ(ControlText(w->Titles()[0]), "  ГОРОД");
    Answer({"klingon"});
    // An unknown name is reported, and the page chosen before stays in use.
    SendKey(w->fpView, 'K', ssCtrl);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("klingon"), std::string::npos);
    EXPECT_EQ(FirstRow(*w), "  Тверь");

    // A table that names a page nobody knows says so when it opens.
    std::string odd = TablePath("odd.dbf");
    WriteDbfTable(odd, {{"A", 'C', 4}}, 1, [](int, std::vector<std::string>& v) { v = {"x"}; });
    {
        std::fstream f(odd, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(29);
        f.put('\xF0');
    }
    OpenViaDialog(*w, odd);
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_NE(Messages[1].find("unknown code page (language driver 0xF0)"), std::string::npos) << Messages[1];
    // The CP866 chosen for the table before is not carried over to this one.
    EXPECT_EQ(ControlText(w->CodePageControl()), "Text: Windows-1252 (unknown page)");
}

TEST_F(AppTest, FailedOpenKeepsTheTableAndItsRecord)
{
    auto w = NewWindow();
    std::string good = MakeTable("good.dbf", {{"A", 'C', 8}}, 30);
    OpenViaDialog(*w, good);
    Answer({"12"});
    SendKey(w->fpView, 'G', ssCtrl);
    std::string bad = TablePath("bad.dbf");
    // The first byte is that of a real dBase table, so looking at it alone would accept the file.
    // The space after it also ends the hex escape, which would otherwise take in any hex digit
    // that followed.
    std::ofstream(bad) << "\x03 this is a letter, not a table, though it starts like one........................";
    OpenViaDialog(*w, bad);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("bad.dbf"), std::string::npos) << Messages[0];
    // The failed open must leave the whole state as it was: table, record, rows and caption.
    EXPECT_EQ(w->tblView.TableName(), good);
    EXPECT_EQ(w->tblView.RecNo(), 12);
    EXPECT_EQ(FirstRow(*w), "  r12f0");
    EXPECT_EQ(w->Caption(), "good.dbf - Rowscope");
}

TEST_F(AppTest, WheelMovesThroughTheRecordsAndLeavingUnlightsTheButtons)
{
    auto w = NewWindow();
    OpenViaDialog(*w, MakeTable("wheel.dbf", {{"A", 'C', 8}}, 30));
    // A notch is 120 and moves three records, so one notch down goes from 1 to 4.
    EXPECT_TRUE(w->fpViewMouseWheel(0, -120));
    EXPECT_EQ(w->tblView.RecNo(), 4);
    EXPECT_TRUE(w->fpViewMouseWheel(0, -60));
    EXPECT_EQ(w->tblView.RecNo(), 4) << "half a notch waits for the other half";
    EXPECT_TRUE(w->fpViewMouseWheel(0, -60));
    EXPECT_EQ(w->tblView.RecNo(), 7);
    // Three notches up would be nine records, from 7 to below the start, so the move stops at
    // record 1.
    EXPECT_TRUE(w->fpViewMouseWheel(0, 360));
    EXPECT_EQ(w->tblView.RecNo(), 1);
    // False leaves the event to the view.
    EXPECT_FALSE(w->fpViewMouseWheel(ssCtrl, 120)) << "Ctrl and the wheel zoom";

    TVelaControl* next = w->fpView.FindControl("Next");
    Hover(*w, next);
    ASSERT_EQ(w->Hovered(), next);
    w->fpViewMouseLeave();
    EXPECT_EQ(w->Hovered(), nullptr);
    // Next has an icon of its own, so the search is limited to that button; white is its colour
    // when not lit.
    TVelaControl* icon = w->fpView.FindControl("Icon", next);
    EXPECT_EQ(BrushColor(icon), clWhite);
}

TEST_F(AppTest, NavigationStaysInViewWhenTheTableScrollsSideways)
{
    auto w = NewWindow();
    std::vector<TWriteField> wide;
    for (int i = 0; i < 12; ++i)
        wide.push_back({"F" + std::to_string(i), 'C', 20});
    w->OpenTableFile(MakeTable("wide.dbf", wide, 5));
    Application().ProcessMessages();
    // The table has to be wider than the window, or there would be nothing to scroll and the test
    // would prove nothing.
    ASSERT_TRUE(w->fpView.ScrollBarVisible(true));
    TVelaControl* next = w->fpView.FindControl("Next");
    const int32_t left = next->Left();
    w->fpView.SetScrollPos(true, 250);
    Application().ProcessMessages();
    // Positions in the document are in thousandths of a pixel. Scrolling by 250 pixels moves the
    // button by 250000 to the right in the document, which keeps it at the same place on the
    // screen.
    EXPECT_EQ(next->Left(), left + 250000);
    EXPECT_EQ(w->PositionControl()->Left() - w->fpView.FindControl("Browse")->Left(),
              w->fpView.FindControl("Position")->Left() - w->fpView.FindControl("Browse")->Left());
    w->fpView.SetScrollPos(true, 0);
    Application().ProcessMessages();
    // Scrolling back restores the exact position, so repeated scrolling must not build up an
    // offset.
    EXPECT_EQ(next->Left(), left);
}

TEST_F(AppTest, TableOpenedWithCtrlOWidensTheWindow)
{
    auto w = NewWindow();
    std::vector<TWriteField> wide;
    for (int i = 0; i < 6; ++i)
        wide.push_back({"F" + std::to_string(i), 'C', 20});
    const std::string file = MakeTable("ctrlo.dbf", wide, 5);
    const int before = w->ClientWidth();
    SetOpenDialogHook([file](TOpenDialog& d) {
        d.FileName = file;
        return true;
    });
    SendKey(w->fpView, 'O', ssCtrl);
    EXPECT_GT(w->ClientWidth(), before);
    EXPECT_EQ(w->Caption(), "ctrlo.dbf - Rowscope");
}

TEST_F(AppTest, EscapeCancelsALongSearchAndNothingElseRunsMeanwhile)
{
    auto w = NewWindow();
    // The table is this long so that the search is still running when the timer fires.
    OpenViaDialog(*w, MakeTable("long.dbf", {{"A", 'C', 8}}, 20000));
    // Leaves the first record, so that staying at 2 differs from falling back to the start.
    SendKey(w->fpView, VK_DOWN);
    // Escape, and a key that would move, arrive while the search runs.
    TTimer press;
    press.SetInterval(1);
    press.OnTimer = [&] {
        // Turned off first, so the keys are sent only once.
        press.SetEnabled(false);
        // Shows that the handler runs inside Find, which must therefore handle messages while it
        // searches.
        EXPECT_TRUE(w->Busy());
        // End comes before Escape, while the search is still on. If it were obeyed, the record
        // would be 20000 at the end.
        for (int key : {VK_END, VK_ESCAPE}) {
            int k = key;
            w->FormKeyDown(k, 0);
        }
    };
    press.SetEnabled(true);
    // A cancelled search returns false, as one without a match does, but puts up no message.
    EXPECT_FALSE(w->Find("nowhere to be found", 2));
    EXPECT_FALSE(w->Busy());
    EXPECT_EQ(w->tblView.RecNo(), 2) << "cancelled: the record stays, End did nothing";
    EXPECT_EQ(Position(*w), "Record 2 of 20000");
    EXPECT_TRUE(Messages.empty());
}

TEST_F(AppTest, TruncatedTablesAndDamagedMemosSayWhatIsMissing)
{
    auto w = NewWindow();
    std::string path = TablePath("cut.dbf");
    WriteDbfTable(path, {{"NAME", 'C', 8}, {"NOTE", 'M'}}, 6, [](int i, std::vector<std::string>& v) {
        v = {"n" + std::to_string(i), "a memo long enough to be kept in the memo file " + std::to_string(i)};
    });
    // A record takes 19 bytes: the flag, 8 for the name and 10 for the memo reference. Losing 12
    // leaves the sixth incomplete, so five can be shown.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 12);  // into the last record
    // Only the first block of 512 bytes, the memo file's header, remains.
    std::filesystem::resize_file(TablePath("cut.dbt"), 512);  // the memos lay past its end
    OpenViaDialog(*w, path);
    // The damaged memos add no message of their own: the cell and its hint tell of them.
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("truncated: 1 of the records"), std::string::npos) << Messages[0];
    EXPECT_EQ(Position(*w), "Record 1 of 5");
    EXPECT_EQ(FirstRow(*w), "  n0");
    EXPECT_EQ(ControlText(w->Cells()[1]), std::string("  ") + kMemoDamaged);
    EXPECT_NE(w->CellHint(w->Cells()[1]).find("cut.dbt"), std::string::npos) << "the hint says what is wrong";
}
