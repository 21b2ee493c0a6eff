// TVelaPanel: the component that owns one document and shows it in its window. It is the one
// public face of the document, its view, the selection, the mouse and tool modes and the editing
// commands; each of those is a part of its own with private state (TVelaDocument,
// TVelaView, TVelaSelection, TVelaInteraction, TVelaPointEditing, TVelaCommands), reached through the accessors
// below, and the operations here hand over to them. The virtual operations are where a subclass
// changes behaviour: the parts call back through them and hold their defaults. Loading, saving,
// the clipboard, the notifications and the history link are the panel's own.
#pragma once

#include "VelaBase/Control.h"
#include "VelaBase/PanelCommands.h"
#include "VelaBase/PanelDocument.h"
#include "VelaBase/PanelDragDrop.h"
#include "VelaBase/PanelFiler.h"
#include "VelaBase/PanelInteraction.h"
#include "VelaBase/PanelPointEdit.h"
#include "VelaBase/PanelSelection.h"
#include "VelaBase/PanelView.h"
#include "VelaBase/PanelHistory.h"
#include "VelaUtils/FlagScope.h"
#include "VelaFormat/Filer.h"
#include "platform/Graphics.h"
#include "platform/WinControl.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using TVelaNotifyEvent = std::function<void(TVelaPanel* sender, TVelaControl* control, TVelaNotify notify)>;
using TVelaPanelPropEvent = std::function<void(TVelaControl* sender, TCustomProp* prop)>;
using TVelaControlCreateEvent = std::function<void(TVelaPanel* sender, TVelaControl* control, TRect& controlDocRect)>;
using TVelaPaintEvent = std::function<void(TVelaPanel* sender, TCanvas* canvas, TVelaCustomScheme* scheme, bool, bool)>;
using TVelaPanelProgressEvent = std::function<void(TVelaPanel* sender, int progress, TVelaFilerProcess process)>;

using TVelaNeedHintEvent = std::function<void(TVelaPanel* sender, bool& isNeedHint)>;
using TVelaShowHintEvent = std::function<void(TVelaPanel* sender, TVelaControl* hintControl, THintInfo& hintInfo, bool& isShowHint)>;
using TVelaUpdateCursorEvent = std::function<void(TVelaPanel* sender, int& cursor)>;

class TVelaPanel : public TScrollingWinControl {
public:
    explicit TVelaPanel(const std::string& name = "VelaPanel1");
    ~TVelaPanel() override;
    TVelaPanel(const TVelaPanel&) = delete;
    TVelaPanel& operator=(const TVelaPanel&) = delete;

    // The component's name; other documents see this one under it.
    std::string ComponentName;

    // --- the parts ---------------------------------------------------------------------------------
    TVelaDocument& Document() { return FDocument; }
    const TVelaDocument& Document() const { return FDocument; }
    TVelaView& View() { return FView; }
    const TVelaView& View() const { return FView; }
    // Selection() is the list of selected controls; this is the part that keeps it.
    TVelaSelection& SelectionPart() { return FSelection; }
    const TVelaSelection& SelectionPart() const { return FSelection; }
    TVelaInteraction& Interaction() { return FInteraction; }
    const TVelaInteraction& Interaction() const { return FInteraction; }
    TVelaCommands& Commands() { return FCommands; }
    TVelaPointEditing& PointEditing() { return FPointEditing; }
    TVelaPanelDragDrop& DragDrop() { return FDragDrop; }
    TVelaPanelFiler& Filer() { return FFiler; }

    // --- published settings ------------------------------------------------------------------------
    bool AutoNames = true;
    bool AutoNameNumbs = false;
    bool SchemeBkStretch = false;
    bool ShowDocFrame = true;
    bool SelectAsFilled = false;
    bool SelectPartialOverlapped = false;
    bool SaveAsBinary = false;
    TColor Color = clWindow;
    TColor DocFrameColor = clBlack;
    TColor DocShadowColor = clGray;
    TBrush DocSpaceBrush{clBtnFace, bsBDiagonal};
    bool DocSpaceFill = false;
    bool DocClipping = false;
    bool HideSelection = false;
    bool EditingEnabled = false;
    bool ShowEditPointGuide = true;
    bool FrostPanFullDoc = false;
    // A move of the selection that leaves the window drags it out: OnDragStart runs the drag when
    // set, the window system's drag session otherwise.
    bool AutoDragEnabled = false;

    // --- events ------------------------------------------------------------------------------------
    TVelaNotifyEvent OnNotify;
    TVelaPanelPropEvent OnPropBeforeChanged;
    TVelaPanelPropEvent OnPropChanged;
    TVelaControlCreateEvent OnControlCreate;
    TVelaPaintEvent OnPaintScheme;
    TVelaPanelProgressEvent OnProgress;
    std::function<void(TVelaPanel*)> OnMouseControlChange;
    TVelaNeedHintEvent OnNeedHint;
    TVelaShowHintEvent OnShowHint;
    TVelaUpdateCursorEvent OnUpdateCursor;
    std::function<void(TVelaPanel*)> OnToolMode;
    // A drag of the selection begins (a move left the window with AutoDragEnabled): the window
    // system's drag session takes the object and ends with DragDrop().EndDrag.
    std::function<void(TVelaPanel*, std::unique_ptr<TVelaDragObject>)> OnDragStart;
    std::function<void(TVelaPanel*)> OnBeginSelectionUpdate;
    std::function<void(TVelaPanel*)> OnEndSelectionUpdate;

    // --- the document ------------------------------------------------------------------------------
    TVelaSchemes* Schemes() const { return FDocument.Schemes(); }
    TVelaLayers* Layers() const { return FDocument.Layers(); }
    TVelaGrid* Grid() const { return FDocument.Grid(); }
    TVelaCustomScheme* ActiveScheme() const { return FDocument.ActiveScheme(); }
    void SetActiveScheme(TVelaCustomScheme* scheme) { FDocument.SetActiveScheme(scheme); }
    TVelaLayer* ActiveLayer() const { return FDocument.ActiveLayer(); }
    void SetActiveLayer(TVelaLayer* layer) { FDocument.SetActiveLayer(layer); }
    void ClearDocument() { FDocument.ClearDocument(); }
    void NewDocument() { FDocument.NewDocument(); }
    const std::vector<TVelaControl*>& RootList() const { return FDocument.RootList(); }
    int32_t DocWidth() const { return FDocument.DocWidth(); }
    void SetDocWidth(int32_t v) { FDocument.SetDocWidth(v); }
    int32_t DocHeight() const { return FDocument.DocHeight(); }
    void SetDocHeight(int32_t v) { FDocument.SetDocHeight(v); }
    int32_t ConnectorsMinGap() const { return FDocument.ConnectorsMinGap(); }
    virtual void SetConnectorsMinGap(int32_t v) { FDocument.SetConnectorsMinGap(v); }

    template <class T>
    T* CreateControl(int32_t left, int32_t top, int32_t width, int32_t height, TVelaCustomScheme* scheme = nullptr,
                     TVelaLayer* layer = nullptr, bool snapToGrid = false)
    {
        return static_cast<T*>(
            CreateControl(&TVelaControl::CreateInstance<T>, left, top, width, height, scheme, layer, snapToGrid));
    }
    virtual TVelaControl* CreateControl(TVelaControlClass controlClass, int32_t left, int32_t top, int32_t width,
                                        int32_t height, TVelaCustomScheme* scheme, TVelaLayer* layer, bool snapToGrid)
    {
        return FDocument.CreateControl(controlClass, left, top, width, height, scheme, layer, snapToGrid);
    }
    void GenerateID(TVelaControl* control) { FDocument.GenerateID(control); }
    void GenerateMissingIDs() { FDocument.GenerateMissingIDs(); }
    bool IdChanged(TVelaControl* control, uint32_t oldId) { return FDocument.IdChanged(control, oldId); }
    std::string MakeControlName(TVelaControl* control, TVelaControl* parent, bool withNumber)
    {
        return FDocument.MakeControlName(control, parent, withNumber);
    }
    TVelaControl* FindControl(const std::string& name, TVelaControl* parent = nullptr) const
    {
        return FDocument.FindControl(name, parent);
    }
    TVelaControl* FindControlByID(uint32_t id, TVelaControl* parent = nullptr) const
    {
        return FDocument.FindControlByID(id, parent);
    }
    bool IsOutsideDocument(TVelaControl* control) const { return FDocument.IsOutsideDocument(control); }
    const TIdPool& IdPool() const { return FDocument.IdPool(); }
    TIdPool& IdPool() { return FDocument.IdPool(); }
    virtual void BeginLoading() { FDocument.BeginLoading(); }
    virtual void EndLoading() { FDocument.EndLoading(); }
    bool IsLoading() const { return FDocument.IsLoading(); }
    uint64_t PaintBoundsEpoch() const { return FDocument.PaintBoundsEpoch(); }
    TPropRefList& RefList() { return FDocument.RefList(); }
    bool Modified() const { return FDocument.Modified(); }
    void SetModified(bool v) { FDocument.SetModified(v); }

    // --- loading, saving, the clipboard -------------------------------------------------------------
    std::unique_ptr<TVelaFiler> CreateFiler(TStream* stream, TVelaFilerProcess process, bool binary)
    {
        return FFiler.CreateFiler(stream, process, binary);
    }
    bool LoadFromFile(const std::string& fileName) { return FFiler.LoadFromFile(fileName); }
    virtual bool LoadFromFiler(TVelaFiler& filer, TVelaLoadMode mode) { return FFiler.LoadFromFiler(filer, mode); }
    // Reads the object block whose header was just read from filer.
    virtual TVelaControl* LoadControl(TVelaFiler& filer, TVelaControl* parent, const TVelaStatement& header,
                                      bool keepOrphan)
    {
        return FFiler.LoadControl(filer, parent, header, keepOrphan);
    }
    // A copy of source with its subtree, made through the document format: the copy and its
    // descendants get new IDs and keep their names. It lands in parent (by default source's
    // scheme, or the active scheme for a control on none) on layer (by default the active
    // layer), and is not selected. nullptr when the format cannot carry it (its class is not
    // registered, or it may not live in parent); a duplicate that fails leaves nothing behind.
    TVelaControl* DuplicateControl(TVelaControl* source, TVelaControl* parent = nullptr, TVelaLayer* layer = nullptr)
    {
        return FFiler.DuplicateControl(source, parent, layer);
    }
    bool SaveToFiler(TVelaFiler& filer, bool selectionOnly, TVelaControl* control = nullptr, bool childrenOnly = false)
    {
        return FFiler.SaveToFiler(filer, selectionOnly, control, childrenOnly);
    }
    void SaveToFile(const std::string& fileName) { FFiler.SaveToFile(fileName); }
    void Assign(TVelaPanel& source) { FFiler.Assign(source); }
    TVelaLoadMode LoadMode() const { return FFiler.LoadMode(); }
    // How deep controls may nest below a document root (a scheme is level 1); a load that would
    // go deeper is refused with a clear error. Freeing, writing and painting recurse along the
    // same path, so this also bounds their stack.
    static constexpr int kMaxNesting = 256;
    // Whether the clipboard holds controls, or (unless ownFormatOnly) a picture or text.
    virtual bool CanPaste(bool ownFormatOnly) { return FFiler.CanPaste(ownFormatOnly); }
    // Pastes controls into the active scheme (they become the selection), or a picture or a
    // text as a new control centred in the window.
    virtual void Paste(bool ownFormatOnly) { FFiler.Paste(ownFormatOnly); }
    // Puts the selected controls on the clipboard; false when nothing is selected.
    bool CopyToClipboard() { return FFiler.CopyToClipboard(); }

    // --- the selection -----------------------------------------------------------------------------
    const std::vector<TVelaControl*>& Selection() const { return FSelection.Controls(); }
    bool IsSelected(const TVelaControl* control) const { return FSelection.IsSelected(control); }
    bool Select(TVelaControl* control) { return FSelection.Select(control); }
    bool Unselect(TVelaControl* control) { return FSelection.Unselect(control); }
    void UnselectAll() { FSelection.UnselectAll(); }
    int SelectedCount() const { return int(FSelection.Controls().size()); }
    TVelaControl* SelectedControl(int index) const { return FSelection.Controls().at(size_t(index)); }
    TRect SelectionRect() const { return FSelection.SelectionRect(); }
    TVelaControl* EditPointControl() const { return FSelection.EditPointControl(); }
    void BeginSelectionUpdate(bool notifySelected, THistoryActionClass groupClass = nullptr)
    {
        FSelection.BeginSelectionUpdate(notifySelected, groupClass);
    }
    void EndSelectionUpdate(bool notifySelected, THistoryActionClass groupClass = nullptr)
    {
        FSelection.EndSelectionUpdate(notifySelected, groupClass);
    }
    void UpdateSelection() { FSelection.UpdateSelection(); }
    bool IsPointEditing() const { return EditPointControl() && BaseToolMode() == tmPointEdit; }

    // --- notifications -----------------------------------------------------------------------------
    virtual void DoNotify(TVelaControl* control, TVelaNotify kind);
    virtual void DoPropBeforeChanged(TVelaControl* control, TCustomProp* prop);
    virtual void DoPropChanged(TVelaControl* control, TCustomProp* prop);
    TNotifyLink* ObtainNotifyLink();
    // Whether any event or link of the panel hears the document's changes.
    bool IsHeard() const { return OnNotify || OnPropBeforeChanged || OnPropChanged || FNotifyLink; }

    // --- history -----------------------------------------------------------------------------------
    // The panel's history: the one the document records into and every part asks. It lives as
    // long as the panel and is inactive until an application sets Active.
    TVelaPanelHistory* History() const { return FHistory.get(); }
    // Puts another history in its place (a specialised one; nullptr for a fresh one as MakePanelHistory makes it); the old
    // one goes. Returns the new one.
    TVelaPanelHistory* SetHistory(std::unique_ptr<TVelaPanelHistory> history);
    template <class T>
    T& MakeHistory()
    {
        return static_cast<T&>(*SetHistory(std::make_unique<T>(*this)));
    }

    // --- the view ----------------------------------------------------------------------------------
    int32_t Scale() const { return FView.Scale(); }
    void SetScale(int32_t v) { FView.SetScale(v); }
    bool AutoZoom() const { return FView.AutoZoom(); }
    void SetAutoZoom(bool v) { FView.SetAutoZoom(v); }
    void ZoomTo(int32_t newScale, const TRect* r = nullptr) { FView.ZoomTo(newScale, r); }
    void FitClientToDocument() { FView.FitClientToDocument(); }
    void UpdateScrollBars() { FView.UpdateScrollBars(); }
    void UpdateOrigin() { FView.UpdateOrigin(); }
    int32_t HorzExtraSpace() const { return FView.HorzExtraSpace(); }
    void SetHorzExtraSpace(int32_t v) { FView.SetHorzExtraSpace(v); }
    int32_t VertExtraSpace() const { return FView.VertExtraSpace(); }
    void SetVertExtraSpace(int32_t v) { FView.SetVertExtraSpace(v); }
    TRect VisibleDocRect() const { return FView.VisibleDocRect(); }
    TPoint DocToClient(TPoint p) const { return FView.DocToClient(p); }
    TPoint ClientToDoc(TPoint p) const { return FView.ClientToDoc(p); }
    TRect DocToClientRect(const TRect& r) const { return FView.DocToClientRect(r); }
    TRect ClientToDocRect(const TRect& r) const { return FView.ClientToDocRect(r); }
    void PaintTo(TCanvas* canvas, const TRect& paintRect, TPoint origin, int32_t scale, TVelaControl* control,
                 bool clip, bool childrenOnly, bool selectedOnly, bool forExport, bool deviceFlag1 = false,
                 bool deviceFlag2 = false)
    {
        FView.PaintTo(canvas, paintRect, origin, scale, control, clip, childrenOnly, selectedOnly, forExport,
                      deviceFlag1, deviceFlag2);
    }
    void PaintToBitmap(TBitmap& bitmap, int32_t scale) { FView.PaintToBitmap(bitmap, scale); }
    virtual void PaintDocument(TCanvas* canvas, TVelaControl* control, bool childrenOnly, bool selectedOnly)
    {
        FView.PaintDocument(canvas, control, childrenOnly, selectedOnly);
    }
    virtual void PaintEditPoints(TCanvas* canvas) { FView.PaintEditPoints(canvas); }
    virtual void PaintLinkTarget(TCanvas* canvas) { FView.PaintLinkTarget(canvas); }
    virtual void PaintSelectionMarks(TCanvas* canvas) { FView.PaintSelectionMarks(canvas); }
    virtual std::unique_ptr<TRegion> SelectionMarksRegion() { return FView.SelectionMarksRegion(); }
    virtual void PaintRubberBand(TCanvas* canvas) { FView.PaintRubberBand(canvas); }
    // A control with nothing to show while editing, painted at paintRect (client pixels).
    virtual void PaintPlaceholder(TCanvas* canvas, TVelaControl* /*control*/, const TRect& paintRect)
    {
        FView.PaintPlaceholder(canvas, paintRect);
    }
    bool NeedDocFrame() const { return FView.NeedDocFrame(); }
    void InvalidateDocRect(const TRect& r) { FView.InvalidateDocRect(r); }
    virtual bool InvalidateControl(TVelaControl* control) { return FView.InvalidateControl(control); }
    // The client area: the window's, or the size given for painting without one.
    TRect ClientRect() const { return HandleAllocated() ? TScrollingWinControl::ClientRect() : FClientRect; }
    void SetClientRect(const TRect& r) { FClientRect = r; }
    bool HasWindow() const { return HandleAllocated(); }

    // --- interaction -------------------------------------------------------------------------------
    TVelaToolMode ToolMode() const { return FInteraction.ToolMode(); }
    void SetToolMode(TVelaToolMode m) { FInteraction.SetToolMode(m); }
    TVelaToolMode BaseToolMode() const { return FInteraction.BaseToolMode(); }
    TVelaControlClass CreatingControlClass() const { return FInteraction.CreatingControlClass(); }
    void SetCreatingControlClass(TVelaControlClass c) { FInteraction.SetCreatingControlClass(c); }
    TVelaControl* MouseControl() const { return FInteraction.MouseControl(); }
    TVelaControl* MouseSubControl() const { return FInteraction.MouseSubControl(); }
    virtual void SetMouseControl(TVelaControl* control, TVelaControl* subControl)
    {
        FInteraction.SetMouseControl(control, subControl);
    }
    virtual void DoMouseControlChange();
    virtual TVelaControl* ControlAt(int x, int y) { return FInteraction.ControlAt(x, y); }
    virtual void DoNeedHint(bool& isNeedHint);
    virtual void DoShowHint(TVelaControl* hintControl, THintInfo& hintInfo, bool& isShowHint);
    virtual void UpdateCursor() { FInteraction.UpdateCursor(); }
    virtual TVelaResizeHandle ResizeHandleAt(int x, int y) { return FInteraction.ResizeHandleAt(x, y); }
    void UpdateHover() { FInteraction.UpdateHover(); }
    TVelaControl* HintControl() const { return FInteraction.HintControl(); }
    TPoint LastMouse() const { return FInteraction.LastMouse(); }
    const TRect& RubberBand() const { return FInteraction.RubberBand(); }
    void SetRubberBand(const TRect& r) { FInteraction.SetRubberBand(r); }
    bool FrostPan() const { return FInteraction.FrostPan(); }
    void SetFrostPan(bool v) { FInteraction.SetFrostPan(v); }
    const TBitmap* PanSnapshot() const { return FInteraction.PanSnapshot(); }
    // Point editing: drags point index of control from document point (x, y) (tmPointMoving).
    virtual bool StartPointDrag(TVelaControl* control, int index, int32_t x, int32_t y)
    {
        return FInteraction.StartPointDrag(control, index, x, y);
    }
    // The steps of point editing (the point editing part holds them).
    virtual void PointEditPress(TShiftState shift, TPoint p) { FPointEditing.Press(shift, p); }
    virtual void ContinueFigure(TPoint p) { FPointEditing.ContinueFigure(p); }
    virtual bool CanContinueAtMouse() { return FPointEditing.CanContinueAtMouse(); }
    virtual void UpdateMarkers() { FSelection.UpdateMarkers(); }

    // --- commands ----------------------------------------------------------------------------------
    virtual void MoveSelected(int32_t dx, int32_t dy) { FCommands.MoveSelected(dx, dy); }
    virtual void ResizeSelected(int32_t dx, int32_t dy, bool keepProportions, bool snap, TVelaResizeHandle handle,
                                bool snapAllSides, bool preferLarger)
    {
        FCommands.ResizeSelected(dx, dy, keepProportions, snap, handle, snapAllSides, preferLarger);
    }
    void DeleteSelected() { FCommands.DeleteSelected(); }
    void TransformSelected(const TVelaTransform& t) { FCommands.TransformSelected(t); }
    TVelaControl* GroupSelected(TVelaControlClass groupClass = nullptr) { return FCommands.GroupSelected(groupClass); }
    bool UngroupSelected() { return FCommands.UngroupSelected(); }
    bool OrderSelected(TVelaCommands::TOrderMove move) { return FCommands.OrderSelected(move); }

    // --- the window's side -------------------------------------------------------------------------
    void DoPaint(const TRect& updateRect) override { FView.PaintWindow(updateRect); }
    void DoResize() override;
    void DoScroll(bool horz) override;
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoMouseMove(TShiftState shift, int x, int y) override;
    void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheel(TShiftState shift, int delta, int x, int y) override;
    void DoKeyDown(int& key, TShiftState shift) override;
    void DoKeyUp(int& key, TShiftState shift) override;
    void DoClick() override;
    bool DoHintQuery(int x, int y, std::string& text) override;
    bool DoDragOver(const TDragData& data, int x, int y, TDragEvent event) override
    {
        return FDragDrop.DragOver(data, x, y, event);
    }
    bool DoDragDrop(const TDragData& data, int x, int y) override { return FDragDrop.DragDrop(data, x, y); }

private:
    // Made first and freed last: every control made or freed asks it.
    std::unique_ptr<TVelaPanelHistory> FHistory;
    std::unique_ptr<TNotifyLink> FNotifyLink;
    TRect FClientRect;
    // The parts. Every control that is made or freed reports to all of them, so the document,
    // which makes its roots as it is built and frees them as it goes, comes last: built after the
    // others and destroyed before them.
    TVelaView FView{*this};
    TVelaSelection FSelection{*this};
    TVelaInteraction FInteraction{*this};
    TVelaPointEditing FPointEditing{*this};
    TVelaPanelDragDrop FDragDrop{*this};
    TVelaCommands FCommands{*this};
    TVelaPanelFiler FFiler{*this};
    TVelaDocument FDocument{*this};
};

// The panel's loading level for a scope: BeginLoading as it is made, EndLoading at End or when
// the scope ends. The end of the outermost level applies the deferred values; what they raise
// comes out of End on the normal way out, and when another error leaves the scope, that one
// stands.
class TVelaLoadingLevel {
public:
    explicit TVelaLoadingLevel(TVelaPanel* panel) : FPanel(panel)
    {
        if (FPanel)
            FPanel->BeginLoading();
    }
    ~TVelaLoadingLevel() noexcept(false)
    {
        if (FPanel)
            CloseAtScopeEnd([this] { End(); });
    }
    void End()
    {
        if (TVelaPanel* panel = std::exchange(FPanel, nullptr))
            panel->EndLoading();
    }
    TVelaLoadingLevel(const TVelaLoadingLevel&) = delete;
    TVelaLoadingLevel& operator=(const TVelaLoadingLevel&) = delete;

private:
    TVelaPanel* FPanel;
};

inline bool TVelaControl::ChangesGoUnheard() const
{
    return FOwner && FOwner->Document().IsLoadingUnheard() && !FNotifyLink && !FLinkedPoints;
}
