// TfmMain: the table browser's main window. Its whole client area is a document view showing
// the template "DbTable.vld"; the window clones the template's "Title" and "Field" cells into a
// table, fills them from the records and drives the drawn navigation buttons.
#pragma once

#include "VelaBase/Panel.h"
#include "platform/db/Table.h"
#include "platform/forms/Forms.h"

#include <string>
#include <vector>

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
    // handler (a message box) as they would from a click.
    void OpenTableFile(const std::string& fileName);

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
    void Rebuild();
    void FitClientToDocument();

    bool FReady = false;
    TVelaControl* FAboutLink = nullptr;
    TVelaControl* FBrowse = nullptr;
    TVelaControl* FNamePath = nullptr;
    TVelaControl* FFirst = nullptr;
    TVelaControl* FLast = nullptr;
    TVelaControl* FPrev = nullptr;
    TVelaControl* FNext = nullptr;
    TVelaControl* FHeader = nullptr;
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

// Text controls: the lines of "Text" joined with line breaks, and setting them.
std::string ControlText(TVelaControl* control);
void SetControlText(TVelaControl* control, const std::string& text);
