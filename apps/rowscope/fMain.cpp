/*
 * Shows a database table as controls on a page loaded from a template document. FormCreate finds
 * the template's named controls and takes the "Title" and "Field" models off the page; OpenTable
 * clones them into column titles and a grid of cells, and FillCells writes the records from the
 * current one on into that grid. The current record is therefore the top row, and code that walks
 * the table has to return to it. A new window size leads to AdjustDocHeight and Rebuild, which
 * closes the table and lays it out afresh. While FBusy is set, a search or sort owns the table and
 * the other actions wait or are ignored.
 */
#include "apps/rowscope/fMain.h"

#include "apps/rowscope/fAboutPrg.h"
#include "VelaBase/Schemes.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/FontProp.h"
#include "VelaProps/ValueProps.h"
#include "VelaUtils/FlagScope.h"
#include "VelaUtils/Units.h"
#include "platform/Colors.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"
#include "platform/db/ByteSource.h"
#include "platform/db/DbError.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unistd.h>

namespace {

// Compares the exact class name, so a class derived from the text control does not count.
bool IsText(const TVelaControl* c) { return c && std::string(c->ClassName()) == "TVelaText"; }

// Null for a null control, for one without a "Font" property and for one whose property has
// another type; callers test the result.
TFontProp* FontOf(TVelaControl* c) { return c ? dynamic_cast<TFontProp*>(c->Props().ByName("Font")) : nullptr; }

// The pixel width of text in a text control's font at 100 %.
int TextWidthIn(TVelaControl* c, const std::string& text)
{
    // The bitmap serves just to have a canvas to measure on. Without a font property the canvas's
    // own font is measured.
    TBitmap tmp(1, 1);
    if (TFontProp* font = FontOf(c))
        font->Setup(&tmp.Canvas(), 100);
    return tmp.Canvas().TextWidth(text);
}

// The one text that every value of a column of this type shows at its widest, when it may be
// wider than the template's cell: the column is made wide enough for it. Null for the others.
const char* WidestFixedForm(TFieldType type, bool memoFileMissing)
{
    // A memo cell may have to say that its memo cannot be read.
    if (type == TFieldType::ftMemo)
        return memoFileMissing ? kMemoFileMissing : kMemoDamaged;
    if (type == TFieldType::ftDateTime)
        return kDateTimeForm;
    // Null leaves the column at the template's width.
    return nullptr;
}

// Linux gives the running program's path through this link. If it cannot be read the result is
// empty, and the template is looked for in the working folder.
std::string ProgramFolder()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

}  // namespace

std::string ControlText(TVelaControl* control)
{
    auto* p = control ? dynamic_cast<TStrListProp*>(control->Props().ByName("Text")) : nullptr;
    return p ? p->Text() : std::string();
}

// A null control or one without a text list is skipped, so optional template controls need no test
// at the call. Equal text is not written again.
void SetControlText(TVelaControl* control, const std::string& text)
{
    auto* p = control ? dynamic_cast<TStrListProp*>(control->Props().ByName("Text")) : nullptr;
    if (p && p->Text() != text)
        p->SetText(text);
}

// Each control character becomes one blank, but a CR LF pair becomes a single one: "a\r\nb\tc"
// gives "a b c". Bytes from 0x80 up pass unchanged, so multi-byte text stays whole.
std::string CellText(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(value[i]);
        if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
            continue;  // the blank comes with the line feed
        out += c < 0x20 || c == 0x7F ? ' ' : char(c);
    }
    return out;
}

std::string PositionText(bool active, int recNo, int recordCount)
{
    if (!active || recordCount <= 0 || recNo < 1)
        return "No records";
    return "Record " + std::to_string(recNo) + " of " + std::to_string(recordCount);
}

// Case does not matter, so "A.DBF" passes. A file named just ".db" has no extension by the
// library's rules and is refused.
bool IsTableFileName(const std::string& fileName)
{
    std::string ext = std::filesystem::path(fileName).extension().string();
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".db" || ext == ".dbf";
}

std::string TfmMain::DefaultTemplatePath()
{
    // Installed beside the program; a copy in the working folder serves when there is none.
    std::string folder = ProgramFolder();
    if (!folder.empty() && std::filesystem::exists(folder + "/DbTable.vld"))
        return folder + "/DbTable.vld";
    return "DbTable.vld";
}

// The handlers are connected before the template is loaded. Resize events that arrive meanwhile
// are ignored, because FReady is set at the end of FormCreate.
TfmMain::TfmMain(const std::string& templatePath)
{
    SetCaption("Rowscope");
    SetClientSize(421, 290);
    KeyPreview = true;
    od_Table.Title = "Select paradox table file";
    od_Table.DefaultExt = "*.db;*.dbf";
    od_Table.Filter = "All formats (*.db;*.dbf)|*.db;*.dbf|Paradox files (*.db)|*.db|DBase files (*.dbf)|*.dbf|"
                      "All files (*.*)|*.*";
    od_Table.FilterIndex = 1;
    // The timer starts switched off. A resize starts it, and Rebuild stops it again, so it does
    // not keep firing once the layout is done.
    tmResize.SetEnabled(false);
    tmResize.SetInterval(1000);
    tmResize.OnTimer = [this] { tmResizeTimer(); };
    OnKeyDown = [this](int& key, TShiftState shift) { FormKeyDown(key, shift); };
    OnWindowStateChange = [this](TWindowState s) { WMSysCommand(s); };
    OnCanDropFile = [](const std::string& file) { return IsTableFileName(file); };
    OnDropFile = [this](const std::string& file) {
        OpenTableFile(file);
        WidenToTable();
    };
    // The template's scheme background fills the window around a document smaller than it.
    fpView.SchemeBkStretch = true;
    // The document view is a window of its own inside the form's client area.
    fpView.CreateWindowIn(Widget());
    AddClientWidget(fpView.Widget());
    fpView.OnMouseDown = [this](TMouseButton b, TShiftState s, int x, int y) { fpViewMouseDown(b, s, x, y); };
    fpView.OnMouseMove = [this](TShiftState s, int x, int y) { fpViewMouseMove(s, x, y); };
    fpView.OnResize = [this] { fpViewResize(); };
    fpView.OnMouseWheel = [this](TShiftState sh, int delta, int, int) { return fpViewMouseWheel(sh, delta); };
    fpView.OnMouseLeave = [this] { fpViewMouseLeave(); };
    fpView.OnScroll = [this](bool horz) {
        if (horz)
            fpViewScroll();
    };
    // A cell's hint is its whole value.
    fpView.SetShowHint(true);
    // An empty text suppresses the hint altogether.
    fpView.OnShowHint = [this](TVelaPanel*, TVelaControl*, THintInfo& info, bool& show) {
        info.HintStr = CellHint(fpView.MouseControl());
        show = !info.HintStr.empty();
    };
    // A template that cannot be loaded is reported; the window stays, without a table.
    CallGuarded([&] { FormCreate(templatePath); });
}

TfmMain::~TfmMain()
{
    // The timer and the view's handlers hold this pointer and reach the controls, so they are
    // disconnected before FormDestroy frees anything.
    tmResize.SetEnabled(false);
    tmResize.OnTimer = nullptr;
    OnDropFile = nullptr;
    fpView.OnResize = nullptr;
    fpView.OnMouseDown = nullptr;
    fpView.OnMouseMove = nullptr;
    fpView.OnMouseWheel = nullptr;
    fpView.OnMouseLeave = nullptr;
    fpView.OnScroll = nullptr;
    fpView.OnShowHint = nullptr;
    FormDestroy();
}

// The order matters: the named controls are looked up and measured while the template is
// untouched, then the models leave the page, then the window is sized. A name the template lacks
// leaves a null pointer, which later code tests.
void TfmMain::FormCreate(const std::string& templatePath)
{
    fpView.LoadFromFile(templatePath);
    // Document units are thousandths of a pixel at full scale, so this is 300 pixels.
    FMinDocHeight = 300000;
    FAboutLink = fpView.FindControl("Copyright");
    // The gap from the link's top to the page's end is kept, so that AdjustDocHeight can hold the
    // link at the bottom of a taller page.
    if (FAboutLink)
        FBottomGap = fpView.DocHeight() - FAboutLink->Top();
    FBrowse = fpView.FindControl("Browse");
    FNamePath = fpView.FindControl("NamePath");
    if (FNamePath)
        SetControlText(FNamePath, kSelectTablePrompt);
    FFirst = fpView.FindControl("First");
    FLast = fpView.FindControl("Last");
    FPrev = fpView.FindControl("Prev");
    FNext = fpView.FindControl("Next");
    FTitle = fpView.FindControl("Title");
    FField = fpView.FindControl("Field");
    FHeader = fpView.FindControl("Header");
    // The template's width is remembered because OpenTable changes the header's width; it stays
    // the lower limit for later tables.
    if (FHeader)
        FHeaderWidth = FHeader->Width();
    FBanner = fpView.FindControl("Banner");
    FPosition = fpView.FindControl("Position");
    FCodePageText = fpView.FindControl("CodePage");
    FDeletedText = fpView.FindControl("Deleted");
    if (FField) {
        // Read from the model before any cell is cloned or marked, so these are the template's own
        // colours.
        if (auto* brush = dynamic_cast<TBrushProp*>(FField->Props().ByName("Brush")))
            FCellColor = brush->Color();
        if (TFontProp* font = FontOf(FField))
            FCellFontColor = font->Color();
    }
    SaveNavigationPlaces();
    ShowTableState();
    // Without a parent the models no longer show on the page but can still be cloned. From here on
    // this form has to free them.
    if (FTitle)
        FTitle->SetParent(nullptr);
    if (FField)
        FField->SetParent(nullptr);
    FitClientToDocument();
    SetClientHeight(DocToPixel(fpView.DocHeight()) + 4);
    SetClientWidth(DocToPixel(fpView.DocWidth()) + 4);
    AdjustDocHeight();
    UpdateButtons();
    FReady = true;
}

// The pointers to the control under the mouse go first, so nothing refers to a freed control. The
// lists are cleared without freeing their entries; the two models, which stand outside the page,
// are freed here.
void TfmMain::FormDestroy()
{
    FHovered = nullptr;
    fpView.SetMouseControl(nullptr, nullptr);
    FTitles.clear();
    FCells.clear();
    FCellValues.clear();
    if (FTitle)
        FTitle->Free();
    if (FField)
        FField->Free();
    FTitle = FField = nullptr;
}

void TfmMain::FitClientToDocument() { fpView.FitClientToDocument(); }

void TfmMain::PaintView(TBitmap& bmp)
{
    // What the window shows: its client area at the view's origin and scale.
    fpView.UpdateOrigin();
    fpView.PaintTo(&bmp.Canvas(), {0, 0, bmp.Width(), bmp.Height()}, {fpView.View().OriginX(), fpView.View().OriginY()},
                   fpView.Scale(), nullptr, false, false, false, false);
}

void TfmMain::AdjustDocHeight()
{
    // A new height can bring or take a scroll bar, which changes the client height in turn;
    // a few rounds settle it.
    for (int round = 0; round < 3; ++round) {
        // The first round writes the height even when it is unchanged, so the link is put in its
        // place as well. Later rounds stop as soon as the height holds.
        int32_t h = WantedDocHeight();
        if (h == fpView.DocHeight() && round > 0)
            break;
        fpView.SetDocHeight(h);
        if (FAboutLink)
            FAboutLink->SetTop(h - FBottomGap);
    }
    fpView.Invalidate();
}

// A view 500 pixels high gives 490 * 1000 = 490000 units; one of 200 pixels would give 190000 and
// gets the minimum instead.
int32_t TfmMain::WantedDocHeight() const
{
    // The window's height less 10 pixels, never lower than the minimum.
    return std::max((fpView.ClientHeight() - 10) * 1000, FMinDocHeight);
}

// A newly opened table can change the page's width and with it the scroll bar and the client
// height. The rows are built again just when the wanted height differs.
void TfmMain::RefitDocHeight()
{
    if (WantedDocHeight() == fpView.DocHeight())
        return;
    AdjustDocHeight();
    Rebuild();
}

void TfmMain::SpanBanner()
{
    // The banner and the parts of it that run its whole width span the document.
    if (!FBanner)
        return;
    int32_t old = FBanner->Width(), w = fpView.DocWidth();
    if (old == w)
        return;
    // The parts are compared with the banner's old width, so they are widened before the banner
    // itself.
    for (int i = 0; i < FBanner->ChildCount(); ++i) {
        TVelaControl* c = FBanner->Children(i);
        if (c->Left() == 0 && c->Width() == old)
            c->SetWidth(w);
    }
    FBanner->SetWidth(w);
}

void TfmMain::WidenToTable(int maxClientWidth)
{
    // The last term is what the view loses to its own edges and scroll bar; without it the page
    // would still not fit.
    int want = DocToPixel(fpView.DocWidth()) + 4 + (ClientWidth() - fpView.ClientWidth());
    if (maxClientWidth <= 0)
        maxClientWidth = AvailableClientWidth();
    want = std::min(want, maxClientWidth);
    // The window is widened here, never narrowed. A limit of 0 or less stands for the width
    // available.
    if (want <= ClientWidth())
        return;
    SetClientWidth(want);
    KeepOnScreen();
    AdjustDocHeight();
    Rebuild();
}

TVelaControl* TfmMain::CloneTemplate(TVelaControl* templ)
{
    return templ ? fpView.DuplicateControl(templ, fpView.ActiveScheme(), fpView.ActiveLayer()) : nullptr;
}

// Appends to FTitles and FCells, so both must be empty on entry; Rebuild and OpenTableFile call
// CloseTable first. The grid starts at the table's current record, and that record is current
// again at the end.
void TfmMain::OpenTable()
{
    // The hour glass while the table is built, also when building fails.
    SetScreenCursor(crHourGlass);
    TScopeEnd restoreCursor([] { SetScreenCursor(crDefault); });
    if (!FTitle || !FField || !FAboutLink)
        throw Exception("The template document has no \"Title\", \"Field\" or \"Copyright\" control");
    // On failure the path text goes back to the prompt and the exception passes on to the caller,
    // which does the remaining clean-up.
    try {
        tblView.SetActive(true);
    } catch (...) {
        SetControlText(FNamePath, kSelectTablePrompt);
        throw;
    }
    SetControlText(FNamePath, " " + tblView.TableName());

    TFields& fields = tblView.Fields();
    int32_t x = FTitle->Left();
    int w = -1;
    const bool memoMissing = !tblView.MissingMemoFile().empty();
    for (int i = 0; i < fields.Count(); ++i) {
        TVelaControl* c = CloneTemplate(FTitle);
        if (!c)
            return;
        // Measured once, as all titles are clones of one model and share its font.
        if (w < 0)
            w = TextWidthIn(c, "W");
        SetControlText(c, "  " + fields[i].DisplayName());
        if (IsStringField(fields[i].DataType())) {
            // Wide string fields would overflow 32-bit document units; they stop at the limit.
            int64_t width = int64_t(fields[i].Size() + 2) * w * 1000;
            // A field of size 10 with a "W" of 8 pixels gets (10 + 2) * 8 * 1000 = 96000 units.
            // The sum is made in 64 bits and capped before it is narrowed.
            c->SetWidth(int32_t(std::min<int64_t>(width, INT32_MAX / 4)));
        } else if (const char* fixed = WidestFixedForm(fields[i].DataType(), memoMissing)) {
            // Measured in the cell's font, because the text appears in cells, with one "W" to
            // spare. The model's width is the lower limit.
            int px = TextWidthIn(FField, std::string("  ") + fixed) + w;
            c->SetWidth(std::max(c->Width(), px * 1000));
        }
        c->SetLeft(x);
        x += c->Width() + 2000;
        FTitles.push_back(c);
    }
    // Takes the gap after the last column off again: widths of 50000 and 70000 give 122000, not
    // 124000.
    int32_t total = x - 2000 - FTitle->Left();
    // Columns narrower than the template's header are centred under it; cells take their places
    // from the titles, so this has to come before the rows.
    if (total < FHeaderWidth) {
        x = (FHeader ? FHeader->Left() : FTitle->Left()) + (FHeaderWidth - total) / 2;
        for (TVelaControl* c : FTitles) {
            c->SetLeft(x);
            x += c->Width() + 2000;
        }
    }

    // The loop below moves through the table to count rows, so the record is noted first.
    int r = tblView.RecNo();
    int32_t y = FField->Top();
    if (!tblView.IsEmpty() && !FTitles.empty()) {
        bool more = true;
        // Rows are added while the next one ends above the link, with half the link's height kept
        // free, and while records remain. Near the table's end this makes fewer rows than the page
        // could hold.
        while (more && y + FField->Height() < FAboutLink->Top() - FAboutLink->Height() / 2) {
            for (size_t i = 0; i < FTitles.size(); ++i) {
                TVelaControl* c = CloneTemplate(FField);
                if (!c)
                    return;
                SetControlText(c, "");
                c->SetTop(y);
                c->SetLeft(FTitles[i]->Left());
                c->SetWidth(FTitles[i]->Width());
                FCells.push_back(c);
            }
            tblView.Next();
            if (tblView.EOF())
                more = false;
            else
                y += FField->Height() + 2000;
        }
    }
    GoToRecord(r);
    ShowTitles();
    if (FHeader) {
        total = std::max(total, FHeaderWidth);
        FHeader->SetWidth(total);
    }
    // The model's left margin is repeated on the right. The banner and the link below depend on
    // this width, so they follow it.
    fpView.SetDocWidth(total + 2 * FTitle->Left());
    SpanBanner();
    FAboutLink->SetLeft((fpView.DocWidth() - FAboutLink->Width()) / 2);
    fpViewScroll();
    FillCells();
    fpView.Invalidate();
}

// Cells lie row by row, so cell k belongs to row k / fields and column k % fields. The walk starts
// at the current record, moves on after each full row and returns to the start at the end.
void TfmMain::FillCells()
{
    if (!tblView.Active())
        return;
    int r = tblView.RecNo();
    bool empty = tblView.IsEmpty();
    TFields& fields = tblView.Fields();
    FCellValues.assign(FCells.size(), std::string());
    int f = 0, recNo = r;
    bool deleted = !empty && tblView.IsDeleted();
    for (size_t k = 0; k < FCells.size(); ++k) {
        TVelaControl* c = FCells[k];
        if (empty) {
            SetControlText(c, "");
            MarkCell(c, 0, f, false);
        } else {
            std::string text;
            try {
                // The whole value is kept apart from the fitted text in the cell. A field that
                // cannot be read fills its own cell with a notice, and the remaining cells are
                // still read.
                FCellValues[k] = fields[f].AsString();
                text = FCellValues[k];
            } catch (const EMemoFileMissing&) {
                text = kMemoFileMissing;
            } catch (const EMemoDamaged& e) {
                text = kMemoDamaged;
                FCellValues[k] = e.what();  // the hint says what is wrong
            } catch (const std::exception& e) {
                text = "<field>";
                FCellValues[k] = e.what();
            }
            // Control characters are replaced before fitting, so the text that is fitted is the
            // text that is shown.
            SetControlText(c, FitCell(c, "  " + CellText(text), FCellFitter));
            MarkCell(c, recNo, f, deleted);
        }
        if (++f >= fields.Count()) {
            // A row past the last record stays blank: Next at the end sets EOF without moving.
            if (!empty)
                tblView.Next();
            // Once the end is met, empty stays true and the remaining rows are blanked instead of
            // repeating the last record.
            empty = empty || tblView.EOF();
            deleted = !empty && tblView.IsDeleted();
            ++recNo;
            f = 0;
        }
    }
    GoToRecord(r);
}

// Tries the direct jump first and steps one record at a time when that lands elsewhere. The tests
// for the table's ends stop the steps if the number cannot be reached.
void TfmMain::GoToRecord(int recNo)
{
    tblView.SetRecNo(recNo);
    if (tblView.RecNo() == recNo)
        return;
    if (recNo < tblView.RecNo())
        while (tblView.RecNo() != recNo && !tblView.BOF())
            tblView.Prior();
    else
        while (tblView.RecNo() != recNo && !tblView.EOF())
            tblView.Next();
}

void TfmMain::CloseTable()
{
    tblView.SetActive(false);
    // The highlighted control may be one of the clones about to go.
    auto owned = [&](TVelaControl* c) {
        return std::find(FTitles.begin(), FTitles.end(), c) != FTitles.end() ||
               std::find(FCells.begin(), FCells.end(), c) != FCells.end();
    };
    // Cleared before the clones are freed, as TrackHover would otherwise restore the look of a
    // control that is gone.
    if (FHovered && owned(FHovered))
        FHovered = nullptr;
    for (TVelaControl* c : FTitles)
        c->Free();
    for (TVelaControl* c : FCells)
        c->Free();
    FTitles.clear();
    FCells.clear();
}

void TfmMain::Rebuild()
{
    // This layout covers a resize still waiting for the timer, so the wait is cancelled.
    tmResize.SetEnabled(false);
    if (FBusy) {
        // A search or sort walks the table now; the new layout waits for it.
        tmResize.SetEnabled(true);
        return;
    }
    if (!tblView.Active())
        return;
    // Closing and opening may lose the position. The number is kept, and the cells are filled once
    // more from that record after the jump.
    int r = tblView.RecNo();
    CloseTable();
    OpenTable();
    GoToRecord(r);
    FillCells();
    UpdateButtons();
}

void TfmMain::UpdateButtons()
{
    // By position: a table positioned on its first record by number has no BOF mark, yet there
    // is nothing before it.
    const bool active = tblView.Active() && !tblView.IsEmpty();
    const int recNo = active ? tblView.RecNo() : 0;
    const bool atFirst = !active || tblView.BOF() || recNo <= 1;
    // The record number is tested beside the EOF mark, because a jump to the last record by number
    // need not set the mark.
    const bool atLast = !active || tblView.EOF() || recNo >= tblView.RecordCount();
    SetButtonState(FFirst, !atFirst);
    SetButtonState(FPrev, !atFirst);
    SetButtonState(FNext, !atLast);
    SetButtonState(FLast, !atLast);
    ShowPosition();
    ShowTableState();
}

void TfmMain::ShowPosition()
{
    bool active = tblView.Active();
    // The table is asked for its numbers just when it is active; otherwise zeros lead to "No
    // records".
    SetControlText(FPosition, PositionText(active, active ? tblView.RecNo() : 0, active ? tblView.RecordCount() : 0));
}

void TfmMain::SetButtonState(TVelaControl* button, bool enabled)
{
    if (!button)
        return;
    // Tag 1 means disabled. Highlight reads it, so it has to be set before the call.
    button->SetTag(enabled ? 0 : 1);
    Highlight(button, button == FHovered);
}

void TfmMain::Highlight(TVelaControl* control, bool hovered)
{
    if (!control)
        return;
    if (control == FFirst || control == FPrev || control == FNext || control == FLast) {
        TVelaControl* icon = fpView.FindControl("Icon", control);
        if (!icon)
            return;
        bool disabled = control->Tag() == 1;
        // Disabled wins over hovered, so such a button does not light up under the mouse.
        TColor brush = disabled ? clSilver : hovered ? clYellow : clWhite;
        TPassControlRec pass;
        // The colours go to every part of the icon that has the property; parts without a brush or
        // a pen are passed over. A disabled icon gets a grey outline, an enabled one none.
        for (TVelaControl* c = FirstControl(icon, pass); c; c = NextControl(pass)) {
            if (TCustomProp* p = c->Props().ByName("Brush"))
                p->SetPropValue("Color", TVariant(int32_t(brush)));
            if (TCustomProp* p = c->Props().ByName("Pen")) {
                if (disabled) {
                    p->SetPropValue("Style", TVariant("psSolid"));
                    p->SetPropValue("Color", TVariant(int32_t(clGray)));
                } else {
                    p->SetPropValue("Style", TVariant("psClear"));
                }
            }
        }
        ClosePass(pass);
    } else if ((control == FCodePageText || control == FDeletedText) && IsText(control)) {
        if (TFontProp* font = FontOf(control)) {
            font->SetColor(hovered ? clYellow : TColor(14071967));
            // Just the underline bit is set or cleared, so other styles of the template's font
            // survive.
            font->SetStyle(hovered ? (font->Style() | fsUnderline) : (font->Style() & ~TFontStyles(fsUnderline)));
        }
    } else if ((control == FBrowse || control == FNamePath) && IsText(control)) {
        if (TFontProp* font = FontOf(control))
            font->SetColor(hovered ? clYellow : clWhite);
    } else if (control == FAboutLink && IsText(control)) {
        if (TFontProp* font = FontOf(control)) {
            font->SetColor(hovered ? clRed : clBlack);
            font->SetStyle(hovered ? (font->Style() | fsUnderline) : (font->Style() & ~TFontStyles(fsUnderline)));
        }
    }
}

void TfmMain::TrackHover()
{
    if (fpView.MouseControl() == FHovered)
        return;
    // The old control gets its normal look before the new one is lit. Either may be null, which
    // Highlight accepts.
    Highlight(FHovered, false);
    FHovered = fpView.MouseControl();
    Highlight(FHovered, true);
    // Each cell has a hint of its own.
    fpView.CancelHint();
}

// A key that is used is set to 0 at the end, which marks it as handled. The early returns leave it
// as it is, so a plain "C" or "O" without Ctrl goes on to whoever else wants it.
void TfmMain::FormKeyDown(int& key, TShiftState shift)
{
    // While a search or a sort runs, only Escape counts.
    if (FBusy) {
        if (key == VK_ESCAPE)
            CancelWork();
        // Cleared for every key, so that no other handler acts on one while the table is being
        // walked.
        key = 0;
        return;
    }
    const bool ctrl = shift & ssCtrl;
    switch (key) {
    case VK_F1:
        ShowAbout();
        break;
    case VK_F3:
        FindNext();
        break;
    case 'O':
        if (!ctrl)
            return;
        BrowseForTable();
        break;
    case 'C':
        if (!ctrl)
            return;
        CopySelection(shift & ssShift);
        break;
    case 'F':
        if (!ctrl)
            return;
        FindDialog();
        break;
    case 'G':
        if (!ctrl)
            return;
        GoToDialog();
        break;
    case 'D':
        if (!ctrl || !tblView.Active())
            return;
        SetShowDeleted(!tblView.ShowDeleted());
        break;
    case 'K':
        if (!ctrl)
            return;
        ChooseCodePage();
        break;
    case VK_UP: Navigate(nvPrior); break;
    case VK_DOWN: Navigate(nvNext); break;
    case VK_PRIOR: Navigate(nvPageUp); break;
    case VK_NEXT: Navigate(nvPageDown); break;
    case VK_HOME: Navigate(nvFirst); break;
    case VK_END: Navigate(nvLast); break;
    default:
        return;
    }
    key = 0;
}

void TfmMain::Navigate(TNavigation move)
{
    if (!tblView.Active())
        return;
    // A page is the rows the window shows; the moves stop at the table's ends.
    int page = std::max(1, RowCount());
    switch (move) {
    case nvFirst: tblView.First(); break;
    case nvPrior: tblView.Prior(); break;
    case nvNext: tblView.Next(); break;
    case nvLast: tblView.Last(); break;
    case nvPageUp:
        // With 20 rows, Page Up from record 8 stops at the first record after fewer than 20 steps.
        for (int i = 0; i < page && !tblView.BOF(); ++i)
            tblView.Prior();
        break;
    case nvPageDown:
        for (int i = 0; i < page && !tblView.EOF(); ++i)
            tblView.Next();
        break;
    }
    // The buttons are set while the BOF or EOF mark of the move still stands; FillCells walks the
    // table and can change it.
    UpdateButtons();
    FillCells();
}

void TfmMain::BrowseForTable()
{
    if (!od_Table.Execute())
        return;
    OpenTableFile(od_Table.FileName);
    WidenToTable();
}

void TfmMain::fpViewMouseMove(TShiftState, int x, int y)
{
    // The view has found the control under the mouse already.
    (void)x;
    (void)y;
    TrackHover();
}

// Works in stages: test the file, drop the old table, set the options, build the page. A failure
// in the test leaves everything as it was; a later one leaves an empty window and passes the
// exception on.
void TfmMain::OpenTableFile(const std::string& fileName, int codePage)
{
    if (FBusy)
        return;
    // The table is tried first on its own: one that cannot be opened leaves the one shown, on
    // its record.
    TTable::CheckOpens(fileName, codePage);
    CloseTable();
    // The selection and the last search hit are record numbers of the old table and mean nothing
    // in the new one.
    FSelRecNo = 0;
    FSelField = -1;
    FFoundRecNo = 0;
    try {
        // The options are set while the table is closed, so that it opens with them. Deleted
        // records are hidden again for each file.
        tblView.SetShowDeleted(false);
        tblView.SetCodePage(codePage);
        tblView.SetTableName(fileName);
        OpenTable();
        RefitDocHeight();
    } catch (...) {
        SetControlText(FNamePath, kSelectTablePrompt);
        SetCaption("Rowscope");
        // What was built before the fault goes with the table.
        CloseTable();
        UpdateButtons();
        throw;
    }
    SetCaption(BaseName(fileName) + " - Rowscope");
    UpdateButtons();
    // The notes come last, when the caption, cells and buttons already show the new table behind
    // the message.
    if (std::string notes = TableNotes(); !notes.empty())
        ShowMessage(notes);
}

// Notes are separated by a blank line; a table without trouble gives an empty string, and then no
// message appears.
std::string TfmMain::TableNotes() const
{
    std::string notes;
    auto add = [&](const std::string& line) { notes += (notes.empty() ? "" : "\n\n") + line; };
    if (std::string memo = tblView.MissingMemoFile(); !memo.empty())
        add("The memo file \"" + memo + "\" of this table is missing. The other values are shown; memo cells show \"" +
            kMemoFileMissing + "\".");
    if (std::string damage = tblView.MemoFileDamage(); !damage.empty())
        add(damage + ". The other values are shown; memo cells show \"" + kMemoDamaged + "\".");
    // Deleted records that are hidden are added to the count: 90 shown and 5 hidden make 95 whole
    // records. With deleted records visible the product is 0.
    if (int missing = tblView.MissingRecords(); missing > 0)
        add("The table is truncated: " + std::to_string(missing) + " of the records its header announces are missing. The " +
            std::to_string(tblView.RecordCount() + tblView.DeletedCount() * !tblView.ShowDeleted()) +
            " whole records the file holds are shown.");
    if (std::string fallback = tblView.CodePageFallback(); !fallback.empty()) {
        // The text is used as the start of a sentence here, so its first letter is raised. The
        // test above ensures that there is one.
        fallback[0] = char(std::toupper(static_cast<unsigned char>(fallback[0])));
        add(fallback + ". Choose the right one with Ctrl+K or a click on the code page.");
    }
    return notes;
}

// Decides by the control the view has found under the mouse, not by the coordinates. Clicks are
// ignored while a search or sort runs.
void TfmMain::fpViewMouseDown(TMouseButton button, TShiftState, int x, int y)
{
    if (button != mbLeft || FBusy)
        return;
    (void)x;
    (void)y;
    TVelaControl* c = fpView.MouseControl();
    if (!c)
        return;
    if (c == FAboutLink) {
        ShowAbout();
        return;
    }
    if (c == FBrowse || c == FNamePath) {
        BrowseForTable();
        return;
    }
    if (c == FCodePageText && tblView.Active()) {
        ChooseCodePage();
        return;
    }
    if (c == FDeletedText && tblView.Active()) {
        SetShowDeleted(!tblView.ShowDeleted());
        return;
    }
    if (auto t = std::find(FTitles.begin(), FTitles.end(), c); t != FTitles.end()) {
        // Titles are made in field order, so the place in the list is also the field's index.
        SortColumn(int(t - FTitles.begin()));
        return;
    }
    if (auto k = std::find(FCells.begin(), FCells.end(), c); k != FCells.end() && !FTitles.empty()) {
        const int index = int(k - FCells.begin()), fields = int(FTitles.size());
        // With 3 fields and record 10 on top, cell 7 is in row 7 / 3 = 2 and column 7 % 3 = 1,
        // that is record 12, field 1.
        const int recNo = tblView.RecNo() + index / fields;
        // Blank rows past the last record cannot be selected.
        if (tblView.Active() && recNo <= tblView.RecordCount())
            SelectCell(recNo, index % fields);
        return;
    }
    // Clicks on disabled buttons still move, which does nothing at the table's ends.
    if (c == FFirst)
        Navigate(nvFirst);
    else if (c == FPrev)
        Navigate(nvPrior);
    else if (c == FNext)
        Navigate(nvNext);
    else if (c == FLast)
        Navigate(nvLast);
}

void TfmMain::fpViewResize()
{
    if (!FReady)
        return;
    // Switching off and on starts the second anew, so while the window is being dragged the costly
    // layout waits until the size has rested.
    tmResize.SetEnabled(false);
    tmResize.SetEnabled(true);
}

void TfmMain::tmResizeTimer()
{
    AdjustDocHeight();
    Rebuild();
}

// Lays the table out as soon as the drag ends. Rebuild also stops the timer that the resizing
// started, which saves a second layout.
void TfmMain::WMExitSizeMove()
{
    AdjustDocHeight();
    Rebuild();
}

void TfmMain::WMSysCommand(TWindowState)
{
    // The new size is there already: the table is laid out for it at once.
    AdjustDocHeight();
    // The height is set before this call, because OpenTable counts the rows from the place of the
    // link at the page's foot.
    Rebuild();
}
