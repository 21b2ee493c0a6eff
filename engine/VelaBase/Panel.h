// TVelaPanel: the component that owns one document: its roots, the active scheme and layer, the
// identifiers and names of its controls, the loading state, loading and saving, and the
// notifications it relays to the application.
#pragma once

#include "VelaBase/Control.h"
#include "VelaBase/PaintList.h"
#include "VelaHistory/HistoryLink.h"
#include "VelaProps/PropRefList.h"
#include "VelaUtils/Filer.h"
#include "VelaUtils/IdPool.h"
#include "platform/Graphics.h"
#include "platform/WinControl.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TVelaSchemes;
class TVelaLayers;
class TVelaLayer;
class TVelaCustomScheme;
class TVelaScheme;
class TVelaGrid;
class TAlphaBuffer;

using TVelaNotifyEvent = std::function<void(TVelaPanel* sender, TVelaControl* control, TVelaNotify notify)>;
using TVelaPanelPropEvent = std::function<void(TVelaControl* sender, TCustomProp* prop)>;
using TVelaControlCreateEvent = std::function<void(TVelaPanel* sender, TVelaControl* control, TRect& controlDocRect)>;
using TVelaPaintEvent = std::function<void(TVelaPanel* sender, TCanvas* canvas, TVelaCustomScheme* scheme, bool, bool)>;
using TVelaPanelProgressEvent = std::function<void(TVelaPanel* sender, int progress, TVelaFilerProcess process)>;

enum TVelaToolMode {
    tmSelect, tmSelecting, tmZoom, tmZooming, tmMoveReady, tmMoving, tmResizeReady, tmResizing, tmCreating,
    tmPointEdit, tmPointSelecting, tmPointMoving, tmSegmentMoving, tmCurveContinue, tmPan, tmPanning
};

using TVelaNeedHintEvent = std::function<void(TVelaPanel* sender, bool& isNeedHint)>;
using TVelaShowHintEvent = std::function<void(TVelaPanel* sender, TVelaControl* hintControl, THintInfo& hintInfo, bool& isShowHint)>;
using TVelaUpdateCursorEvent = std::function<void(TVelaPanel* sender, int& cursor)>;

class TVelaPanel : public TScrollingWinControl {
public:
    explicit TVelaPanel(const std::string& name = "VelaPanel1");
    virtual ~TVelaPanel();
    TVelaPanel(const TVelaPanel&) = delete;
    TVelaPanel& operator=(const TVelaPanel&) = delete;

    // The component's name; other documents see this one under it.
    std::string ComponentName;

    // --- document roots and active objects ---------------------------------------------------
    TVelaSchemes* Schemes() const { return FSchemes; }
    TVelaLayers* Layers() const { return FLayers; }
    TVelaGrid* Grid() const { return FGrid; }
    TVelaCustomScheme* ActiveScheme() const { return FActiveScheme; }
    void SetActiveScheme(TVelaCustomScheme* scheme);
    TVelaLayer* ActiveLayer() const { return FActiveLayer; }
    void SetActiveLayer(TVelaLayer* layer);
    void ClearDocument();
    void NewDocument();
    const std::vector<TVelaControl*>& RootList() const { return FRootList; }

    int32_t DocWidth() const { return FDocWidth; }
    void SetDocWidth(int32_t v);
    int32_t DocHeight() const { return FDocHeight; }
    void SetDocHeight(int32_t v);
    int32_t ConnectorsMinGap() const { return FConnectorsMinGap; }
    virtual void SetConnectorsMinGap(int32_t v);

    // --- creating, naming, finding ---------------------------------------------------------------
    template <class T>
    T* CreateControl(int32_t left, int32_t top, int32_t width, int32_t height, TVelaCustomScheme* scheme = nullptr,
                     TVelaLayer* layer = nullptr, bool snapToGrid = false)
    {
        return static_cast<T*>(
            CreateControl(&TVelaControl::CreateInstance<T>, left, top, width, height, scheme, layer, snapToGrid));
    }
    virtual TVelaControl* CreateControl(TVelaControlClass controlClass, int32_t left, int32_t top, int32_t width,
                                        int32_t height, TVelaCustomScheme* scheme, TVelaLayer* layer, bool snapToGrid);
    void GenerateID(TVelaControl* control);
    // The owner's side of an ID change: whether the control should report it.
    bool IdChanged(TVelaControl* control, uint32_t oldId);
    std::string MakeControlName(TVelaControl* control, TVelaControl* parent, bool withNumber);
    TVelaControl* FindControl(const std::string& name, TVelaControl* parent = nullptr) const;
    TVelaControl* FindControlByID(uint32_t id, TVelaControl* parent = nullptr) const;
    bool IsOutsideDocument(TVelaControl* control) const;
    const TIdPool& IdPool() const { return FIdPool; }
    TIdPool& IdPool() { return FIdPool; }

    bool AutoNames = true;
    bool AutoNameNumbs = false;
    bool SchemeBkStretch = false;
    bool ShowDocFrame = true;
    bool SelectAsFilled = false;
    bool SelectPartialOverlapped = false;
    bool SaveAsBinary = false;

    // --- loading state ------------------------------------------------------------------------
    virtual void BeginLoading();
    virtual void EndLoading();
    bool IsLoading() const { return FLoadingCount > 0; }
    // Counts every change that can move what lies under a point: a property changed, a control
    // notified, the scale changed. Hit tests keep what they worked out while it stays the same.
    uint64_t GeometryStamp() const { return FGeometryStamp; }
    TPropRefList& RefList() { return FRefList; }
    bool Modified = false;

    // --- loading, saving ------------------------------------------------------------------------
    std::unique_ptr<TVelaFiler> CreateFiler(TStream* stream, int process, bool binary);
    bool LoadFromFile(const std::string& fileName);
    virtual bool LoadFromFiler(TVelaFiler& filer, int mode);
    // firstLine may be a view into the filer's buffer.
    virtual TVelaControl* LoadControl(TVelaFiler& filer, TVelaControl* parent, std::string_view firstLine,
                                      bool keepOrphan);
    // A copy of source with its subtree, made through the document format: the copy and its
    // descendants get new IDs and keep their names. It lands in parent (by default source's
    // scheme, or the active scheme for a control on none) on layer (by default the active
    // layer), and is not selected. nullptr when the format cannot carry it (its class is not
    // registered, or it may not live in parent); a duplicate that fails leaves nothing behind.
    TVelaControl* DuplicateControl(TVelaControl* source, TVelaControl* parent = nullptr, TVelaLayer* layer = nullptr);
    bool SaveToFiler(TVelaFiler& filer, bool selectionOnly, TVelaControl* control = nullptr, bool childrenOnly = false);
    void SaveToFile(const std::string& fileName);
    void Assign(TVelaPanel& source);
    int LoadMode() const { return FLoadMode; }
    // How deep controls may nest below a document root (a scheme is level 1); a load that would
    // go deeper is refused with a clear error. Freeing, writing and painting recurse along the
    // same path, so this also bounds their stack.
    static constexpr int kMaxNesting = 256;

    // --- clipboard ---------------------------------------------------------------------------
    // Whether the clipboard holds controls, or (unless ownFormatOnly) a picture or text.
    virtual bool CanPaste(bool ownFormatOnly);
    // Pastes controls into the active scheme (they become the selection), or a picture or a
    // text as a new control centred in the window.
    virtual void Paste(bool ownFormatOnly);
    // Puts the selected controls on the clipboard; false when nothing is selected.
    bool CopyToClipboard();

    // --- selection ---------------------------------------------------------------------------
    const std::vector<TVelaControl*>& Selection() const { return FSelection; }
    bool IsSelected(const TVelaControl* control) const;
    void Select(TVelaControl* control);
    void Unselect(TVelaControl* control);
    void UnselectAll();

    // --- notifications ----------------------------------------------------------------------
    virtual void DoNotify(TVelaControl* control, TVelaNotify kind);
    virtual void DoPropBeforeChanged(TVelaControl* control, TCustomProp* prop);
    virtual void DoPropChanged(TVelaControl* control, TCustomProp* prop);
    TNotifyLink* ObtainNotifyLink();

    TVelaNotifyEvent OnNotify;
    TVelaPanelPropEvent OnPropBeforeChanged;
    TVelaPanelPropEvent OnPropChanged;
    TVelaControlCreateEvent OnControlCreate;
    TVelaPaintEvent OnPaintScheme;
    TVelaPanelProgressEvent OnProgress;

    // --- history -------------------------------------------------------------------------------
    THistory* History() const { return FHistory; }
    void SetHistory(THistory* history);

    // --- view ------------------------------------------------------------------------------------
    int32_t Scale() const { return FScale; }
    void SetScale(int32_t v);
    bool AutoZoom() const { return FAutoZoom; }
    void SetAutoZoom(bool v);
    void ZoomTo(int32_t newScale, const TRect* r = nullptr);
    void FitClientToDocument();
    void UpdateScrollBars();
    void UpdateOrigin();
    int32_t HorzExtraSpace() const { return FHorzExtraSpace; }
    void SetHorzExtraSpace(int32_t v);
    int32_t VertExtraSpace() const { return FVertExtraSpace; }
    void SetVertExtraSpace(int32_t v);
    TRect VisibleDocRect() const { return FVisibleDocRect; }
    // Paints the document (or control) into canvas over paintRect, with document point
    // (origin) at paintRect's top-left, at scale.
    void PaintTo(TCanvas* canvas, const TRect& paintRect, TPoint origin, int32_t scale, TVelaControl* control,
                 bool clip, bool childrenOnly, bool selectedOnly, bool forExport, bool deviceFlag1 = false,
                 bool deviceFlag2 = false);
    // The active scheme as the window would show it at scale, into bitmap (document at 0, 0).
    void PaintToBitmap(TBitmap& bitmap, int32_t scale);
    virtual void PaintDocument(TCanvas* canvas, TVelaControl* control, bool childrenOnly, bool selectedOnly);
    virtual void PaintEditPoints(TCanvas* canvas);
    virtual void PaintLinkTarget(TCanvas* canvas);
    virtual void PaintSelectionMarks(TCanvas* canvas);
    virtual std::unique_ptr<TRegion> SelectionMarksRegion();
    virtual void PaintRubberBand(TCanvas* canvas);
    virtual void PaintPlaceholder(TCanvas* canvas, TVelaControl* control);
    bool NeedDocFrame() const;
    void InvalidateDocRect(const TRect& r);
    // The union of the selected controls' rectangles (document units), empty without selection.
    TRect SelectionRect() const;
    TColor Color = clWindow;
    TColor DocFrameColor = clBlack;
    TColor DocShadowColor = clGray;
    TBrush DocSpaceBrush{clBtnFace, bsBDiagonal};
    bool DocSpaceFill = false;
    bool DocClipping = false;
    bool HideSelection = false;
    bool EditingEnabled = false;
    bool ShowEditPointGuide = true;
    // The connector link point under the mouse: its control, point index (-1: none) and point.
    struct {
        TVelaControl* Control = nullptr;
        int Index = -1;
        TPoint Point;
    } LinkTarget;
    TVelaControl* EditPointControl = nullptr;

    // --- interaction -----------------------------------------------------------------------------
    TVelaToolMode ToolMode() const { return FToolMode; }
    void SetToolMode(TVelaToolMode m);
    // The mode gestures return to: tmSelect, or tmPointEdit while editing points.
    TVelaToolMode BaseToolMode() const { return FBaseToolMode; }
    // The class a press in tmSelect creates (nullptr: none). The hosting editor sets it; its
    // creation cursor and whether it is a connector are read once, from an instance without owner.
    TVelaControlClass CreatingControlClass() const { return FCreatingClass; }
    void SetCreatingControlClass(TVelaControlClass controlClass);
    virtual void SetMouseControl(TVelaControl* control, TVelaControl* subControl);
    virtual void DoMouseControlChange();
    virtual TVelaControl* ControlAt(int x, int y);
    virtual void DoNeedHint(bool& isNeedHint);
    virtual void DoShowHint(TVelaControl* hintControl, THintInfo& hintInfo, bool& isShowHint);
    virtual void UpdateCursor();
    // The selection handle at client (x, y): 0 none, 1 top-left, 2 top, 3 top-right, 4 left,
    // 5 right, 6 bottom-left, 7 bottom, 8 bottom-right.
    virtual int ResizeHandleAt(int x, int y);
    void UpdateHover();
    TVelaControl* HintControl() const { return FHintControl; }
    TPoint LastMouse() const { return FLastMouse; }
    // The rubber band in document units; a change repaints the old and the new band.
    const TRect& RubberBand() const { return FRubberBand; }
    void SetRubberBand(const TRect& r);
    // Panning with a frozen picture: the view is painted once into a bitmap when panning begins
    // and only that bitmap moves. A change takes effect only while not panning.
    bool FrostPan() const { return FFrostPan; }
    void SetFrostPan(bool v);
    bool FrostPanFullDoc = false;
    const TBitmap* PanSnapshot() const { return FPanSnapshot.get(); }
    // Draws the pan snapshot over paintRect during panning; false (nothing drawn) otherwise.
    bool PaintPanSnapshot(TCanvas* canvas, const TRect& paintRect);
    std::function<void(TVelaPanel*)> OnMouseControlChange;
    TVelaNeedHintEvent OnNeedHint;
    TVelaShowHintEvent OnShowHint;
    TVelaUpdateCursorEvent OnUpdateCursor;
    std::function<void(TVelaPanel*)> OnToolMode;

    // The commands the gestures drive. Moving shifts the selected controls that sit on a scheme;
    // resizing scales them into the rectangle the dragged handle spans (Ctrl keeps proportions).
    // Selection updates and history groups around them come with the selection and history.
    virtual void MoveSelected(int32_t dx, int32_t dy);
    virtual void ResizeSelected(int32_t dx, int32_t dy, bool keepProportions, bool snap, int handle,
                                bool snapAllSides, bool preferLarger);
    // Frees the selected controls, the last selected first.
    void DeleteSelected();
    // Point editing: drags point index of control from document point (x, y) (tmPointMoving).
    virtual bool StartPointDrag(TVelaControl* control, int index, int32_t x, int32_t y);
    // The steps of point editing that belong to the point selection; the base does nothing.
    virtual void PointEditPress(TShiftState shift, TPoint p) { (void)shift, (void)p; }
    virtual void ContinueFigure(TPoint p) { (void)p; }
    virtual bool CanContinueAtMouse() { return false; }
    virtual void UpdateMarkers() {}
    // The dragged point of point editing, -1 for none; its selection flags (one per point).
    int DraggedPoint = -1;
    TSelectedArray PointSelection;

    // The window's side.
    void DoPaint(const TRect& updateRect) override;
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
    // Document to client pixels and back, at the scale and the view origin.
    TPoint DocToClient(TPoint p) const;
    TPoint ClientToDoc(TPoint p) const;
    TRect DocToClientRect(const TRect& r) const;
    TRect ClientToDocRect(const TRect& r) const;
    int32_t OriginX = 0;
    int32_t OriginY = 0;
    // The paint in progress: its canvas, the area being painted (client pixels), its size and
    // whether it is for export. Nested paints save and restore it through the paint list.
    TCanvas* PaintCanvas = nullptr;
    TRect CurrentPaintRect;
    int32_t PaintWidth = 0;
    int32_t PaintHeight = 0;
    bool ForExport = false;
    uint8_t DeviceFlag1 = 0;
    uint8_t DeviceFlag2 = 0;
    TVelaPaintContext GetPaintContext() const;
    void SetPaintContext(const TVelaPaintContext& c);
    TVelaPaintList& PaintList() { return FPaintList; }
    bool InPaint = false;
    // The client area: the window's, or the size given for painting without one.
    TRect ClientRect() const { return HandleAllocated() ? TScrollingWinControl::ClientRect() : FClientRect; }
    void SetClientRect(const TRect& r) { FClientRect = r; }
    bool HasWindow() const { return HandleAllocated(); }
    TAlphaBuffer* AlphaBuffer() const { return FAlphaBuffer; }
    void SetAlphaBuffer(TAlphaBuffer* buffer) { FAlphaBuffer = buffer; }
    // Invalidates the control's area; true when the control lies on the scheme that is shown.
    virtual bool InvalidateControl(TVelaControl* control);
    // The control of the active scheme under the mouse, and its child under the mouse (or itself).
    TVelaControl* MouseControl = nullptr;
    TVelaControl* MouseSubControl = nullptr;
    // Forgets a control that is being freed wherever the interaction still points at it.
    void ForgetInteractionControl(TVelaControl* control);

protected:
    // The root list is kept by the controls themselves as they are detached and attached.
    friend class TVelaControl;
    void AddToRootList(TVelaControl* control);
    void RemoveFromRootList(TVelaControl* control);
    // The ID index follows the controls: an ID given or changed, a control that leaves.
    void IndexControlId(TVelaControl* control);
    void UnindexControlId(TVelaControl* control);
    // A control asked to be repainted while the document loads: the whole view is, at the end.
    void NoteRedrawWhileLoading() { FRedrawAfterLoading = true; }
    // While a document loads and no event or link of the panel listens, the values controls read
    // need no announcement: each only marks the document changed, moves the geometry stamp and
    // asks for the one repaint at the end. Who listens is seen as the outermost load begins (a
    // listener set while a load runs hears the next one).
    bool IsLoadingUnheard() const { return FUnheardLoad && IsLoadingOrResolving(); }
    // Loading, or applying the deferred values at the end of the outermost load.
    bool IsLoadingOrResolving() const { return FLoadingCount > 0 || FResolvingLoad; }
    void NoteUnheardChange()
    {
        ++FGeometryStamp;
        Modified = true;
        FRedrawAfterLoading = true;
    }
    // What a notification changes in the panel itself, whether anyone hears it or not.
    void NoteNotification(TVelaNotify kind)
    {
        if (kind != nkSelectionChanged && kind != nkPointSelectionChanged)
            ++FGeometryStamp;
        switch (kind) {
        case nkChildrenChanged:
        case nkLayerListChanged:
        case nkSchemeListChanged:
        case nkControlCreated:
        case nkControlDestroying:
            Modified = true;
            break;
        default:
            break;
        }
    }
    void DoProgress(int progress, TVelaFilerProcess process);

private:
    void ReadDocumentBody(TVelaFiler& filer, TVelaControl* parent);
    void BuildIdIndex() const;
    // Pre-order search of the document for id (the lookup of record when the index cannot say).
    TVelaControl* SearchControlByID(uint32_t id, TVelaControl* parent) const;
    void CentreInWindow(TVelaControl* control);

    TVelaSchemes* FSchemes = nullptr;
    TVelaLayers* FLayers = nullptr;
    TVelaGrid* FGrid = nullptr;
    TVelaCustomScheme* FActiveScheme = nullptr;
    TVelaLayer* FActiveLayer = nullptr;
    std::vector<TVelaControl*> FRootList;
    TIdPool FIdPool;
    TPropRefList FRefList;
    int FLoadingCount = 0;
    uint64_t FGeometryStamp = 0;
    int FLoadMode = 0;
    int FFilerProcess = 0;
    THistory* FHistory = nullptr;
    std::vector<TVelaControl*> FSelection;
    // Membership of the selection and of the root list, so that documents with very many
    // controls don't pay a list search per control.
    std::unordered_set<const TVelaControl*> FSelectedSet;
    std::unordered_set<const TVelaControl*> FRootSet;
    TVelaControl* FIdGuard = nullptr;
    // ID to control, built by the first lookup by ID and kept in step from then on; dropped with
    // the document. IDs that two controls share (possible only for read-only ID properties) are
    // left out and searched for.
    mutable std::unique_ptr<std::unordered_map<uint32_t, TVelaControl*>> FIdIndex;
    mutable std::unordered_set<uint32_t> FSharedIds;
    bool FRedrawAfterLoading = false;
    bool FResolvingLoad = false;
    bool FUnheardLoad = false;  // nothing listened as the outermost load began
    std::unique_ptr<TNotifyLink> FNotifyLink;
    int32_t FDocWidth = 320000;
    int32_t FDocHeight = 240000;
    int32_t FConnectorsMinGap = 8000;
    int32_t FScale = 100;
    TRect FClientRect;
    bool FAutoZoom = false;
    int32_t FHorzExtraSpace = 0;
    int32_t FVertExtraSpace = 0;
    TRect FVisibleDocRect;
    std::unique_ptr<TBitmap> FOffscreen;
    int FOffscreenMaxW = 0;
    int FOffscreenMaxH = 0;
    TRect FUpdateRect;
    int32_t FSavedOriginX = 0;
    int32_t FSavedOriginY = 0;
    int32_t FSavedScale = 100;
    bool FDestroying = false;
    // Interaction state (see the interaction files).
    void UpdateLinkTarget();
    void UpdateHint();
    void DragStep(TPoint p, TShiftState shift);
    void ResizeStep(TPoint p, TShiftState shift);
    void PanStep(int x, int y, TShiftState shift);
    void LeaveToolMode(TVelaToolMode mode);
    void EnterToolMode(TVelaToolMode mode, TPoint p);
    bool CtrlHeld() const { return (FShift & ssCtrl) != 0; }
    TVelaToolMode FToolMode = tmSelect;
    TVelaToolMode FBaseToolMode = tmSelect;
    TVelaControlClass FCreatingClass = nullptr;
    int FCreatingCursor = 0;
    bool FCreatingConnector = false;
    TVelaControl* FHintControl = nullptr;
    TPoint FLastMouse;
    TShiftState FLastShift = 0;  // of the last key event
    TShiftState FShift = 0;      // of the last mouse or key event
    TRect FRubberBand;
    TPoint FDragOrigin;   // document units
    TPoint FAnchor;       // document units
    TPoint FMoveAcc;      // document units
    TPoint FZoomPress;    // client pixels
    bool FZoomIn = true;
    int FResizeHandle = 0;
    TRect FResizeRect;
    TPoint FResizeOrigin;
    std::vector<std::pair<TVelaControl*, TRect>> FResizeStart;
    bool FOverMarker = false;
    int FHoverPoint = -1;  // the edit point under the mouse
    bool FCtrlInPointEdit = false;
    bool FSegmentHit = false;
    bool FSegmentBezier = false;
    TPoint FSegmentPos;
    TPoint FSegmentPos0;
    int32_t FSegmentStart = -1;
    int32_t FSegmentEnd = -1;
    double FSegmentT = 0;
    bool FCreating = false;  // a press created the control being sized
    int32_t FPanStartH = 0;
    int32_t FPanStartV = 0;
    TPoint FPanPress;
    bool FFrostPan = false;
    std::unique_ptr<TBitmap> FPanSnapshot;
    std::unique_ptr<TAlphaBuffer> FOwnAlphaBuffer;
    TAlphaBuffer* FAlphaBuffer = nullptr;
    TVelaPaintList FPaintList{this};
};
