// TVelaDocument: the panel's document. It holds the roots (schemes, layers, grid), the active
// scheme and layer, the controls that belong to the panel without a parent, the way to the
// document's size and connector gap (which its scheme root holds), the identifiers of its controls with their index, naming, lookups and creation, and the loading
// state with what changes count (the modified flag and the paint-bounds epoch). Operations that the
// panel makes virtual (CreateControl, BeginLoading, EndLoading, SetConnectorsMinGap) are called
// through the panel; this part holds their default behaviour.
#pragma once

#include "VelaBase/Control.h"
#include "VelaBase/OrderedControlSet.h"
#include "VelaProps/PropRefList.h"
#include "VelaUtils/IdPool.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TVelaPanel;
class TVelaSchemes;
class TVelaLayers;
class TVelaLayer;
class TVelaCustomScheme;
class TVelaGrid;

class TVelaDocument {
public:
    // Makes the roots and a new document (one scheme, one layer); the panel's other parts must
    // exist by then, since every control that is made reports to them.
    explicit TVelaDocument(TVelaPanel& panel);
    // Frees the detached controls still here and the roots, so that nothing outlives its owner.
    ~TVelaDocument();
    TVelaDocument(const TVelaDocument&) = delete;
    TVelaDocument& operator=(const TVelaDocument&) = delete;

    // --- roots and active objects ----------------------------------------------------------------
    TVelaSchemes* Schemes() const { return FSchemes; }
    TVelaLayers* Layers() const { return FLayers; }
    TVelaGrid* Grid() const { return FGrid; }
    TVelaCustomScheme* ActiveScheme() const { return FActiveScheme; }
    void SetActiveScheme(TVelaCustomScheme* scheme);
    TVelaLayer* ActiveLayer() const { return FActiveLayer; }
    void SetActiveLayer(TVelaLayer* layer);
    void ClearDocument();
    void NewDocument();
    // A document needs a scheme to show and a layer to take new controls: the missing one of the
    // two becomes the first there is, or a new one; stored without notification.
    void ProvideActive();
    // Controls that belong to the panel without a parent, apart from the roots.
    const std::vector<TVelaControl*>& RootList() const { return FRootList.List(); }

    // The document's size and the clearance connectors keep around the controls they link
    // (unless they set their own) are the document root's properties "Width", "Height" and
    // "ConnectorsMinGap": what loads, saves and undoes them is what these read and set. A change
    // there updates the view, or reroutes the connectors.
    static constexpr int32_t DefaultDocWidth = 320000;
    static constexpr int32_t DefaultDocHeight = 240000;
    static constexpr int32_t DefaultConnectorsMinGap = 8000;
    int32_t DocWidth() const;
    // Ignored while the view paints.
    void SetDocWidth(int32_t v);
    int32_t DocHeight() const;
    void SetDocHeight(int32_t v);
    // The document's size changed: the scroll ranges and the origin follow it, and the view
    // repaints.
    void DocSizeChanged();
    int32_t ConnectorsMinGap() const;
    // Values of 0 or less change nothing.
    void SetConnectorsMinGap(int32_t v);
    // The document's gap changed: every connector that takes it routes again.
    void ConnectorsMinGapChanged();

    // --- creating, naming, finding -------------------------------------------------------------
    TVelaControl* CreateControl(TVelaControlClass controlClass, int32_t left, int32_t top, int32_t width,
                                int32_t height, TVelaCustomScheme* scheme, TVelaLayer* layer, bool snapToGrid);
    void GenerateID(TVelaControl* control);
    // Gives every layer and control that has no ID (a hand-written document) one, unrecorded: the
    // history finds controls by ID, so edits of a control without one could not be undone. Tools
    // that edit a loaded document call it before the first edit.
    void GenerateMissingIDs();
    // The owner's side of an ID change: whether the control should report it.
    bool IdChanged(TVelaControl* control, uint32_t oldId);
    std::string MakeControlName(TVelaControl* control, TVelaControl* parent, bool withNumber);
    TVelaControl* FindControl(const std::string& name, TVelaControl* parent = nullptr) const;
    TVelaControl* FindControlByID(uint32_t id, TVelaControl* parent = nullptr) const;
    bool IsOutsideDocument(TVelaControl* control) const;
    const TIdPool& IdPool() const { return FIdPool; }
    TIdPool& IdPool() { return FIdPool; }

    // --- loading state and changes ---------------------------------------------------------------
    void BeginLoading();
    void EndLoading();
    bool IsLoading() const { return FLoadingCount > 0; }
    TPropRefList& RefList() { return FRefList; }
    // Moves with every change that may move the paint bounds of many controls at once without a
    // redraw of each: a child list changed, a load, the layer or scheme list, the scale. The
    // schemes' paint indexes are built anew after it moved.
    uint64_t PaintBoundsEpoch() const { return FPaintBoundsEpoch; }
    void NoteChildListChanged() { ++FPaintBoundsEpoch; }
    // The document changed since it was last loaded or saved whole.
    bool Modified() const { return FModified; }
    void SetModified(bool v) { FModified = v; }
    // What a notification changes in the document itself, whether anyone hears it or not.
    void NoteNotification(TVelaNotify kind)
    {
        if (kind == nkLayerListChanged || kind == nkSchemeListChanged || kind == nkScaleChanged)
            ++FPaintBoundsEpoch;
        switch (kind) {
        case nkChildrenChanged:
        case nkLayerListChanged:
        case nkSchemeListChanged:
        case nkControlCreated:
        case nkControlDestroying:
            FModified = true;
            break;
        default:
            break;
        }
    }
    void NotePropChanged() { FModified = true; }
    // A control is being freed: a scheme or layer that became active outside its root (a
    // misplaced one that a load creates and then refuses) must not stay active. Inside the
    // roots, their containers choose the next active one as it leaves.
    void ForgetControl(TVelaControl* control);

private:
    // The controls keep the root list and the ID index themselves as they are made, moved,
    // detached and freed, and report the values they take while a load runs.
    friend class TVelaControl;
    void AddToRootList(TVelaControl* control);
    void RemoveFromRootList(TVelaControl* control);
    void IndexControlId(TVelaControl* control);
    void UnindexControlId(TVelaControl* control);
    // A control asked to be repainted while the document loads: the whole view is, at the end.
    void NoteRedrawWhileLoading()
    {
        FRedrawAfterLoading = true;
        ++FPaintBoundsEpoch;
    }
    // While a document loads and no event or link of the panel listens, the values controls read
    // need no announcement: each only marks the document changed, moves the paint-bounds epoch and
    // asks for the one repaint at the end. Who listens is seen as the outermost load begins (a
    // listener set while a load runs hears the next one).
    bool IsLoadingUnheard() const { return FUnheardLoad && IsLoadingOrResolving(); }
    // Loading, or applying the deferred values at the end of the outermost load.
    bool IsLoadingOrResolving() const { return FLoadingCount > 0 || FResolvingLoad; }
    void NoteUnheardChange()
    {
        ++FPaintBoundsEpoch;
        FModified = true;
        FRedrawAfterLoading = true;
    }

    void BuildIdIndex() const;
    // Pre-order search of the document for id (the lookup of record when the index cannot say).
    TVelaControl* SearchControlByID(uint32_t id, TVelaControl* parent) const;

    TVelaPanel& FPanel;
    TVelaSchemes* FSchemes = nullptr;
    TVelaLayers* FLayers = nullptr;
    TVelaGrid* FGrid = nullptr;
    TVelaCustomScheme* FActiveScheme = nullptr;
    TVelaLayer* FActiveLayer = nullptr;
    TOrderedControlSet FRootList;
    TIdPool FIdPool;
    TVelaControl* FIdGuard = nullptr;
    // ID to control, built by the first lookup by ID and kept in step from then on; dropped with
    // the document. IDs that two controls share (possible only for read-only ID properties) are
    // left out and searched for.
    mutable std::unique_ptr<std::unordered_map<uint32_t, TVelaControl*>> FIdIndex;
    mutable std::unordered_set<uint32_t> FSharedIds;
    TPropRefList FRefList;
    int FLoadingCount = 0;
    uint64_t FPaintBoundsEpoch = 0;
    bool FModified = false;
    bool FRedrawAfterLoading = false;
    bool FResolvingLoad = false;
    bool FUnheardLoad = false;  // nothing listened as the outermost load began
};
