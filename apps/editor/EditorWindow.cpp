// The main window: building the menus, the tool bar and the status bar around the panel, the
// file commands, the tools, the edit commands and the view.
#include "apps/editor/EditorWindow.h"

#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Grid.h"
#include "VelaBase/Layers.h"
#include "VelaBase/PanelExport.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Picture.h"
#include "VelaProps/PictureProp.h"
#include "VelaFormat/Keywords.h"
#include "platform/Graphics.h"
#include "platform/Streams.h"
#include "platform/graphics/PngExport.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxRecent = 8;
// Three minutes in milliseconds, 180000.
constexpr int kAutosaveMs = 3 * 60 * 1000;
// Limits of the zoom in percent, applied by ZoomIn, ZoomOut and FitRect.
constexpr int32_t kMinScale = 5, kMaxScale = 3200;
// One document unit is a thousandth of a pixel at 100 %.
constexpr double kUnitsPerPixel = 1000.0;

// One row drives three things: the action made in BuildActions, its place in the menu and tool
// bar, and what SetTool asks of the panel.
struct TToolEntry {
    TEditorTool Tool;
    const char* Name;
    const char* Text;
    const char* Key;
    const char* ClassName;  // the class a press creates, nullptr for the panel's own modes
};

// SetTool indexes this table with the enum value, so the rows must stay in the order of
// TEditorTool; a row out of place would start a different tool from the one chosen.
constexpr TToolEntry kTools[] = {
    {etSelect, "actToolSelect", "&Select", "V", nullptr},
    {etBox, "actToolBox", "&Box", "B", "TVelaBox"},
    {etText, "actToolText", "&Text", "T", "TVelaText"},
    {etCurve, "actToolCurve", "&Curve", "C", "TVelaCurve"},
    {etEllipse, "actToolEllipse", "&Ellipse", "E", "TVelaEllipse"},
    {etArc, "actToolArc", "&Arc", "A", "TVelaArc"},
    {etPolygon, "actToolPolygon", "Regular &polygon", "G", "TVelaRegularPolygon"},
    {etConnector, "actToolConnector", "C&onnector", "L", "TVelaConnector"},
    {etPicture, "actToolPicture", "P&icture", "I", "TVelaPicture"},
    {etZoom, "actToolZoom", "&Zoom", "Z", nullptr},
    {etPan, "actToolPan", "Pa&n", "H", nullptr},
};

struct TAlignEntry {
    TAlignKind Kind;
    const char* Name;
    const char* Text;
};

// UpdateActions compares kinds with akDistributeHorz, so both distributing kinds must have the
// highest enum values.
constexpr TAlignEntry kAligns[] = {
    {akLeft, "actAlignLeft", "&Left"},
    {akCentres, "actAlignCentres", "&Centres"},
    {akRight, "actAlignRight", "&Right"},
    {akTop, "actAlignTop", "&Top"},
    {akMiddles, "actAlignMiddles", "&Middles"},
    {akBottom, "actAlignBottom", "&Bottom"},
    {akDistributeHorz, "actDistributeHorz", "Distribute &horizontally (equal gaps)"},
    {akDistributeVert, "actDistributeVert", "Distribute &vertically (equal gaps)"},
};

// Turns document units into pixels at 100 % with one decimal: 1500 gives "1.5".
QString Units(int32_t v) { return QString::number(v / kUnitsPerPixel, 'f', 1); }

bool IsVectorExt(const QString& ext) { return ext == "svg" || ext == "pdf"; }

// Whether the file starts with the binary form's signature line.
bool IsBinaryDocument(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Sixteen bytes are read, so the signature has to fit in them to be recognised.
    const QByteArray head = f.read(16);
    const QByteArray sig(kwBinarySignature);
    // The signature must be followed by a line end or by nothing; a text that merely begins with
    // the same characters and runs on isn't taken as binary. OpenFile uses the answer so that a
    // later Save keeps the form the file had.
    return head.startsWith(sig) && (head.size() == sig.size() || head[sig.size()] == '\r' || head[sig.size()] == '\n');
}

}  // namespace

// The order of the build calls matters: the menus look up actions by name, the docks add to a menu
// made with them, and the closing RefreshAll touches the lot.
TEditorWindow::TEditorWindow(QWidget* parent) : QMainWindow(parent), FPanel(std::make_unique<TVelaPanel>("VelaPanel1"))
{
    setObjectName("VelartEditor");
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    FPanel->CreateWindowIn(central);
    layout->addWidget(static_cast<QWidget*>(FPanel->Widget()));
    setCentralWidget(central);

    FPanel->EditingEnabled = true;
    FPanel->AutoNameNumbs = true;  // Box1, Box2 ...: each new control has a name of its own
    FPanel->History()->SetActionLimit(1000);
    FPanel->History()->SetActive(true);
    // Runs after the history is switched on, since it finishes by clearing it; the first document
    // therefore starts with nothing to undo.
    ResetDocument();

    BuildActions();
    BuildMenus();
    BuildDocks();
    // The hooks are set before the labels and the progress bar exist, which is why UpdateStatus
    // and the progress hook test their pointers.
    HookPanel();

    FZoomLabel = new QLabel(this);
    FPosLabel = new QLabel(this);
    FSizeLabel = new QLabel(this);
    FZoomLabel->setObjectName("zoomLabel");
    FPosLabel->setObjectName("positionLabel");
    FSizeLabel->setObjectName("selectionLabel");
    FProgress = new QProgressBar(this);
    FProgress->setObjectName("progress");
    FProgress->setRange(0, 100);
    FProgress->setMaximumWidth(160);
    FProgress->hide();
    statusBar()->addPermanentWidget(FProgress);
    statusBar()->addPermanentWidget(FPosLabel);
    statusBar()->addPermanentWidget(FSizeLabel);
    statusBar()->addPermanentWidget(FZoomLabel);

    // The timer fires whether or not there is anything to save; WriteAutosave leaves at once for
    // an unmodified document.
    FAutosave = new QTimer(this);
    FAutosave->setInterval(kAutosaveMs);
    connect(FAutosave, &QTimer::timeout, this, [this] { WriteAutosave(); });
    FAutosave->start();

    resize(1100, 720);
    resizeDocks({findChild<QDockWidget*>("historyDock")}, {170}, Qt::Horizontal);
    resizeDocks({findChild<QDockWidget*>("inspectorDock")}, {300}, Qt::Horizontal);
    // The first fill is done directly, not through ScheduleRefresh, so the window is complete when
    // the constructor returns.
    RefreshAll();
}

TEditorWindow::~TEditorWindow()
{
    // The docks ask the panel while they go; the panel's hooks must not reach them.
    FPanel->OnEndSelectionUpdate = nullptr;
    FPanel->OnControlCreate = nullptr;
    FPanel->OnMouseMove = nullptr;
    FPanel->OnNotify = nullptr;
    FPanel->OnToolMode = nullptr;
    FPanel->History()->OnChange = nullptr;
}

void TEditorWindow::ResetDocument()
{
    // The page becomes 800000 by 600000 units, 800 by 600 pixels at 100 %. The history is cleared
    // and the modified flag reset last, so setting the size leaves neither an undo step nor a
    // question about saving.
    FPanel->NewDocument();
    FPanel->SetDocWidth(int32_t(800 * kUnitsPerPixel));
    FPanel->SetDocHeight(int32_t(600 * kUnitsPerPixel));
    FPanel->UpdateScrollBars();
    FPanel->History()->Clear();
    FPanel->SetModified(false);
}

QAction* TEditorWindow::MakeAction(const char* name, const QString& text, const QKeySequence& key,
                                   std::function<void()> run)
{
    auto* a = new QAction(text, this);
    // The object name is the key by which Action() finds the action later, so it has to be unique
    // in the window.
    a->setObjectName(name);
    if (!key.isEmpty())
        a->setShortcut(key);
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    // Adding the action to the window itself keeps its shortcut working even where no menu or tool
    // bar holds it.
    addAction(a);
    return a;
}

// Gives nullptr for an unknown name, and callers in this window mostly use the result unchecked,
// so a name in a menu list or in UpdateActions must match one made in BuildActions.
QAction* TEditorWindow::Action(const char* name) const { return findChild<QAction*>(name); }

void TEditorWindow::BuildActions()
{
    MakeAction("actNew", "&New", QKeySequence::New, [this] { NewFile(); });
    MakeAction("actOpen", "&Open...", QKeySequence::Open, [this] {
        if (FPanel->Modified() && !MaybeSave())
            return;
        const QString f = AskOpenFile ? AskOpenFile()
                                      : QFileDialog::getOpenFileName(this, "Open", QString(),
                                                                     "Velart documents (*.vld);;All files (*)");
        if (!f.isEmpty())
            OpenFile(f);
    });
    MakeAction("actSave", "&Save", QKeySequence::Save, [this] { Save(); });
    MakeAction("actSaveAs", "Save &As...", QKeySequence::SaveAs, [this] { SaveAs(); });
    MakeAction("actExport", "&Export...", QKeySequence("Ctrl+E"), [this] {
        const QString f = AskExportFile ? AskExportFile()
                                        : QFileDialog::getSaveFileName(this, "Export", QString(),
                                                                       "PNG picture (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)");
        if (!f.isEmpty())
            ExportTo(f);
    });
    MakeAction("actQuit", "&Quit", QKeySequence::Quit, [this] { close(); });

    // The tool bar keeps the short names; the menu shows what would be undone.
    MakeAction("actUndo", "&Undo", QKeySequence::Undo, [this] { Undo(); })->setIconText("Undo");
    MakeAction("actRedo", "&Redo", QKeySequence::Redo, [this] { Redo(); })->setIconText("Redo");
    MakeAction("actCut", "Cu&t", QKeySequence::Cut, [this] { Cut(); });
    MakeAction("actCopy", "&Copy", QKeySequence::Copy, [this] { Copy(); });
    MakeAction("actPaste", "&Paste", QKeySequence::Paste, [this] { Paste(); });
    MakeAction("actDelete", "&Delete", QKeySequence::Delete, [this] { DeleteSelection(); });
    MakeAction("actSelectAll", "Select &All", QKeySequence::SelectAll, [this] { SelectAll(); });
    MakeAction("actGroup", "&Group", QKeySequence("Ctrl+G"), [this] { Group(); });
    MakeAction("actUngroup", "U&ngroup", QKeySequence("Ctrl+Shift+G"), [this] { Ungroup(); });
    MakeAction("actRotateLeft", "Rotate 90° &left", QKeySequence("Ctrl+L"), [this] { Rotate(90); });
    MakeAction("actRotateRight", "Rotate 90° &right", QKeySequence("Ctrl+R"), [this] { Rotate(270); });
    MakeAction("actMirrorHorz", "&Mirror horizontally", QKeySequence(), [this] { Mirror(false); });
    MakeAction("actMirrorVert", "Mirror &vertically", QKeySequence(), [this] { Mirror(true); });
    MakeAction("actFront", "Bring to &front", QKeySequence("Ctrl+Shift+]"), [this] { BringToFront(); });
    MakeAction("actBack", "Send to &back", QKeySequence("Ctrl+Shift+["), [this] { SendToBack(); });
    // The kind is copied into the lambda because the loop variable is gone by the time the action
    // runs.
    for (const TAlignEntry& e : kAligns)
        MakeAction(e.Name, e.Text, QKeySequence(), [this, kind = e.Kind] { AlignSelection(kind); });
    // A click flips the check mark before EditPoints decides. When it refuses, it calls
    // UpdateActions, which sets the mark back to the panel's real state.
    QAction* points = MakeAction("actEditPoints", "Edit &points", QKeySequence("F2"), [this] {
        EditPoints(!FPanel->IsPointEditing());
    });
    points->setCheckable(true);

    MakeAction("actZoomIn", "Zoom &in", QKeySequence::ZoomIn, [this] { ZoomIn(); });
    MakeAction("actZoomOut", "Zoom &out", QKeySequence::ZoomOut, [this] { ZoomOut(); });
    MakeAction("actZoom100", "&100 %", QKeySequence("Ctrl+1"), [this] { ZoomActual(); });
    MakeAction("actFitPage", "Fit &page", QKeySequence("Ctrl+0"), [this] { FitPage(); });
    MakeAction("actFitSelection", "Fit &selection", QKeySequence("Ctrl+2"), [this] { FitSelection(); });
    // The triggered handler is empty on purpose: the work hangs on toggled, which is emitted for a
    // click and for setChecked alike, so both ways reach SetGridShown.
    QAction* grid = MakeAction("actGrid", "Show &grid", QKeySequence("Ctrl+'"), [] {});
    grid->setCheckable(true);
    connect(grid, &QAction::toggled, this, [this](bool on) { SetGridShown(on); });
    QAction* snap = MakeAction("actSnap", "S&nap to grid", QKeySequence("Ctrl+Shift+'"), [] {});
    snap->setCheckable(true);
    connect(snap, &QAction::toggled, this, [this](bool on) { SetSnapToGrid(on); });

    // The group is exclusive by default, so checking one tool unchecks the one before.
    auto* tools = new QActionGroup(this);
    for (const TToolEntry& e : kTools) {
        QAction* a = MakeAction(e.Name, e.Text, QKeySequence(e.Key), [this, tool = e.Tool] { SetTool(tool); });
        a->setCheckable(true);
        // The first check mark is set without running SetTool, since that hangs on triggered and
        // setChecked doesn't emit it.
        a->setChecked(e.Tool == etSelect);
        tools->addAction(a);
    }
}

void TEditorWindow::BuildMenus()
{
    auto add = [this](QMenu* m, std::initializer_list<const char*> names) {
        for (const char* n : names) {
            // A name without characters puts in a separator; others are looked up, so BuildActions
            // must have run.
            if (!*n)
                m->addSeparator();
            else
                m->addAction(Action(n));
        }
    };
    QMenu* file = menuBar()->addMenu("&File");
    add(file, {"actNew", "actOpen"});
    FRecentMenu = file->addMenu("Open &recent");
    add(file, {"", "actSave", "actSaveAs", "actExport", "", "actQuit"});
    // Needs FRecentMenu, which was made just above.
    RebuildRecentMenu();

    QMenu* edit = menuBar()->addMenu("&Edit");
    add(edit, {"actUndo", "actRedo", "", "actCut", "actCopy", "actPaste", "actDelete", "", "actSelectAll", "",
               "actGroup", "actUngroup", "", "actRotateLeft", "actRotateRight", "actMirrorHorz", "actMirrorVert", "",
               "actFront", "actBack", "", "actEditPoints"});
    QMenu* align = menuBar()->addMenu("&Arrange");
    add(align, {"actAlignLeft", "actAlignCentres", "actAlignRight", "", "actAlignTop", "actAlignMiddles",
                "actAlignBottom", "", "actDistributeHorz", "actDistributeVert"});
    QMenu* view = menuBar()->addMenu("&View");
    add(view, {"actZoomIn", "actZoomOut", "actZoom100", "actFitPage", "actFitSelection", "", "actGrid", "actSnap"});
    QMenu* tools = menuBar()->addMenu("&Tools");
    QToolBar* bar = addToolBar("Tools");
    bar->setObjectName("toolBar");
    for (const TToolEntry& e : kTools) {
        tools->addAction(Action(e.Name));
        bar->addAction(Action(e.Name));
    }
    bar->addSeparator();
    for (const char* n : {"actUndo", "actRedo", "", "actAlignLeft", "actAlignTop", "actFront", "actBack"}) {
        if (*n)
            bar->addAction(Action(n));
        else
            bar->addSeparator();
    }
    view->addSeparator();
    // Left empty here; BuildDocks fills it with one entry per dock.
    FDocksMenu = view->addMenu("&Panels");
}

void TEditorWindow::HookPanel()
{
    // A closed shape drawn here starts filled white, so that a click inside it takes it (a shape
    // without a fill is hit on its outline only). The fill joins the record of the creation.
    FPanel->OnControlCreate = [this](TVelaPanel*, TVelaControl* c, TRect&) {
        const std::string cls = c->ClassName();
        // A new picture control receives the graphic that SetTool loaded beforehand, so several
        // frames can be drawn from one choice of file.
        if (auto* pic = dynamic_cast<TVelaPicture*>(c)) {
            if (FToolPicture)
                pic->Picture()->SetGraphic(FToolPicture->Graphic());
            return;
        }
        if (cls != "TVelaBox" && cls != "TVelaEllipse" && cls != "TVelaRegularPolygon")
            return;
        if (TCustomProp* brush = c->Props().ByName("Brush"))
            if (brush->GetPropValue("Color").AsInt64() == int64_t(clNone))
                brush->SetPropValue("Color", TVariant(int64_t(clWhite)));
    };
    FPanel->OnMouseMove = [this](TShiftState, int x, int y) {
        // Kept in document units, so the position shown doesn't depend on zoom or scrolling.
        FMouseDoc = FPanel->ClientToDoc({x, y});
        UpdateStatus();
    };
    FPanel->OnEndSelectionUpdate = [this](TVelaPanel*) { ScheduleRefresh(); };
    FPanel->OnNotify = [this](TVelaPanel*, TVelaControl*, TVelaNotify) { ScheduleRefresh(); };
    FPanel->OnToolMode = [this](TVelaPanel*) {
        // RefreshAll skips the docks during a gesture and sets FDocksStale. This hook makes up for
        // it once the tool mode has left the gesture; without it the docks could go on showing the
        // values from before the drag.
        if (FDocksStale && !InGesture())
            ScheduleRefresh();
        UpdateStatus();
    };
    FPanel->History()->OnChange = [this](THistory*) { ScheduleRefresh(); };
    // Loading and saving report how far they are; the bar shows it while they run.
    FPanel->OnProgress = [this](TVelaPanel*, int progress, TVelaFilerProcess process) {
        // FQuietProgress is raised while a document is copied in memory by OpenFile, so that copy
        // doesn't flash the bar.
        if (!FProgress || FQuietProgress)
            return;
        FProgress->setFormat(QString(process == fpSaving ? "Saving %p %" : "Loading %p %"));
        FProgress->setValue(std::clamp(progress, 0, 100));
        FProgress->show();
        // Lets the bar repaint during a long load or save while holding back clicks and keys,
        // which could otherwise start another command in the middle of it.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

void TEditorWindow::ScheduleRefresh()
{
    // Many notices from one command collapse into one rebuild: the first starts the timer and the
    // rest return here. The zero delay also puts the rebuild after the current handler, so a
    // list's items aren't destroyed while their own signal is still running.
    if (FRefreshPending)
        return;
    FRefreshPending = true;
    QTimer::singleShot(0, this, [this] { RefreshAll(); });
}

bool TEditorWindow::InGesture() const { return IsGestureMode(FPanel->ToolMode()); }

void TEditorWindow::RefreshAll()
{
    // Cleared first, so that a notice arriving during the rebuild can schedule another one.
    FRefreshPending = false;
    if (FProgress)
        FProgress->hide();  // a load or save that reported progress has ended
    // While the mouse drags, only the status bar follows; the docks catch up as the gesture ends.
    if (InGesture()) {
        FDocksStale = true;
        UpdateStatus();
        return;
    }
    FDocksStale = false;
    RefreshInspector();
    RefreshLayers();
    RefreshPages();
    RefreshHistory();
    UpdateActions();
    UpdateTitle();
    UpdateStatus();
}

void TEditorWindow::UpdateTitle()
{
    const QString name = FFileName.isEmpty() ? QString("Untitled") : QFileInfo(FFileName).fileName();
    // The star marks unsaved changes.
    setWindowTitle(name + (FPanel->Modified() ? "*" : "") + " - Velart Editor");
}

QString TEditorWindow::ZoomText() const { return QString("%1 %").arg(FPanel->Scale()); }

QString TEditorWindow::PositionText() const { return Units(FMouseDoc.X) + ", " + Units(FMouseDoc.Y); }

QString TEditorWindow::SelectionText() const
{
    if (FPanel->Selection().empty())
        return "No selection";
    const TRect r = FPanel->SelectionRect();
    return QString("%1 selected, %2 × %3").arg(FPanel->SelectedCount()).arg(Units(r.Width())).arg(Units(r.Height()));
}

void TEditorWindow::UpdateStatus()
{
    // A panel hook can arrive before the constructor has made the labels. The zoom label is
    // created first, but no hook runs between the three.
    if (!FZoomLabel)
        return;
    FZoomLabel->setText(ZoomText());
    FPosLabel->setText(PositionText());
    FSizeLabel->setText(SelectionText());
}

void TEditorWindow::UpdateActions()
{
    TVelaPanelHistory& h = *FPanel->History();
    // An empty caption means there is no step to take, so it also decides whether the action is
    // enabled.
    const std::string undo = h.UndoCaption(), redo = h.RedoCaption();
    Action("actUndo")->setText(undo.empty() ? QString("&Undo") : QString::fromStdString("&Undo " + undo));
    Action("actUndo")->setEnabled(!undo.empty());
    Action("actUndo")->setIconText("Undo");
    Action("actUndo")->setToolTip(undo.empty() ? QString("Undo") : QString::fromStdString("Undo " + undo));
    Action("actRedo")->setText(redo.empty() ? QString("&Redo") : QString::fromStdString("&Redo " + redo));
    Action("actRedo")->setEnabled(!redo.empty());
    Action("actRedo")->setIconText("Redo");
    Action("actRedo")->setToolTip(redo.empty() ? QString("Redo") : QString::fromStdString("Redo " + redo));
    const bool any = !FPanel->Selection().empty();
    for (const char* n : {"actCut", "actCopy", "actDelete", "actRotateLeft", "actRotateRight", "actMirrorHorz",
                          "actMirrorVert", "actFront", "actBack", "actUngroup", "actFitSelection"})
        Action(n)->setEnabled(any);
    const bool several = FPanel->SelectedCount() >= 2;
    Action("actGroup")->setEnabled(several);
    // Spreading needs three controls, the two ends and one between them; aligning needs two.
    // AlignControls counts just the movable ones, so it may still refuse.
    for (const TAlignEntry& e : kAligns)
        Action(e.Name)->setEnabled(e.Kind >= akDistributeHorz ? FPanel->SelectedCount() >= 3 : several);
    // Setting the mark emits toggled and not triggered, so EditPoints isn't called again from
    // here.
    Action("actEditPoints")->setChecked(FPanel->IsPointEditing());
}

// Errors go through ShowError when it is set, which replaces the message box that would wait for a
// click.
void TEditorWindow::Fail(const QString& message)
{
    if (ShowError)
        ShowError(message);
    else
        QMessageBox::warning(this, "Velart Editor", message);
}

// --- file -------------------------------------------------------------------------------------

bool TEditorWindow::MaybeSave()
{
    // Returns true when the caller may go on and replace or close the document.
    if (!FPanel->Modified())
        return true;
    const QString q = QString("Save the changes to %1?").arg(FFileName.isEmpty() ? "Untitled" : QFileInfo(FFileName).fileName());
    TSaveAnswer a;
    if (AskSave) {
        a = AskSave(q);
    } else {
        const auto b = QMessageBox::question(this, "Velart Editor", q,
                                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        // Anything other than Save or Discard counts as cancel, including closing the box.
        a = b == QMessageBox::Save ? saSave : b == QMessageBox::Discard ? saDiscard : saCancel;
    }
    if (a == saCancel)
        return false;
    // Choosing Save goes on only if the save succeeds; a write error or a cancelled file dialog
    // stops the caller too, so the changes aren't lost.
    return a == saDiscard || Save();
}

bool TEditorWindow::NewFile()
{
    if (!MaybeSave())
        return false;
    RemoveAutosave();
    // With the name empty, the next Save asks for a file instead of writing over the one shown
    // before.
    FFileName.clear();
    FPanel->SaveAsBinary = false;
    ResetDocument();
    RefreshAll();
    return true;
}

bool TEditorWindow::OpenFile(const QString& path)
{
    if (!MaybeSave())
        return false;
    const std::string file = path.toStdString();
    // The document shown is kept in memory: a damaged file brings it back as it was.
    TMemoryStream kept;
    // The filer works on the stream, so it's declared after it and is destroyed before it.
    auto keeper = FPanel->CreateFiler(&kept, fpCopying, false);
    {
        TValueScope<bool> quiet(FQuietProgress, true);
        FPanel->SaveToFiler(*keeper, false);
    }
    // Read before loading starts, because the load may change both flags even when it fails.
    const bool wasBinary = FPanel->SaveAsBinary, wasModified = FPanel->Modified();
    try {
        FPanel->LoadFromFile(file);
    } catch (const std::exception& e) {
        try {
            TValueScope<bool> quiet(FQuietProgress, true);
            // The filer stands at the end after writing, so it has to go back to the start before
            // it can be read.
            keeper->Rewind();
            FPanel->LoadFromFiler(*keeper, ldDocument);
            FPanel->SaveAsBinary = wasBinary;
            FPanel->SetModified(wasModified);
        } catch (const std::exception&) {
            // If even the kept copy can't be read, an empty page is shown in place of a
            // half-loaded document.
            ResetDocument();
        }
        // The recorded steps describe the document before it was replaced, so they can't be
        // applied to the reloaded one.
        FPanel->History()->Clear();
        FPanel->UpdateScrollBars();
        Fail(QString("%1: %2").arg(path, QString::fromStdString(e.what())));
        RefreshAll();
        return false;
    }
    RemoveAutosave();
    // Comes before the history is cleared and the modified flag reset, so nothing it records or
    // marks outlasts the opening.
    FPanel->GenerateMissingIDs();
    FPanel->SaveAsBinary = IsBinaryDocument(path);
    FPanel->History()->Clear();
    FPanel->SetModified(false);
    FPanel->UpdateScrollBars();
    // The absolute path keeps Save and the recent list working if the current directory changes.
    FFileName = QFileInfo(path).absoluteFilePath();
    AddRecent(FFileName);
    statusBar()->showMessage("Opened " + FFileName, 3000);
    RefreshAll();
    return true;
}

bool TEditorWindow::Save()
{
    // A document without a file takes the Save As route; otherwise the form it was opened or last
    // saved in is kept.
    if (FFileName.isEmpty())
        return SaveAs();
    return SaveTo(FFileName, FPanel->SaveAsBinary);
}

bool TEditorWindow::SaveAs()
{
    bool binary = FPanel->SaveAsBinary;
    QString f;
    if (AskSaveFile) {
        f = AskSaveFile(binary);
    } else {
        QString chosen;
        const QString textForm = "Velart document, text (*.vld)", binaryForm = "Velart document, binary (*.vld)";
        f = QFileDialog::getSaveFileName(this, "Save As", FFileName, textForm + ";;" + binaryForm, &chosen);
        // The chosen filter decides the form, since both share one extension; the comparison needs
        // the same string that was given to the dialog.
        binary = chosen == binaryForm;
    }
    if (f.isEmpty())
        return false;
    // "plan" becomes "plan.vld", while "plan.old" already has a suffix and stays as it is.
    if (QFileInfo(f).suffix().isEmpty())
        f += ".vld";
    return SaveTo(f, binary);
}

bool TEditorWindow::SaveTo(const QString& path, bool binary)
{
    // The flag has to be set before writing because the panel reads it to choose the form; a
    // failed save puts it back, and the file name and the modified flag are left untouched.
    const bool wasBinary = FPanel->SaveAsBinary;
    FPanel->SaveAsBinary = binary;
    try {
        FPanel->SaveToFile(path.toStdString());  // through a temporary file, renamed once whole
    } catch (const std::exception& e) {
        FPanel->SaveAsBinary = wasBinary;
        Fail(QString("%1: %2").arg(path, QString::fromStdString(e.what())));
        return false;
    }
    RemoveAutosave();
    FFileName = QFileInfo(path).absoluteFilePath();
    FPanel->SetModified(false);
    AddRecent(FFileName);
    statusBar()->showMessage("Saved " + FFileName, 3000);
    RefreshAll();
    return true;
}

bool TEditorWindow::ExportTo(const QString& path)
{
    // Lower case lets "PNG" and "png" choose the same form.
    const QString ext = QFileInfo(path).suffix().toLower();
    const std::string out = path.toStdString();
    constexpr int32_t kExportScale = 100;
    try {
        if (ext == "png") {
            // The bitmap takes the page size at 100 %, whatever the zoom of the view.
            const TSize size = ExportPageSize(*FPanel, kExportScale);
            TBitmap bmp(size.cx, size.cy);
            PaintSchemeForExport(*FPanel, bmp.Canvas(), {0, 0, size.cx, size.cy}, kExportScale);
            if (!SaveBitmapAsPng(bmp, out))
                throw std::runtime_error("cannot be written");
        } else if (IsVectorExt(ext)) {
            ExportVectorToFile(*FPanel, out, ext == "svg" ? vfSvg : vfPdf, kExportScale);
        } else {
            throw std::runtime_error("the extension names no form of export (.png, .svg, .pdf)");
        }
    } catch (const std::exception& e) {
        Fail(QString("%1: %2").arg(path, QString::fromStdString(e.what())));
        return false;
    }
    statusBar()->showMessage("Exported " + path, 3000);
    return true;
}

QStringList TEditorWindow::RecentFiles() const
{
    return QSettings("Velart", "Velart Editor").value("recentFiles").toStringList();
}

void TEditorWindow::AddRecent(const QString& path)
{
    QStringList list = RecentFiles();
    // Removing the path first moves a file opened again to the top instead of listing it twice.
    // With eight entries and a new ninth, the oldest drops off the end.
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > kMaxRecent)
        list.removeLast();
    QSettings("Velart", "Velart Editor").setValue("recentFiles", list);
    RebuildRecentMenu();
}

void TEditorWindow::RebuildRecentMenu()
{
    FRecentMenu->clear();
    const QStringList list = RecentFiles();
    // The path is captured by copy, since the list is gone when the menu entry is chosen.
    for (const QString& f : list)
        connect(FRecentMenu->addAction(f), &QAction::triggered, this, [this, f] { OpenFile(f); });
    FRecentMenu->setEnabled(!list.isEmpty());
}

QString TEditorWindow::AutosavePath() const
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return dir + "/autosave.vld";
}

void TEditorWindow::WriteAutosave()
{
    if (!FPanel->Modified())
        return;
    const QString path = AutosavePath();
    // The application's data folder may not exist on a first run, and a save into a missing folder
    // would fail.
    QDir().mkpath(QFileInfo(path).path());
    // The copy keeps the document's own file name beside it, so that what it is can be told.
    const bool binary = FPanel->SaveAsBinary;
    const bool modified = FPanel->Modified();
    try {
        // The copy is written as text even for a binary document, so the flag is switched for this
        // one save and restored below, also after a failure.
        FPanel->SaveAsBinary = false;
        FPanel->SaveToFile(path.toStdString());
        QSettings("Velart", "Velart Editor").setValue("autosaveOf", FFileName);
    } catch (const std::exception& e) {
        statusBar()->showMessage(QString("Autosave failed: %1").arg(e.what()), 5000);
    }
    FPanel->SaveAsBinary = binary;
    // Saving the copy must not make the document itself count as saved, so the flag is put back to
    // what it was.
    FPanel->SetModified(modified);
}

void TEditorWindow::RemoveAutosave() { QFile::remove(AutosavePath()); }

void TEditorWindow::OfferAutosave()
{
    const QString path = AutosavePath();
    // The file is removed by a successful save, open or new document and by closing, so finding it
    // at this point means an earlier session didn't get that far.
    if (!QFileInfo::exists(path))
        return;
    const QString of = QSettings("Velart", "Velart Editor").value("autosaveOf").toString();
    const QString q = QString("The editor ended without closing %1. Recover the copy saved automatically?")
                          .arg(of.isEmpty() ? "an untitled document" : QFileInfo(of).fileName());
    TSaveAnswer a;
    if (AskSave) {
        a = AskSave(q);
    } else {
        a = QMessageBox::question(this, "Velart Editor", q, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes
                ? saSave
                : saDiscard;
    }
    // Declining deletes the copy, so the question isn't asked again at the next start.
    if (a != saSave) {
        RemoveAutosave();
        return;
    }
    try {
        // The copy is loaded into a throwaway panel first; if it is damaged, the exception comes
        // before the window's own panel is touched by the load.
        TVelaPanel probe;
        probe.LoadFromFile(path.toStdString());
        FPanel->LoadFromFile(path.toStdString());
    } catch (const std::exception& e) {
        ResetDocument();
        Fail(QString("%1: %2").arg(path, QString::fromStdString(e.what())));
        return;
    }
    FPanel->GenerateMissingIDs();
    FPanel->History()->Clear();
    // The old name is restored, so Save writes to the original file; it stays empty for a document
    // that never had one.
    FFileName = of;
    FPanel->SetModified(true);  // recovered work is not saved until the user saves it
    RefreshAll();
}

void TEditorWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open after a cancel or a failed save.
    if (!MaybeSave()) {
        event->ignore();
        return;
    }
    RemoveAutosave();
    event->accept();
}

// --- tools ------------------------------------------------------------------------------------

void TEditorWindow::SetTool(TEditorTool tool)
{
    if (tool == etPicture) {
        // The picture comes first: a picture frame without one would show nothing.
        const QString f = AskPictureFile ? AskPictureFile()
                                         : QFileDialog::getOpenFileName(this, "Picture", QString(),
                                                                        "Pictures (*.bmp *.jpg *.jpeg *.ico *.emf *.wmf)");
        auto pic = std::make_unique<TPicture>();
        try {
            if (f.isEmpty())
                throw std::runtime_error("");
            pic->LoadFromFile(f.toStdString());
            if (pic->Empty())
                throw std::runtime_error("holds no picture");
        } catch (const std::exception& e) {
            if (!f.isEmpty())
                Fail(QString("%1: %2").arg(f, QString::fromStdString(e.what())));
            // Goes back to the tool in use, which also returns the check mark that the click had
            // moved. The argument is never etPicture, so this recursion ends after one level.
            SetTool(FTool == etPicture ? etSelect : FTool);
            return;
        }
        // The previous picture is replaced only after the new one has loaded.
        FToolPicture = std::move(pic);
    }
    FTool = tool;
    const TToolEntry& e = kTools[tool];
    // Point editing is a panel mode of its own and is left before another tool is set up.
    if (FPanel->IsPointEditing())
        FPanel->SetToolMode(tmSelect);
    // A null class turns creating off, which is what select, zoom and pan need; a class name that
    // isn't registered ends the same way.
    TVelaControlClass cls = nullptr;
    if (e.ClassName)
        if (const TVelaControlClassEntry* entry = FindControlClass(e.ClassName))
            cls = entry->Create;
    FPanel->SetCreatingControlClass(cls);
    // The drawing tools share the select mode, and the class set above is what makes a press
    // create a control.
    FPanel->SetToolMode(tool == etZoom ? tmZoom : tool == etPan ? tmPan : tmSelect);
    // Needed when the tool is set by code, as EditPoints does, because no click has moved the mark
    // then.
    if (QAction* a = Action(e.Name))
        a->setChecked(true);
    UpdateStatus();
}

bool TEditorWindow::EditPoints(bool on)
{
    // Returns whether the asked state was reached. Turning the mode off always succeeds, even if
    // it wasn't on.
    if (!on) {
        if (FPanel->IsPointEditing())
            FPanel->SetToolMode(tmSelect);
        UpdateActions();
        return true;
    }
    // Points can be edited on exactly one control that has some; otherwise the check mark is put
    // right and the mode stays as it was.
    if (FPanel->SelectedCount() != 1 || FPanel->SelectedControl(0)->PointTotal() == 0) {
        UpdateActions();
        return false;
    }
    // The select tool comes first because SetTool leaves point editing and sets a mode of its own;
    // in the other order it would end the mode just entered.
    SetTool(etSelect);
    FPanel->SetToolMode(tmPointEdit);
    UpdateActions();
    return FPanel->IsPointEditing();
}

// --- edit -------------------------------------------------------------------------------------

void TEditorWindow::Undo()
{
    FPanel->History()->Undo();
    RefreshAll();
}

void TEditorWindow::Redo()
{
    FPanel->History()->Redo();
    RefreshAll();
}

void TEditorWindow::GoToHistoryStep(int index)
{
    TVelaPanelHistory& h = *FPanel->History();
    // -1 stands for the state before the first step. With an empty history both limits are -1, so
    // nothing moves.
    index = std::clamp(index, -1, h.ActionCount() - 1);
    // Steps are taken one at a time, and the loop also ends when Undo reports failure, so it can't
    // spin on a step that won't go.
    while (h.ActionIndex() > index && h.Undo()) {
    }
    while (h.ActionIndex() < index && h.Redo()) {
    }
    RefreshAll();
}

void TEditorWindow::Copy() { FPanel->CopyToClipboard(); }

void TEditorWindow::Cut()
{
    // Nothing is deleted unless the copy succeeded, so a clipboard failure doesn't lose the
    // controls.
    if (FPanel->CopyToClipboard())
        FPanel->DeleteSelected();
    RefreshAll();
}

void TEditorWindow::Paste()
{
    if (!FPanel->CanPaste(false))
        return;
    // Pasting several controls is grouped into one step of the history.
    TPanelHistoryGroupScope step(*FPanel->History(), TPanelCreateControlsHistoryGroup::Class());
    FPanel->Paste(false);
}

void TEditorWindow::DeleteSelection() { FPanel->DeleteSelected(); }

void TEditorWindow::SelectAll()
{
    TVelaCustomScheme* s = FPanel->ActiveScheme();
    if (!s)
        return;
    // One update encloses the loop, so the selection is built as a single change. The loop takes
    // the page's direct children; controls inside a group come along with it.
    TSelectionUpdateScope update(FPanel->SelectionPart(), false);
    for (int i = 0; i < s->ChildCount(); ++i)
        FPanel->Select(s->Children(i));
}

void TEditorWindow::Group() { FPanel->GroupSelected(); }

void TEditorWindow::Ungroup() { FPanel->UngroupSelected(); }

void TEditorWindow::Rotate(int angle)
{
    if (FPanel->Selection().empty())
        return;
    TVelaTransform t;
    t.Angle = angle;
    const TRect r = FPanel->SelectionRect();
    // The turn is about the middle of the whole selection, so several controls keep their places
    // relative to each other. A selection from 100 to 300 turns about 200.
    t.Center = {r.Left + r.Width() / 2, r.Top + r.Height() / 2};
    FPanel->TransformSelected(t);
}

void TEditorWindow::Mirror(bool vertical)
{
    if (FPanel->Selection().empty())
        return;
    TVelaTransform t;
    t.Mirror = true;
    t.Angle = vertical ? 180 : 0;  // a vertical mirror is a horizontal one turned half round
    const TRect r = FPanel->SelectionRect();
    // The same centre as in Rotate, so the mirrored selection stays within its own bounds.
    t.Center = {r.Left + r.Width() / 2, r.Top + r.Height() / 2};
    FPanel->TransformSelected(t);
}

void TEditorWindow::BringToFront() { FPanel->OrderSelected(TVelaCommands::omToFront); }

void TEditorWindow::SendToBack() { FPanel->OrderSelected(TVelaCommands::omToBack); }

bool TEditorWindow::AlignSelection(TAlignKind kind)
{
    const bool done = AlignControls(*FPanel, kind);
    // Refreshes even when nothing moved, and passes on whether anything did.
    RefreshAll();
    return done;
}

// --- view -------------------------------------------------------------------------------------

void TEditorWindow::ZoomIn()
{
    // Steps by a quarter and rounds to whole percent: 100 gives 125, then 156. The limit keeps the
    // result at or below kMaxScale.
    FPanel->ZoomTo(std::min(kMaxScale, int32_t(std::lround(FPanel->Scale() * 1.25))));
    UpdateStatus();
}

void TEditorWindow::ZoomOut()
{
    // The inverse of ZoomIn apart from rounding: 125 gives 100, and 5 stays at 5 because 4 is
    // below the limit.
    FPanel->ZoomTo(std::max(kMinScale, int32_t(std::lround(FPanel->Scale() / 1.25))));
    UpdateStatus();
}

void TEditorWindow::ZoomActual()
{
    FPanel->ZoomTo(100);
    UpdateStatus();
}

void TEditorWindow::FitRect(const TRect& r)
{
    // An empty rectangle would divide by zero below.
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    const TRect client = FPanel->ClientRect();
    // A margin of a twentieth on each side.
    const double sx = client.Width() * 0.9 * 100 * kUnitsPerPixel / r.Width();
    const double sy = client.Height() * 0.9 * 100 * kUnitsPerPixel / r.Height();
    // The smaller factor fits both directions, and rounding down keeps the margin. With 112.5
    // across and 105 down, the scale is 105.
    const int32_t s = std::clamp(int32_t(std::floor(std::min(sx, sy))), kMinScale, kMaxScale);
    FPanel->ZoomTo(s, &r);
    UpdateStatus();
}

void TEditorWindow::FitPage() { FitRect({0, 0, FPanel->DocWidth(), FPanel->DocHeight()}); }

void TEditorWindow::FitSelection()
{
    if (!FPanel->Selection().empty())
        FitRect(FPanel->SelectionRect());
}

void TEditorWindow::SetGridShown(bool on)
{
    if (TVelaGrid* g = FPanel->Grid())
        g->SetVisible(on);
    // The test ends the loop between method and action: setChecked emits toggled, which calls back
    // here, and by then the mark already matches.
    if (Action("actGrid")->isChecked() != on)
        Action("actGrid")->setChecked(on);
}

void TEditorWindow::SetSnapToGrid(bool on)
{
    if (TVelaGrid* g = FPanel->Grid())
        g->SetSnapToGrid(on);
    // As with the grid, a call from code moves the mark, and the second pass through toggled stops
    // here.
    if (Action("actSnap")->isChecked() != on)
        Action("actSnap")->setChecked(on);
}

QImage TEditorWindow::Snapshot()
{
    // Pending layout changes are applied first, so the picture shows the final positions even
    // before the window has been shown.
    if (layout())
        layout()->activate();
    return grab().toImage();
}
