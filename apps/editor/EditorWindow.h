// The editor's main window: the menus, the tool bar, the docks (property inspector, layers and
// pages, undo history), the status bar, and the document view, which is the engine's panel
// window filling the centre. The window keeps the document's file, its form and the autosave
// copy; everything it does to the document goes through the panel's commands, selection and
// history, so one undo reverses one command.
#pragma once

#include "VelaBase/Panel.h"
#include "platform/graphics/Picture.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QComboBox;
class QTimer;
class QProgressBar;
class QMenu;
class QFont;

// The tools of the tool bar; each sets the panel's tool mode or the class a press creates.
enum TEditorTool {
    etSelect, etBox, etText, etCurve, etEllipse, etArc, etPolygon, etConnector, etPicture, etZoom, etPan
};

// How the selection is lined up: by an edge or a centre of the selection's bounds, or spread
// with equal gaps.
enum TAlignKind { akLeft, akCentres, akRight, akTop, akMiddles, akBottom, akDistributeHorz, akDistributeVert };

// The answer to "save the changes?".
enum TSaveAnswer { saSave, saDiscard, saCancel };

class TEditorWindow : public QMainWindow {
public:
    explicit TEditorWindow(QWidget* parent = nullptr);
    ~TEditorWindow() override;

    TVelaPanel& Panel() { return *FPanel; }

    // --- file --------------------------------------------------------------------------------
    // Each asks before a document with unsaved changes is replaced; false when nothing happened.
    bool NewFile();
    // Opens path (text or binary): a damaged document leaves the one shown as it was and the
    // loader's message is shown.
    bool OpenFile(const QString& path);
    bool Save();
    bool SaveAs();
    // Writes the document to path in the given form (through a temporary file); it becomes the
    // document's file.
    bool SaveTo(const QString& path, bool binary);
    // The active page as a PNG, SVG or PDF, by path's extension.
    bool ExportTo(const QString& path);
    const QString& FileName() const { return FFileName; }
    bool SavedAsBinary() const { return FPanel->SaveAsBinary; }
    // Asks whether to save unsaved changes: false when the user cancels.
    bool MaybeSave();
    QStringList RecentFiles() const;
    // The autosave copy of the document being edited and where it goes.
    QString AutosavePath() const;
    void WriteAutosave();
    // An autosave copy left by a run that ended without closing: offered back when present.
    void OfferAutosave();

    // --- tools -------------------------------------------------------------------------------
    void SetTool(TEditorTool tool);
    TEditorTool Tool() const { return FTool; }
    // Point editing of the one selected control (a curve, an ellipse, a connector).
    bool EditPoints(bool on);

    // --- edit --------------------------------------------------------------------------------
    void Undo();
    void Redo();
    // Undoes or redoes until index is the last done step (-1: the document as it began).
    void GoToHistoryStep(int index);
    void Cut();
    void Copy();
    void Paste();
    void DeleteSelection();
    void SelectAll();
    void Group();
    void Ungroup();
    void Rotate(int angle);
    void Mirror(bool vertical);
    void BringToFront();
    void SendToBack();
    // Lines up or spreads the selected controls as one "Align control(s)" step.
    bool AlignSelection(TAlignKind kind);

    // --- view --------------------------------------------------------------------------------
    void ZoomIn();
    void ZoomOut();
    void ZoomActual();
    void FitPage();
    void FitSelection();
    void SetGridShown(bool on);
    void SetSnapToGrid(bool on);

    // --- the docks ---------------------------------------------------------------------------
    QTreeWidget* Inspector() const { return FInspector; }
    QTreeWidget* LayersList() const { return FLayers; }
    QListWidget* HistoryList() const { return FHistoryList; }
    QComboBox* PageSwitcher() const { return FPages; }
    // Sets a property (or its part sub) of every selected control from text, as one step.
    bool SetSelectionProperty(const std::string& name, const std::string& sub, const std::string& text);
    // The colour picker's answer for a colour property (a test answers without a dialog).
    std::function<bool(TColor& color)> PickColor;
    // The font dialog's answer for a font property, likewise.
    std::function<bool(QFont& font)> PickFont;
    void RefreshInspector();
    void RefreshLayers();
    void RefreshPages();
    void RefreshHistory();
    // A new layer on top, made the active one; the active layer one place up or down the order.
    void NewLayer();
    void MoveActiveLayer(int by);

    // --- the status bar ----------------------------------------------------------------------
    QString ZoomText() const;
    QString PositionText() const;
    QString SelectionText() const;

    // --- dialogs, answered by hooks in tests ---------------------------------------------------
    std::function<TSaveAnswer(const QString& question)> AskSave;
    std::function<void(const QString& message)> ShowError;
    // The file to open or to save to ("" when the user cancelled); for saving, binary tells the
    // form chosen.
    std::function<QString()> AskOpenFile;
    std::function<QString(bool& binary)> AskSaveFile;
    std::function<QString()> AskExportFile;
    // The picture the picture tool places ("" when the user cancelled).
    std::function<QString()> AskPictureFile;

    // The action of a menu item by its object name ("actUndo", "actAlignLeft" ...).
    QAction* Action(const char* name) const;
    // The whole window painted into a picture, as the screen shows it.
    QImage Snapshot();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildActions();
    void BuildMenus();
    void BuildDocks();
    void HookPanel();
    void UpdateTitle();
    void UpdateStatus();
    void UpdateActions();
    void AddRecent(const QString& path);
    void RebuildRecentMenu();
    void ResetDocument();
    void Fail(const QString& message);
    void ScheduleRefresh();
    void RefreshAll();
    void RemoveAutosave();
    // Whether a mouse gesture (a drag of any kind) is running.
    bool InGesture() const;
    void FitRect(const TRect& r);
    void InspectorEdited(QTreeWidgetItem* item, int column);
    void LayerEdited(QTreeWidgetItem* item, int column);
    void InspectorDoubleClicked(QTreeWidgetItem* item);
    void SwitchPage(int index);
    QAction* MakeAction(const char* name, const QString& text, const QKeySequence& key, std::function<void()> run);

    std::unique_ptr<TVelaPanel> FPanel;
    // The picture the picture tool places, read when the tool is chosen.
    std::unique_ptr<TPicture> FToolPicture;
    QString FFileName;
    TEditorTool FTool = etSelect;
    TPoint FMouseDoc;
    bool FRefreshing = false;
    bool FRefreshPending = false;
    bool FDocksStale = false;
    bool FQuietProgress = false;  // the document kept in memory is no load the user asked for
    QMenu* FDocksMenu = nullptr;
    QLabel* FZoomLabel = nullptr;
    QLabel* FPosLabel = nullptr;
    QLabel* FSizeLabel = nullptr;
    QProgressBar* FProgress = nullptr;
    QTreeWidget* FInspector = nullptr;
    QTreeWidget* FLayers = nullptr;
    QComboBox* FPages = nullptr;
    QListWidget* FHistoryList = nullptr;
    QMenu* FRecentMenu = nullptr;
    QTimer* FAutosave = nullptr;
};

// Lines up or spreads the selected controls of panel (the ones on layers that are not read-only)
// inside one "Align control(s)" history group; false when fewer than two (three to spread) could
// take part.
bool AlignControls(TVelaPanel& panel, TAlignKind kind);
