// What the main window offers as a table viewer: a selected cell and copying it, finding text,
// going to a record, sorting by a column, the code page and deleted records, the hint with a
// cell's whole value, the wheel, and the navigation kept in view.
#include "apps/rowscope/fMain.h"

#include "VelaProps/BrushProp.h"
#include "VelaProps/FontProp.h"
#include "VelaUtils/FlagScope.h"
#include "VelaUtils/Units.h"
#include "platform/Clipboard.h"
#include "platform/CodePage.h"
#include "platform/Graphics.h"
#include "platform/db/DbError.h"

#include <algorithm>
#include <charconv>

namespace {

// Gives null for a null control or one without a "Font" property of this type, so callers test the
// result before use. BrushOf works the same way.
TFontProp* FontOf(TVelaControl* c) { return c ? dynamic_cast<TFontProp*>(c->Props().ByName("Font")) : nullptr; }
TBrushProp* BrushOf(TVelaControl* c) { return c ? dynamic_cast<TBrushProp*>(c->Props().ByName("Brush")) : nullptr; }

// CellHint recognises a shortened caption by comparing its last three bytes with this mark; a mark
// of another length needs the 3 there changed too.
constexpr const char* kEllipsis = "\xE2\x80\xA6";
constexpr const char* kAscending = " \xE2\x96\xB2";
constexpr const char* kDescending = " \xE2\x96\xBC";
// Stands for code page 0. ChooseCodePage compares the answer with this text before it looks the
// name up, so it must differ from every real code page name.
constexpr const char* kTableCodePage = "As the table says";

}  // namespace

std::vector<std::string> CodePageChoices()
{
    std::vector<std::string> items = {kTableCodePage};
    for (int cp : {1252, 1250, 1251, 1253, 1254, 1255, 1256, 1257, 1258, 437, 850, 852, 855, 857, 860, 861, 862, 863,
                   865, 866, 869, 620, 874, 932, 936, 949, 950, 20866, 21866, 10000, 65001})
        items.push_back(CodePageName(cp));
    return items;
}

// ---- cells -----------------------------------------------------------------------------------

std::string TfmMain::FitCell(TVelaControl* cell, const std::string& text, TFitter& fitter)
{
    const int room = DocToPixel(cell->Width()) - 4;
    // The canvas is made once, in the font of the first cell passed in, and serves all later cells
    // of that fitter. Cells sharing a fitter must therefore share a font, and a font change needs
    // the fitter emptied, as SetCodePage does.
    if (!fitter.Canvas) {
        fitter.Canvas = std::make_unique<TBitmap>(1, 1);
        if (TFontProp* font = FontOf(cell))
            font->Setup(&fitter.Canvas->Canvas(), 100);
        fitter.MaxCharWidth = std::max(1, fitter.Canvas->Canvas().TextWidth("W") * 2);
    }
    // Most values are short enough not to be measured at all.
    size_t chars = 0;
    // Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped.
    for (unsigned char c : text)
        chars += (c & 0xC0) != 0x80;
    // Twice the width of "W" is taken as the upper bound for one character. With a bound of 24 and
    // room for 150 pixels, 5 characters (120) return unmeasured, while 7 (168) are measured.
    if (int64_t(chars) * fitter.MaxCharWidth <= room)
        return text;
    TCanvas& canvas = fitter.Canvas->Canvas();
    if (canvas.TextWidth(text) <= room)
        return text;
    // The longest start of the text, cut at a character, that fits with the ellipsis.
    std::vector<size_t> ends;
    // ends[k - 1] is the byte length of the first k characters, so a cut never splits a UTF-8
    // sequence. "héllo" gives 1, 3, 4, 5, 6.
    for (size_t i = 1; i <= text.size(); ++i)
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ends.push_back(i);
    size_t lo = 0, hi = ends.size();
    // lo is the number of characters known to fit, hi the most that still might. Rounding mid up
    // is what ends the loop: with lo = 3 and hi = 4, rounding down would test 3 forever. If three
    // of five characters fit, mid is 3 (lo = 3), then 4 (hi = 3), and the text is cut at ends[2].
    // When not even one fits, the ellipsis stands alone.
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        if (canvas.TextWidth(text.substr(0, ends[mid - 1]) + kEllipsis) <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    return (lo == 0 ? std::string() : text.substr(0, ends[lo - 1])) + kEllipsis;
}

void TfmMain::MarkCell(TVelaControl* cell, int recNo, int field, bool deleted)
{
    // Both outcomes set a colour, so a cell that showed the selected record returns to normal when
    // it is marked for another one. Record number 0 is never highlighted, since FSelRecNo is 0
    // while nothing is selected.
    if (TBrushProp* brush = BrushOf(cell))
        brush->SetColor(recNo > 0 && recNo == FSelRecNo && field == FSelField ? kSelectedCellColor : FCellColor);
    if (TFontProp* font = FontOf(cell)) {
        font->SetColor(deleted ? kDeletedTextColor : FCellFontColor);
        // Only the italic flag changes; other styles of the cell's font, such as bold, are kept.
        font->SetStyle(deleted ? (font->Style() | fsItalic) : (font->Style() & ~TFontStyles(fsItalic)));
    }
}

std::string TfmMain::CellHint(TVelaControl* cell)
{
    // A caption cut short shows its field's whole name.
    if (auto t = std::find(FTitles.begin(), FTitles.end(), cell); t != FTitles.end() && tblView.Active()) {
        const std::string& name = tblView.Fields()[int(t - FTitles.begin())].DisplayName();
        const std::string shown = ControlText(cell);
        return shown.size() >= 3 && shown.compare(shown.size() - 3, 3, kEllipsis) == 0 ? name : std::string();
    }
    // FCells and FCellValues are parallel, so a cell's position finds its value. The size check
    // covers cells that have no value stored yet.
    auto k = std::find(FCells.begin(), FCells.end(), cell);
    if (k == FCells.end() || size_t(k - FCells.begin()) >= FCellValues.size())
        return {};
    const std::string& value = FCellValues[size_t(k - FCells.begin())];
    // Only a value the cell does not show whole.
    if (value.empty() || ControlText(cell) == "  " + CellText(value))
        return {};
    return value;
}

void TfmMain::SelectCell(int recNo, int field)
{
    FSelRecNo = recNo;
    FSelField = field;
    FillCells();
}

namespace {

// Lets one unreadable field yield a substitute instead of stopping the copy of a whole record.
// Exceptions other than EDatabaseError pass through.
std::string ValueOr(TField& field, const std::string& instead)
{
    try {
        return field.AsString();
    } catch (const EDatabaseError&) {
        return instead;
    }
}

}  // namespace

std::string TfmMain::SelectedValue()
{
    if (!tblView.Active() || FSelRecNo < 1 || FSelField < 0 || FSelField >= tblView.Fields().Count())
        return {};
    // Reading a value means moving the table to its record, so the current record is noted here
    // and restored afterwards; the first row shown depends on it.
    const int r = tblView.RecNo();
    GoToRecord(FSelRecNo);
    std::string v = ValueOr(tblView.Fields()[FSelField], "");
    GoToRecord(r);
    return v;
}

std::string TfmMain::SelectedRecordText()
{
    if (!tblView.Active() || FSelRecNo < 1)
        return {};
    const int r = tblView.RecNo();
    GoToRecord(FSelRecNo);
    std::string line;
    // CellText turns tabs and line breaks inside values into blanks, so the only tabs left
    // separate fields. Values "a", "b<tab>c" and "" give "a", tab, "b c", tab: still three
    // columns.
    for (int f = 0; f < tblView.Fields().Count(); ++f)
        line += (f ? "\t" : "") + CellText(ValueOr(tblView.Fields()[f], ""));
    GoToRecord(r);
    return line;
}

void TfmMain::CopySelection(bool wholeRecord)
{
    if (FSelRecNo < 1)
        return;
    Clipboard().SetText(wholeRecord ? SelectedRecordText() : SelectedValue());
}

// ---- long walks: find and sort ---------------------------------------------------------------

bool TfmMain::Progress(const char* what, int done, int total)
{
    // Widened to 64 bits because done * 100 would overflow an int beyond about 21 million records.
    const int percent = total > 0 ? int(int64_t(done) * 100 / total) : 0;
    SetControlText(FPosition, std::string(what) + " " + std::to_string(percent) + " % (Escape cancels)");
    // Handling messages here is what lets Escape reach CancelWork during the walk, hence the flag
    // is read afterwards. It also lets other handlers run in the middle of the walk, which is why
    // those that would disturb it check FBusy.
    Application().ProcessMessages();
    return !FCancelWork;
}

bool TfmMain::Find(const std::string& text, int fromRecNo)
{
    if (!tblView.Active() || FBusy || text.empty())
        return false;
    TFindHit hit;
    {
        TFlagScope busy(FBusy);
        FCancelWork = false;
        hit = FindInTable(tblView, text, fromRecNo, [this](int done, int total) { return Progress("Finding", done, total); });
    }
    // Kept even when nothing was found, so that F3 repeats the latest search.
    FFindText = text;
    if (hit) {
        FFoundRecNo = hit.RecNo;
        FSelRecNo = hit.RecNo;
        FSelField = hit.Field;
        ShowRecord(hit.RecNo);
    } else {
        // Progress has written over the position text. After a hit ShowRecord calls UpdateButtons;
        // without one it has to be called here.
        UpdateButtons();
    }
    return bool(hit);
}

void TfmMain::FindDialog()
{
    if (!tblView.Active())
        return;
    std::string text = FFindText;
    if (!InputQuery("Find", "Text to find in every field, from the current record on:", text) || text.empty())
        return;
    const int from = tblView.RecNo();
    // Find returns false for a cancelled search too; FCancelWork tells the two apart, so
    // cancelling brings no "not found" message.
    if (!Find(text, from) && !FCancelWork)
        ShowMessage("\"" + text + "\" was not found from record " + std::to_string(from) + " on.");
}

void TfmMain::FindNext()
{
    if (!tblView.Active())
        return;
    if (FFindText.empty())
        return FindDialog();
    // Continues after the last hit, or from the current record if the user has moved beyond it.
    // After a hit at 12 the search starts at 13; having moved on to 40, it starts at 40 itself;
    // having moved back to 5, still at 13.
    const int from = std::max(FFoundRecNo, tblView.RecNo() - 1) + 1;
    if (!Find(FFindText, from) && !FCancelWork)
        ShowMessage("\"" + FFindText + "\" was not found after record " + std::to_string(from - 1) + ".");
}

void TfmMain::ShowRecord(int recNo)
{
    if (!tblView.Active())
        return;
    // Out-of-range numbers go to the nearest end: with 120 records, 0 becomes 1 and 500 becomes
    // 120. The inner max keeps the upper limit at 1 for an empty table, as std::clamp requires low
    // <= high.
    GoToRecord(std::clamp(recNo, 1, std::max(1, tblView.RecordCount())));
    UpdateButtons();
    FillCells();
}

void TfmMain::GoToDialog()
{
    if (!tblView.Active() || tblView.IsEmpty())
        return;
    std::string text = std::to_string(tblView.RecNo());
    const int count = tblView.RecordCount();
    if (!InputQuery("Go to record", "Record number (1 to " + std::to_string(count) + "):", text))
        return;
    int n = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole input must be a number: "12a" stops short of the end, " 12" fails at the blank,
    // and a number too big for int sets ec.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || n < 1 || n > count) {
        ShowMessage("\"" + text + "\" is not a record number from 1 to " + std::to_string(count) + ".");
        return;
    }
    ShowRecord(n);
}

void TfmMain::SortColumn(int field)
{
    if (!tblView.Active())
        return;
    // Another column than the sorted one starts ascending; repeated clicks on the same one go on
    // to descending and then to no sorting.
    TSortDirection next = TSortDirection::sdAscending;
    if (tblView.SortField() == field)
        next = tblView.SortDirection() == TSortDirection::sdAscending ? TSortDirection::sdDescending : TSortDirection::sdNone;
    SortColumn(field, next);
}

void TfmMain::SortColumn(int field, TSortDirection direction)
{
    // Progress handles messages during a sort, so a click on a caption could otherwise start a
    // second sort inside the first.
    if (!tblView.Active() || FBusy || field < 0 || field >= tblView.Fields().Count())
        return;
    {
        TFlagScope busy(FBusy);
        FCancelWork = false;
        tblView.SortBy(field, direction, [this](int done, int total) { return Progress("Sorting", done, total); });
    }
    // The order is read from its start.
    tblView.First();
    // Record numbers follow the new order: the selection would point elsewhere.
    FSelRecNo = 0;
    FSelField = -1;
    // The last hit is a number in the old order as well. With 0 here and the first record current,
    // F3 searches from record 1.
    FFoundRecNo = 0;
    ShowTitles();
    UpdateButtons();
    FillCells();
}

void TfmMain::ShowTitles()
{
    if (!tblView.Active())
        return;
    for (size_t i = 0; i < FTitles.size() && int(i) < tblView.Fields().Count(); ++i) {
        // The arrow is added before fitting, so in a narrow column it is cut off with the end of
        // the name.
        std::string text = "  " + tblView.Fields()[int(i)].DisplayName();
        if (tblView.SortField() == int(i))
            text += tblView.SortDirection() == TSortDirection::sdAscending ? kAscending : kDescending;
        SetControlText(FTitles[i], FitCell(FTitles[i], text, FTitleFitter));
    }
}

// ---- code page and deleted records -----------------------------------------------------------

void TfmMain::ShowTableState()
{
    const bool active = tblView.Active();
    std::string cp, deleted;
    if (active) {
        cp = "Text: " + CodePageName(tblView.CodePage());
        // An unknown page takes precedence over a chosen one; only one remark is shown.
        if (!tblView.CodePageFallback().empty())
            cp += " (unknown page)";
        else if (tblView.RequestedCodePage() > 0)
            cp += " (chosen)";
        if (int n = tblView.DeletedCount(); n > 0)
            deleted = "Deleted: " + std::to_string(n) + (tblView.ShowDeleted() ? " shown" : " hidden");
    }
    SetControlText(FCodePageText, cp);
    SetControlText(FDeletedText, deleted);
}

void TfmMain::SetCodePage(int codePage)
{
    if (!tblView.Active() || FBusy || codePage == tblView.RequestedCodePage())
        return;
    // The sort is noted before the switch and run again after Rebuild, because text read in
    // another code page can sort differently.
    const int field = tblView.SortField();
    const TSortDirection direction = tblView.SortDirection();
    tblView.SetCodePage(codePage);
    // An empty fitter makes FitCell set up its canvas and character width anew from the next cell.
    FCellFitter = {};
    FTitleFitter = {};
    Rebuild();  // the captions are text in the code page too
    if (direction != TSortDirection::sdNone)
        SortColumn(field, direction);
}

void TfmMain::ChooseCodePage()
{
    if (!tblView.Active())
        return;
    std::vector<std::string> items = CodePageChoices();
    std::string value = tblView.RequestedCodePage() > 0 ? CodePageName(tblView.RequestedCodePage()) : kTableCodePage;
    if (!InputQuery("Code page", "Read the table's text as:", value, items))
        return;
    if (value == kTableCodePage)
        return SetCodePage(0);
    const int cp = CodePageFromName(value);
    if (cp < 0) {
        ShowMessage("\"" + value + "\" is not a code page Rowscope knows.");
        return;
    }
    SetCodePage(cp);
}

void TfmMain::SetShowDeleted(bool show)
{
    if (!tblView.Active() || FBusy || show == tblView.ShowDeleted())
        return;
    const int field = tblView.SortField();
    const TSortDirection direction = tblView.SortDirection();
    tblView.SetShowDeleted(show);
    // The selection is held by record number, which may mean another record once deleted ones are
    // counted in or left out.
    FSelRecNo = 0;
    FSelField = -1;
    // SortColumn refreshes captions, buttons and cells itself, so the calls below are for the
    // unsorted table only.
    if (direction != TSortDirection::sdNone)
        return SortColumn(field, direction);
    ShowTitles();
    UpdateButtons();
    FillCells();
}

// ---- mouse -----------------------------------------------------------------------------------

bool TfmMain::fpViewMouseWheel(TShiftState shift, int delta)
{
    // Ctrl and the wheel zoom, as in any view.
    if ((shift & ssCtrl) || !tblView.Active() || FBusy)
        return false;
    // Partial turns add up: three of 50 make 150, one notch with 30 left over. Division truncates
    // towards zero, so -150 likewise gives -1 and leaves -30.
    FWheelRest += delta;
    const int notches = FWheelRest / 120;
    FWheelRest %= 120;
    // A positive turn goes towards the start: one notch at record 10 shows 7. At record 2 it asks
    // for -1, which ShowRecord limits to 1.
    if (notches != 0 && !tblView.IsEmpty())
        ShowRecord(tblView.RecNo() - notches * 3);
    return true;
}

void TfmMain::fpViewMouseLeave()
{
    fpView.SetMouseControl(nullptr, nullptr);
    TrackHover();
}

// Must run while the controls stand at their unshifted places: fpViewScroll adds its shift to the
// positions saved here, so saving shifted ones would make the shift pile up. Names the template
// lacks are skipped.
void TfmMain::SaveNavigationPlaces()
{
    FNavigation.clear();
    for (const char* name : {"Logo", "Subtitle", "NamePath", "Browse", "First", "Prev", "Next", "Last", "Position",
                             "CodePage", "Deleted"})
        if (TVelaControl* c = fpView.FindControl(name))
            FNavigation.emplace_back(c, c->Left());
}

void TfmMain::fpViewScroll()
{
    // The navigation moves with the window's left edge, as far as the document reaches.
    int32_t right = 0;
    for (const auto& [c, left] : FNavigation)
        right = std::max(right, left + c->Width());
    // The furthest shift that keeps the rightmost control inside the document, with the first
    // caption's left margin spared on the right. A document 1000 wide, controls reaching 600 and a
    // margin of 20 allow 380; scrolling to 500 still shifts by 380.
    const int32_t most = std::max(0, fpView.DocWidth() - right - (FTitle ? FTitle->Left() : 0));
    const int32_t shift = std::clamp(UnscaleValue(fpView.ScrollPos(true), fpView.Scale()), 0, most);
    // Places are computed from the saved ones, not the current ones, so repeated calls don't
    // drift, and controls already in place are left untouched.
    for (const auto& [c, left] : FNavigation)
        if (c->Left() != left + shift)
            c->SetLeft(left + shift);
}
