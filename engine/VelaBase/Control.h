// TVelaControl: the base class of every document object. A control is a node of a tree owned by
// one panel; all its state lives in named properties; it reports every change through one
// notification channel and writes and reads itself as an object block.
#pragma once

#include "VelaPath/PathEdit.h"
#include "VelaPath/PathInfo.h"
#include "VelaPath/PointArrays.h"
#include "VelaPath/Rotation.h"
#include "VelaProps/PropList.h"
#include "VelaProps/ValueProps.h"
#include "VelaUtils/BlockPool.h"
#include "VelaUtils/FlagScope.h"
#include "VelaUtils/NotifyLink.h"
#include "platform/Cursors.h"
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

class TVelaPanel;
class TVelaLayer;
class TVelaCustomScheme;
class TVelaFiler;
class TCanvas;
class TAlphaBuffer;
class TLayerProp;
class TSchemeRefProp;
class TLinkPointProp;
class TPaintIndex;

enum TVelaControlState : uint8_t {
    csCreating = 1 << 0,
    csDestroying = 1 << 1,
    csReparenting = 1 << 2,
    csDetaching = 1 << 3,
    csResizeSnapshot = 1 << 4,
    csUnlocking = 1 << 5,
    csLoading = 1 << 6,
};

// When a control paints through the owner's alpha buffer, which blends it with its transparency.
enum TVelaAlphaMode : uint8_t {
    amWhenTranslucent,  // when its effective transparency is above 0, except in a paint for export
    amAlways,           // on every paint, whatever the transparency
};

struct TVelaCreationInfo {
    bool IsPointEnd = false;
    int32_t PointIndex = 0;
    bool PointFree = false;
    int32_t AskIndex = 0;
};

struct TVelaEditPointGuide {
    int32_t Count = 0;
    TPoint Pos;
    TPointArray Points;
    TPointTypeArray Types;
    TSelectedArray Selected;
};

struct THintInfo {
    std::string HintStr;
};

class TVelaControl;

// Frees a control through its own protocol; controls are never deleted directly.
struct TVelaControlDeleter {
    void operator()(TVelaControl* c) const;
};
template <class T>
using TControlPtr = std::unique_ptr<T, TVelaControlDeleter>;

// A class reference: creates a control of one class through its virtual constructor. The caller
// owns the new control until a parent keeps it (the one given here, or one it is attached to
// later); then the caller releases the pointer.
using TVelaControlClass = TControlPtr<TVelaControl> (*)(TVelaPanel* owner, TVelaControl* parent, TVelaLayer* layer);

class TVelaControl : public TPropListSink {
public:
    // The virtual constructor: creates a control of class T, runs its creation protocol, and
    // frees it again when that raises.
    template <class T>
    static T* Create(TVelaPanel* owner, TVelaControl* parent, TVelaLayer* layer)
    {
        static_assert(alignof(T) <= 8, "the block pool hands out 8-byte aligned blocks");
        T* c = new T(owner);
        c->InitControl(parent, layer, TPropTable::ForClass<T>());
        return c;
    }
    // Controls come from the block pool (see BlockPool.h), like their properties.
    static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { BlockPool::Free(p, size); }
    // The class reference of class T.
    template <class T>
    static TControlPtr<TVelaControl> CreateInstance(TVelaPanel* owner, TVelaControl* parent, TVelaLayer* layer)
    {
        return TControlPtr<TVelaControl>(Create<T>(owner, parent, layer));
    }
    // Frees the control and its subtree: it leaves its parent and releases its ID.
    void Free();

    virtual const char* ClassName() const { return "TVelaControl"; }

    // --- tree ------------------------------------------------------------------------------
    TVelaPanel* Owner() const { return FOwner; }
    TVelaControl* Parent() const { return FParent; }
    // Whether a change of this control's properties now goes unannounced: the owner loads a
    // document with no event or link listening, and neither a link nor linked points follow this
    // control (defined in Panel.h).
    inline bool ChangesGoUnheard() const;
    void SetParent(TVelaControl* parent);
    TVelaLayer* Layer() const { return FLayer; }
    void SetLayer(TVelaLayer* layer);
    void MoveToPanel(TVelaPanel* panel);
    int ChildCount() const { return int(FChildren.size()); }
    TVelaControl* Children(int index) const { return FChildren.at(size_t(index)); }
    int ChildIndex(const TVelaControl* child) const;
    void RemoveChild(TVelaControl* child);
    virtual int AttachChild(TVelaControl* child);
    virtual void DropChild(int index);
    virtual void DetachChild(TVelaControl* child);
    virtual void DropAllChildren();
    virtual void MoveChild(int curIndex, int newIndex);
    virtual TVelaControl* ChildAt(int x, int y);
    TVelaCustomScheme* ParentScheme() const;
    TVelaControl* FindByID(uint32_t id);
    // The topmost ancestor, or the control itself.
    TVelaControl* Root();

    // --- state -----------------------------------------------------------------------------
    uint8_t State() const { return FState; }
    bool HasState(TVelaControlState s) const { return (FState & s) != 0; }
    TPropList& Props() { return FProps; }
    const TPropList& Props() const { return FProps; }

    uint32_t ID() const { return IDProp()->Value(); }
    void SetID(uint32_t v) { IDProp()->SetValue(v); }
    int32_t Tag() const { return TagProp()->Value(); }
    void SetTag(int32_t v) { TagProp()->SetValue(v); }
    std::string Name() const { return NameProp()->GetValue(); }
    void SetName(const std::string& v) { NameProp()->SetValue(v); }
    int32_t Left() const { return LeftProp()->Value(); }
    void SetLeft(int32_t v) { LeftProp()->SetValue(v); }
    int32_t Top() const { return TopProp()->Value(); }
    void SetTop(int32_t v) { TopProp()->SetValue(v); }
    int32_t Width() const { return WidthProp()->Value(); }
    void SetWidth(int32_t v) { WidthProp()->SetValue(v); }
    int32_t Height() const { return HeightProp()->Value(); }
    void SetHeight(int32_t v) { HeightProp()->SetValue(v); }
    bool Visible() const { return VisibleProp()->Value(); }
    void SetVisible(bool v) { VisibleProp()->SetValue(v); }
    std::string Hint() const { return HintProp()->Text(); }
    void SetHint(const std::string& v) { HintProp()->SetText(v); }
    bool ShowHint() const { return ShowHintProp()->Value(); }
    void SetShowHint(bool v) { ShowHintProp()->SetValue(v); }
    TVelaCustomScheme* Reference() const;
    void SetReference(TVelaCustomScheme* s);
    bool Selectable() const { return SelectableProp()->Value(); }
    void SetSelectable(bool v) { SelectableProp()->SetValue(v); }
    int32_t Transparency() const { return TransparencyProp()->Value(); }
    void SetTransparency(int32_t v) { TransparencyProp()->SetValue(v); }
    bool Selected() const;
    void SetSelected(bool v);

    // The default properties, for the classes that restyle them: the first the list takes, in
    // this order (see MakeProps).
    TLongWordProp* IDProp() const { return static_cast<TLongWordProp*>(FProps.Added(0)); }
    TIntProp* TagProp() const { return static_cast<TIntProp*>(FProps.Added(1)); }
    TStrProp* NameProp() const { return static_cast<TStrProp*>(FProps.Added(2)); }
    TIntProp* LeftProp() const { return static_cast<TIntProp*>(FProps.Added(3)); }
    TIntProp* TopProp() const { return static_cast<TIntProp*>(FProps.Added(4)); }
    TIntProp* WidthProp() const { return static_cast<TIntProp*>(FProps.Added(5)); }
    TIntProp* HeightProp() const { return static_cast<TIntProp*>(FProps.Added(6)); }
    TBoolProp* VisibleProp() const { return static_cast<TBoolProp*>(FProps.Added(7)); }
    TStrListProp* HintProp() const { return static_cast<TStrListProp*>(FProps.Added(8)); }
    TBoolProp* ShowHintProp() const { return static_cast<TBoolProp*>(FProps.Added(9)); }
    TLayerProp* LayerProp() const;
    TSchemeRefProp* ReferenceProp() const;
    TUserDataProp* UserDataProp() const { return static_cast<TUserDataProp*>(FProps.Added(12)); }
    TIntProp* TransparencyProp() const { return static_cast<TIntProp*>(FProps.Added(13)); }
    TBoolProp* SelectableProp() const { return static_cast<TBoolProp*>(FProps.Added(14)); }

    // --- geometry --------------------------------------------------------------------------
    TRect DocRect() const;
    TRect PaintRect() const;
    // The scale the owner shows the document at, in percent (100 without an owner).
    int32_t ViewScale() const;
    TPoint LocalToClient(TPoint p) const;
    TPoint ClientToLocal(TPoint p) const;
    virtual void PlaceAt(const TRect& docRect);

    // --- virtual interface -----------------------------------------------------------------
    virtual void ApplyTransform(const TVelaTransform& t);
    virtual void BeginSelUpdate() { FBoundsBefore = DocRect(); }
    virtual void EndSelUpdate() {}
    virtual void FlipSnapshot(bool horz, bool vert);
    virtual void UpdateRoute() {}
    virtual void GetCreationInfo(TVelaCreationInfo& info);
    // A curve with the control's outline and shared properties, with the same owner, parent and
    // layer; nullptr for a control that cannot be converted.
    virtual TControlPtr<TVelaControl> MakeCurveCopy() { return nullptr; }
    virtual void BuildPointGuide(TPoint pt, TVelaEditPointGuide& guide);
    virtual bool DragPoint(int index, TPoint delta, const TSelectedArray* selected, bool smooth, bool symmetric);
    virtual bool DragSegment(int index, int nextIndex, double t, TPoint delta);
    virtual void SendNotify(TVelaNotify kind);
    virtual void FillHint(THintInfo& hintInfo, bool& isShowHint);
    virtual void PaintSelf(TCanvas* canvas, TRect& paintRect);
    virtual void PaintTree(TCanvas* canvas, int32_t paintX, int32_t paintY);
    virtual void BeginResizeSnapshot(TPoint origin);
    virtual void EndResizeSnapshot();
    TVelaControl* PropOwner() override { return this; }
    void PropChanging(TPropList* sender, TCustomProp* prop) override;
    void PropUpdated(TPropList* sender, TCustomProp* prop) override;
    void QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored) override;
    void QueryPropReadOnly(TPropList* sender, TCustomProp* prop, bool& isReadOnly) override;
    // Whether the class's hooks only note changes of the properties marked poQuietLoad (ID, Tag,
    // Name, Left, Top, Width, Height, Hint, ShowHint, Selectable, Transparency) while nobody hears
    // them, so that a load may store those quietly (see TQuietLoad). A class whose hooks act on one
    // of them answers false.
    virtual bool LoadsQuietly() const { return true; }
    // Overridden by classes that choose the history action of a property change.
    bool OverridesHistoryAction() const override { return false; }
    THistoryLink* PropHistory() override;
    // Whether the history is undoing or redoing an action on this control: what it puts back
    // itself (bounds, points, the subtree of a group) is left alone meanwhile.
    bool IsRestoredByHistory() const;
    // Whether the history may record the control's points (a shape whose geometry another action
    // records answers false).
    virtual bool CanRecordPoints() const { return true; }
    // The property whose value holds the control's whole geometry, so that the history needs no
    // rectangle beside it (an arc's ArcAxes); nullptr for none.
    virtual TCustomProp* GeometryProp() const { return nullptr; }
    void QueryPropHistoryAction(TPropList* sender, TCustomProp* prop, THistoryActionClass& actionClass) override;
    bool TakeDeferredValue(TPropList* sender, TCustomProp* prop, const TVariant& value) override;
    virtual void GetAnchor(TPoint& pt);
    virtual void GetConnectorLinks(TLinkPointProp*& linkA, TLinkPointProp*& linkB);
    virtual void GetLinkPointPos(int index, TPoint& pt);
    virtual int LinkPointPosCount() { return 0; }
    virtual void ReadPoint(int index, TPoint& pt);
    virtual void WritePoint(int index, TPoint pt);
    virtual TPointType ReadPointType(int index);
    virtual void WritePointType(int index, TPointType type);
    virtual int PointTotal() { return 0; }
    virtual bool IsClosedPath() { return true; }
    virtual void SetClosedPath(bool) {}
    virtual const TPathInfo* PathFigures() { return nullptr; }
    virtual bool CheckName(bool nonEmpty, bool unique);
    virtual void GetPaintBounds(int32_t paintX, int32_t paintY, TRect& r);
    virtual TNotifyLink* ObtainNotifyLink();
    virtual void RotateLinkedPoints(const TVelaTransform& t);
    virtual void ScaleLinkedPoints(const TRect& oldRect, const TRect& newRect);
    virtual bool CanSelect();
    virtual bool CanUngroup() { return false; }
    // One of the roots the panel makes for itself and keeps (the layer container, the scheme
    // container and the grid): never on its list of parentless controls.
    virtual bool IsDocumentRoot() const { return false; }
    virtual bool IsConnectorClass() const { return false; }
    virtual bool LockUpdate();
    virtual bool UnlockUpdate();
    virtual bool LockGroupFit();
    virtual bool UnlockGroupFit();
    virtual void Redraw();
    virtual void BeginPointEditing() { ++FPointEditCount; }
    virtual void EndPointEditing() { if (FPointEditCount > 0) --FPointEditCount; }
    virtual int NodeOfPoint(int pointIndex);
    virtual int PointOfNode(int nodeIndex);
    virtual int InsertPointAt(int, TPoint) { return -1; }
    virtual int InsertCurveAt(int, TPoint, TPoint, TPoint) { return -1; }
    virtual void RemovePointAt(int) {}
    virtual int InsertPointAtNearest(TPoint) { return -1; }
    virtual void AssignPointsArrays(const TPointArray&, const TPointTypeArray&) {}
    virtual void CopyPointsArrays(TPointArray&, TPointTypeArray&) {}
    virtual bool ApplyPointsFunc(TPathEditFunc, const TSelectedArray&, const TPathEditParams&) { return false; }
    virtual TPathEditFuncs PointsFuncCaps(const TSelectedArray&) { return {}; }
    // Replaces curves by lines within 1 / curvature units of them; false when nothing changed.
    virtual bool FlattenToLines(float /*curvature*/) { return false; }
    virtual bool NearestPathPoint(TPoint, TPoint&) { return false; }
    // The segment of the outline nearest to pt: its start index, the index of its end node, the
    // curve parameter there and the nearest point. With allowOutside the end may be a position just
    // before the start or after the end of an open figure (where a point would extend it); with
    // check the answer is true only when pt lies within the hit tolerance of the outline. False
    // when the control has no outline.
    virtual bool NearestPathSegment(TPoint, int32_t& /*segStart*/, int32_t& /*segEnd*/, bool /*check*/,
                                    bool /*allowOutside*/, double& /*t*/, TPoint& /*nearest*/)
    {
        return false;
    }
    virtual bool ContainsPoint(int x, int y);
    virtual int AddLinkedPoint(TPoint* p);
    virtual int IndexOfLinkedPoint(const TPoint* p) const;
    virtual void DeleteLinkedPoint(int index);
    virtual void TransformTree(const TVelaTransform& t);
    // A child's bounds or parent changed; groups re-fit themselves to their children here.
    virtual void ChildBoundsChanged(TVelaControl* child);
    // The control's object block, at the filer's nesting level.
    virtual void WriteToFiler(TVelaFiler& filer);
    // Reads the statements of the control's block up to its end (its header has been read).
    virtual void ReadFromFiler(TVelaFiler& filer);

    // How a load that nobody hears stays fast. Documents bring controls by the hundred thousand,
    // each with a handful of values, and most loads have no listener at all. So:
    // - the panel decides, as its outermost load begins, whether any event or link listens
    //   (TVelaDocument::IsLoadingUnheard); while none does, a control without links or linked points
    //   announces nothing (ChangesGoUnheard): its hooks and notifications only note the change
    //   for the panel, which repaints once when the load ends;
    // - inside a quiet load (this scope), the values of the properties marked poQuietLoad do not
    //   even pass the hooks: the setter protocol stores them (TCustomProp::Change), and when the
    //   scope ends the control settles at once what its hooks would have done for them: sizes
    //   below 1 become 1, a new ID enters the owner's books, a control no longer selectable leaves
    //   the selection, and the owner notes one change. The scope is quiet only for classes that
    //   LoadsQuietly and lists with no event or history. Scopes nest: the outermost settles (a
    //   control made by a load is one quiet load from its name to the end of its block);
    // - inside a quiet load, the Layer line of a block is taken as it is read when the layer it
    //   names is loaded already and fixes nothing (not read-only, moveable, resizable) and the
    //   control has none yet: layers come before the pages in a document, and the deferred
    //   application at the end of the load would give the same layer. The lines after it in the
    //   block are then dropped (of several Layer lines, the first stands).
    // Everything else takes the general way, and every way gives the same document.
    class TQuietLoad {
    public:
        explicit TQuietLoad(TVelaControl& control);
        ~TQuietLoad() noexcept(false);
        // Settles now (the scope's end does it otherwise; an error of settling then gives way
        // to an error leaving the scope).
        void End();
        TQuietLoad(const TQuietLoad&) = delete;
        TQuietLoad& operator=(const TQuietLoad&) = delete;

    private:
        TVelaControl& FControl;
        std::optional<TPropList::TQuietLoad> FList;
        bool FOpen = true;
        bool FLayerTaken = false;
        // What the hooks compare with: the values as the scope began.
        uint32_t FId = 0;
        int32_t FWidth = 0;
        int32_t FHeight = 0;
    };

    // Non-virtual helpers of the point interface.
    int AddPoint(TPoint pt) { return InsertPointAt(PointTotal(), pt); }
    int AddCurvePoints(TPoint pt, TPoint c1, TPoint c2) { return InsertCurveAt(PointTotal(), pt, c1, c2); }
    void EndFigure(bool closed);
    int NodeCount();
    void GetNode(int nodeIndex, TPoint& pt) { ReadPoint(PointOfNode(nodeIndex), pt); }
    void GetScaledPoints(int32_t x, int32_t y, TPointArray& points, int32_t scale);

    // Linked points: points of other controls that follow this control's geometry.
    int LinkedPointCount() const { return FLinkedPoints ? int(FLinkedPoints->Points.size()) : 0; }
    TPoint LinkedPoint(int index) const;
    void SetLinkedPoint(int index, TPoint p);
    void RemoveLinkedPoint(const TPoint* p);

    int UpdateCount() const { return FUpdateCount; }
    // The document rectangle (absolute) the resize snapshot was taken at, while csResizeSnapshot
    // is set.
    TRect SnapshotDocRect() const
    {
        return FSnapshot ? OffsetRect(FSnapshot->Rect, FSnapshot->Origin.X, FSnapshot->Origin.Y) : DocRect();
    }
    int PointEditCount() const { return FPointEditCount; }
    bool AnchorVisible = true;
    TVelaAlphaMode AlphaMode() const { return FAlphaMode; }
    void SetAlphaMode(TVelaAlphaMode m) { FAlphaMode = m; }

protected:
    explicit TVelaControl(TVelaPanel* owner);
    virtual ~TVelaControl();
    TVelaControl(const TVelaControl&) = delete;
    TVelaControl& operator=(const TVelaControl&) = delete;

    // table: the one of the control's class, which its properties follow.
    void InitControl(TVelaControl* parent, TVelaLayer* layer, TPropTable& table);
    void DoneControl();
    virtual void MakeProps();
    virtual void AfterCreate();
    virtual void BeforeFree();

    void SetStateFlag(TVelaControlState s, bool on) { FState = on ? (FState | s) : (FState & ~s); }
    // Sets a state flag for as long as a scope runs and gives it back the value it had.
    class TStateFlagScope {
    public:
        TStateFlagScope(TVelaControl& c, TVelaControlState s) : FControl(c), FState(s), FWasSet(c.HasState(s))
        {
            c.SetStateFlag(s, true);
        }
        ~TStateFlagScope() { FControl.SetStateFlag(FState, FWasSet); }
        TStateFlagScope(const TStateFlagScope&) = delete;
        TStateFlagScope& operator=(const TStateFlagScope&) = delete;

    private:
        TVelaControl& FControl;
        TVelaControlState FState;
        bool FWasSet;
    };
    // Moves every point by delta in place (the base drag operations use it).
    void OffsetPoint(int index, TPoint delta);
    // Keeps the linked points where they are while the scope runs, for a control that moves them
    // itself (a transform rotates them) before its bounds follow.
    TValueScope<int32_t> HoldLinkedPoints() { return TValueScope<int32_t>(FLinkedPointsLock, FLinkedPointsLock + 1); }

    bool FNoPaintSelf = false;
    bool FNoCulling = false;
    // The control keeps a paint index of its children (a scheme), which their redraws mark.
    bool FIndexesChildren = false;
    TVelaAlphaMode FAlphaMode = amWhenTranslucent;
    // The document rectangle before a change of the bounds: taken by LockUpdate and
    // BeginSelUpdate, and before a single change only when the history records or points are
    // linked to the control (its only readers).
    TRect FBoundsBefore;
    TAlphaBuffer* FAlphaBuffer = nullptr;

private:
    friend struct TVelaControlDeleter;
    friend class TVelaPanel;
    friend class TVelaDocument;
    // A layer being freed takes itself from the controls that still sit on it.
    friend class TVelaLayer;
    // A group moves, scales and re-bases its descendants' geometry and linked points.
    friend class TVelaGroup;
    // The paint index keeps its place for each child of a scheme in the child.
    friend class TPaintIndex;
    // The owner's books after the ID changed from oldId (announced when heard).
    void KeepIdBooks(uint32_t oldId, bool heard);
    void SettleQuietLoad(uint32_t idBefore, int32_t widthBefore, int32_t heightBefore);
    void RecordBoundsHistory();
    bool IsHistoryRecording() const;
    // The statements of the control's block up to its "end": properties and child objects.
    void ReadBody(TVelaFiler& filer);
    void ChangeOwner(TVelaPanel* panel);

    TVelaPanel* FOwner;
    TVelaControl* FParent = nullptr;
    TVelaLayer* FLayer = nullptr;
    int32_t FPaintIndexSlot = -1;  // this child's place in its scheme's paint index
    int32_t FGroupFitCount = 0;
    // The children in order. Most controls have none: the list is one pointer until the first
    // child comes.
    class TChildList {
    public:
        using TItems = std::vector<TVelaControl*>;
        size_t size() const { return FItems ? FItems->size() : 0; }
        bool empty() const { return !FItems || FItems->empty(); }
        TVelaControl* operator[](size_t i) const { return (*FItems)[i]; }
        TVelaControl* at(size_t i) const { return Items().at(i); }
        TItems::const_iterator begin() const { return Items().begin(); }
        TItems::const_iterator end() const { return Items().end(); }
        operator TItems() const { return Items(); }
        void push_back(TVelaControl* c)
        {
            if (!FItems)
                FItems = std::make_unique<TItems>();
            FItems->push_back(c);
        }
        void insert(size_t i, TVelaControl* c) { FItems->insert(FItems->begin() + std::ptrdiff_t(i), c); }
        void erase(size_t i) { FItems->erase(FItems->begin() + std::ptrdiff_t(i)); }
        void clear() { FItems.reset(); }

    private:
        const TItems& Items() const
        {
            static const TItems none;
            return FItems ? *FItems : none;
        }
        std::unique_ptr<TItems> FItems;
    };
    TChildList FChildren;
    TPropList FProps;
    uint32_t FOldID = 0;
    uint32_t FIndexedID = 0;  // the ID under which the owner's ID index holds the control
    int32_t FUpdateCount = 0;
    int32_t FPointEditCount = 0;
    std::unique_ptr<TNotifyLink> FNotifyLink;
    // Points of other controls that follow this control's geometry (nullptr for none), and the
    // rectangle they were last placed against.
    struct TLinkedPoints {
        std::vector<TPoint*> Points;
        TRect Rect;
    };
    std::unique_ptr<TLinkedPoints> FLinkedPoints;
    bool FLinkPointsPending = false;
    bool FLayerTakenQuietly = false;  // in the quiet load of the block being read (see TQuietLoad)
    bool FBoundsPending = false;
    uint8_t FState = 0;
    int32_t FLinkedPointsLock = 0;
    // What BeginResizeSnapshot took, until EndResizeSnapshot: the rectangle and the linked points,
    // relative to Origin.
    struct TResizeSnapshot {
        TRect Rect;
        TPoint Origin{};
        std::vector<TPoint> Points;
    };
    std::unique_ptr<TResizeSnapshot> FSnapshot;
};

// Pre-order walk of a subtree, root first.
struct TPassControlRec {
    TVelaControl* Current = nullptr;
    std::vector<int> Path;
};
TVelaControl* FirstControl(TVelaControl* root, TPassControlRec& pass);
TVelaControl* NextControl(TPassControlRec& pass, bool skipChildren = false);
void ClosePass(TPassControlRec& pass);

// Holds one of a control's locks for a scope: Lock as it begins, Unlock on every way out. An
// error of Unlock is raised unless another one is already on its way out.
template <bool (TVelaControl::*Lock)(), bool (TVelaControl::*Unlock)()>
class TControlLockScope {
public:
    explicit TControlLockScope(TVelaControl& control) : FControl(control)
    {
        (control.*Lock)();
    }
    ~TControlLockScope() noexcept(false)
    {
        CloseAtScopeEnd([this] { (FControl.*Unlock)(); });
    }
    TControlLockScope(const TControlLockScope&) = delete;
    TControlLockScope& operator=(const TControlLockScope&) = delete;

private:
    TVelaControl& FControl;
};

// The update lock, so that the changes inside the scope repaint once and announce the bounds once.
using TControlUpdateLock = TControlLockScope<&TVelaControl::LockUpdate, &TVelaControl::UnlockUpdate>;
// The group-fit lock, so that a group re-fits itself to its children once, as the scope ends.
using TControlGroupFitLock = TControlLockScope<&TVelaControl::LockGroupFit, &TVelaControl::UnlockGroupFit>;
