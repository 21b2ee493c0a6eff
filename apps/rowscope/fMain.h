// TfmMain: the table browser's main window. Its whole client area is a document view showing
// the template "DbTable.vld"; the window clones the template's "Title" and "Field" cells into a
// table, fills them from the records and drives the drawn navigation buttons.
#pragma once

#include "VelaBase/Panel.h"
#include "platform/db/Table.h"
#include "platform/forms/Forms.h"

#include <string>
#include <vector>

// The moves through the table, by button or by key.
enum TNavigation { nvFirst, nvPrior, nvNext, nvLast, nvPageUp, nvPageDown };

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
    // handler (a message box) as they would from a click. A missing memo file is said once.
    void OpenTableFile(const std::string& fileName);
    // Widens the window to show the whole table, up to maxClientWidth pixels (0: the width the
    // screen has for it), and lays the table out for the new size at once.
    void WidenToTable(int maxClientWidth = 0);
    // Moves through the table as the buttons and keys do.
    void Navigate(TNavigation move);
    // Asks for a table in the file dialog and opens it.
    void BrowseForTable();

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
    TVelaControl* TitleTemplate() const { return FTitle; }
    TVelaControl* FieldTemplate() const { return FField; }
    int32_t HeaderWidth() const { return FHeaderWidth; }
    // Rows of cells the window shows.
    int RowCount() const { return FTitles.empty() ? 0 : int(FCells.size() / FTitles.size()); }
    // Lays the view out for the current client size, as a paint would.
    void PaintView(TBitmap& bmp);

private:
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
};

// Shown in "NamePath" while no table is open.
inline constexpr const char* kSelectTablePrompt = " Select database table file";
// Shown in a cell whose value is kept in a memo file that is missing.
inline constexpr const char* kMemoFileMissing = "(memo file missing)";
// The widest date-time a cell shows ("YYYY-MM-DD HH:MM:SS", its digits at their widest).
inline constexpr const char* kDateTimeForm = "0000-00-00 00:00:00";

// What a one-line cell shows of a value: line breaks and other control characters (tabs)
// become blanks, a CR LF pair one blank.
std::string CellText(const std::string& value);
// "Record N of M", or "No records" without a current record.
std::string PositionText(bool active, int recNo, int recordCount);
// Whether a file name is one the window opens (".db" or ".dbf", in any case).
bool IsTableFileName(const std::string& fileName);

// Text controls: the lines of "Text" joined with line breaks, and setting them.
std::string ControlText(TVelaControl* control);
void SetControlText(TVelaControl* control, const std::string& text);
