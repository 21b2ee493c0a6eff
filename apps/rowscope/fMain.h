// TfmMain: the table browser's main window. Its whole client area is a document view showing
// the template "DbTable.vld"; the window clones the template's "Title" and "Field" cells into a
// table, fills them from the records and drives the drawn navigation buttons.
#pragma once

#include "VelaBase/Panel.h"
#include "platform/Colors.h"
#include "platform/db/Table.h"
#include "platform/forms/Forms.h"

#include <memory>
#include <string>
#include <vector>

// The moves through the table, by button or by key.
enum TNavigation { nvFirst, nvPrior, nvNext, nvLast, nvPageUp, nvPageDown };

class TBitmap;

class TfmMain : public TForm {
public:
    // templatePath: the template document to load (the one beside the program by default).
    explicit TfmMain(const std::string& templatePath = DefaultTemplatePath());
    ~TfmMain() override;

    static std::string DefaultTemplatePath();

    // The components, as the window's handlers use them.
    TVelaPanel fpView;
    TOpenDialog od_Table;
    TTable tblView;
    TTimer tmResize;

    // Opens a table as if it had been chosen in the file dialog; errors go to the application's
    // handler (a message box) as they would from a click, and the table shown before stays, on
    // its record. What is missing or damaged (memo file, records, code page) is said once.
    // codePage: the code page to read it in, 0 for the one it names.
    void OpenTableFile(const std::string& fileName, int codePage = 0);
    // Widens the window to show the whole table, up to maxClientWidth pixels (0: the width the
    // screen has for it), and lays the table out for the new size at once.
    void WidenToTable(int maxClientWidth = 0);
    // Moves through the table as the buttons and keys do.
    void Navigate(TNavigation move);
    // Asks for a table in the file dialog and opens it; the window widens to show it.
    void BrowseForTable();

    // What a table viewer offers (fMainViewer.cpp).
    // The cell selected (its record's RecNo and field), or 0 and -1.
    int SelectedRecNo() const { return FSelRecNo; }
    int SelectedField() const { return FSelField; }
    void SelectCell(int recNo, int field);
    // The whole value of the selected cell, and its record as tab-separated text.
    std::string SelectedValue();
    std::string SelectedRecordText();
    // Ctrl+C and Ctrl+Shift+C.
    void CopySelection(bool wholeRecord);
    // Looks for text from record fromRecNo on; the record found becomes the first row and its
    // cell is selected. False when nothing was found or the search was cancelled.
    bool Find(const std::string& text, int fromRecNo);
    // Ctrl+F asks for the text and searches from the current record; F3 goes on after the
    // last record found.
    void FindDialog();
    void FindNext();
    // Ctrl+G: asks for a record number.
    void GoToDialog();
    // Makes record recNo (1-based, in the table's order) the first row.
    void ShowRecord(int recNo);
    // A click on a column's caption: ascending, then descending, then the file's order.
    void SortColumn(int field);
    void SortColumn(int field, TSortDirection direction);
    // The code page the text is read in (0: the table's own); ChooseCodePage asks for it.
    void SetCodePage(int codePage);
    void ChooseCodePage();
    // Shows or hides deleted records (marked as deleted when shown).
    void SetShowDeleted(bool show);
    // Escape: cancels a long search or sort.
    void CancelWork() { FCancelWork = true; }
    bool Busy() const { return FBusy; }
    // The whole value of the cell under the mouse, as its hint shows it; empty when none.
    std::string CellHint(TVelaControl* cell);
    // The wheel moves through the records: notches of 120, three records each.
    bool fpViewMouseWheel(TShiftState shift, int delta);
    // The mouse left the view: nothing stays highlighted.
    void fpViewMouseLeave();
    // The view scrolled: the navigation moves along so that it stays in view.
    void fpViewScroll();

    // Event handlers.
    void FormKeyDown(int& key, TShiftState shift);
    void fpViewMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void fpViewMouseMove(TShiftState shift, int x, int y);
    void fpViewResize();
    void tmResizeTimer();
    // The user finished moving or sizing the window.
    void WMExitSizeMove();
    // The window was maximised or restored.
    void WMSysCommand(TWindowState state);

    // What tests and snapshots look at.
    const std::vector<TVelaControl*>& Titles() const { return FTitles; }
    const std::vector<TVelaControl*>& Cells() const { return FCells; }
    TVelaControl* Hovered() const { return FHovered; }
    TVelaControl* CodePageControl() const { return FCodePageText; }
    TVelaControl* DeletedControl() const { return FDeletedText; }
    TVelaControl* PositionControl() const { return FPosition; }
    TVelaControl* NavigationControl(const std::string& name) const { return fpView.FindControl(name); }
    TVelaControl* TitleTemplate() const { return FTitle; }
    TVelaControl* FieldTemplate() const { return FField; }
    int32_t HeaderWidth() const { return FHeaderWidth; }
    // Rows of cells the window shows.
    int RowCount() const { return FTitles.empty() ? 0 : int(FCells.size() / FTitles.size()); }
    // Lays the view out for the current client size, as a paint would.
    void PaintView(TBitmap& bmp);

private:
    // A canvas in the cells' or the captions' font, for fitting their text.
    struct TFitter {
        std::unique_ptr<TBitmap> Canvas;
        int MaxCharWidth = 0;
    };
    void FormCreate(const std::string& templatePath);
    void FormDestroy();
    void UpdateButtons();
    void SetButtonState(TVelaControl* button, bool enabled);
    void Highlight(TVelaControl* control, bool hovered);
    void TrackHover();
    TVelaControl* CloneTemplate(TVelaControl* templ);
    void CloseTable();
    void OpenTable();
    void FillCells();
    void GoToRecord(int recNo);
    void AdjustDocHeight();
    int32_t WantedDocHeight() const;
    void Rebuild();
    void FitClientToDocument();
    void SpanBanner();
    void ShowPosition();
    // Builds the table again when the document no longer has the height the window gives it
    // (a scroll bar came or went with the table's width).
    void RefitDocHeight();
    // The cell's text cut to its width with an ellipsis.
    std::string FitCell(TVelaControl* cell, const std::string& text, TFitter& fitter);
    void MarkCell(TVelaControl* cell, int recNo, int field, bool deleted);
    void ShowTableState();
    void ShowTitles();
    // A long walk through the table: progress in the position text, Escape cancels; false
    // when cancelled.
    bool Progress(const char* what, int done, int total);
    std::string TableNotes() const;
    void SaveNavigationPlaces();

    bool FReady = false;
    TVelaControl* FAboutLink = nullptr;
    TVelaControl* FBrowse = nullptr;
    TVelaControl* FNamePath = nullptr;
    TVelaControl* FFirst = nullptr;
    TVelaControl* FLast = nullptr;
    TVelaControl* FPrev = nullptr;
    TVelaControl* FNext = nullptr;
    TVelaControl* FHeader = nullptr;
    TVelaControl* FBanner = nullptr;
    TVelaControl* FPosition = nullptr;
    TVelaControl* FTitle = nullptr;
    TVelaControl* FField = nullptr;
    std::vector<TVelaControl*> FTitles;
    std::vector<TVelaControl*> FCells;
    int32_t FMinDocHeight = 300000;
    int32_t FHeaderWidth = 0;
    int32_t FBottomGap = 0;
    TVelaControl* FHovered = nullptr;
    TVelaControl* FCodePageText = nullptr;
    TVelaControl* FDeletedText = nullptr;
    std::vector<std::string> FCellValues;  // the whole value of each cell, parallel to FCells
    std::vector<std::pair<TVelaControl*, int32_t>> FNavigation;  // controls kept in view, their left
    int FSelRecNo = 0;
    int FSelField = -1;
    std::string FFindText;
    int FFoundRecNo = 0;
    bool FBusy = false;
    bool FCancelWork = false;
    TColor FCellColor = clWhite;
    TColor FCellFontColor = clBlack;
    int FWheelRest = 0;                  // wheel turns short of a notch
    TFitter FCellFitter, FTitleFitter;
};

// Shown in "NamePath" while no table is open.
inline constexpr const char* kSelectTablePrompt = " Select database table file";
// Shown in a cell whose value is kept in a memo file that is missing, or damaged.
inline constexpr const char* kMemoFileMissing = "(memo file missing)";
inline constexpr const char* kMemoDamaged = "(memo damaged)";
// The selected cell's colour, and a deleted record's text colour.
inline constexpr TColor kSelectedCellColor = 0xF7D9B4;
inline constexpr TColor kDeletedTextColor = 0x909090;  // in italics
// The widest date-time a cell shows ("YYYY-MM-DD HH:MM:SS", its digits at their widest).
inline constexpr const char* kDateTimeForm = "0000-00-00 00:00:00";

// What a one-line cell shows of a value: line breaks and other control characters (tabs)
// become blanks, a CR LF pair one blank.
std::string CellText(const std::string& value);
// "Record N of M", or "No records" without a current record.
std::string PositionText(bool active, int recNo, int recordCount);
// The code pages the window offers to choose from, by the names a person knows them by.
std::vector<std::string> CodePageChoices();
// Whether a file name is one the window opens (".db" or ".dbf", in any case).
bool IsTableFileName(const std::string& fileName);

// Text controls: the lines of "Text" joined with line breaks, and setting them.
std::string ControlText(TVelaControl* control);
void SetControlText(TVelaControl* control, const std::string& text);
