// TVelaClone: a control that paints another control, its Source, with that control's subtree at
// its own place: at the source's size (AutoSize, the default), or stretched to its own. It follows
// every visible change of the source, wherever the source lies: on another page, or in another
// panel, whose painting it then borrows. Without a source it shows a dashed placeholder while the
// panel edits.
//
// A clone never shows itself: a source that would lead back to the clone (the clone itself, one
// of its ancestors, or a subtree holding a clone that shows something that does) is refused when
// it is set, and painting, measuring and following a source are guarded against coming back to
// the clone for trees that are rearranged into such a loop afterwards. Clones show clones only
// so deep (kMaxNesting), which bounds the work and the stack of a chain of clones.
#pragma once

#include "VelaBase/Control.h"

class TLinkProp;

class TVelaClone : public TVelaControl {
public:
    const char* ClassName() const override { return "TVelaClone"; }

    // How deep clones show one another: a clone inside what a clone shows is one level deeper.
    // Deeper ones show nothing, and are neither measured nor followed, as the panel's nesting
    // bound does for the tree.
    static constexpr int kMaxNesting = 8;

    TLinkProp* SourceProp() const { return FSource; }
    TVelaControl* Source() const;
    void SetSource(TVelaControl* source);
    TBoolProp* AutoSizeProp() const { return FAutoSize; }
    bool AutoSize() const { return FAutoSize->Value(); }
    void SetAutoSize(bool v) { FAutoSize->SetValue(v); }
    // Whether showing control would show this clone, within kMaxNesting levels (a loop longer
    // than that shows nothing at its end).
    bool ShownBy(const TVelaControl* control) const;
    // Whether source holds a connector with an end on this clone or on a control holding it: the
    // clone sized by it would move that end, and the connector would route and size itself anew.
    bool LinkedToBy(TVelaControl* source) const;

    void PaintTree(TCanvas* canvas, int32_t paintX, int32_t paintY) override;
    void PaintSelf(TCanvas* canvas, TRect& paintRect) override;
    void PropUpdated(TPropList* sender, TCustomProp* prop) override;
    void QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored) override;
    void GetPaintBounds(int32_t paintX, int32_t paintY, TRect& r) override;
    // The source, or a descendant of it, changed visibly: the clone repaints.
    void SourceChanged();

protected:
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
    ~TVelaClone() override;
    void MakeProps() override;
    void AfterCreate() override;
    void BeforeFree() override;

private:
    // Width and Height are read-only while they follow the source (only with AutoSize).
    void SetSizeLocked(bool locked);
    void CopySourceSize();
    void SourceNotify(const TNotifyLinkInfo& info);
    // Keeps the book of clone sources in step with the source.
    void ShowSource(TVelaControl* source);

    TLinkProp* FSource = nullptr;
    TBoolProp* FAutoSize = nullptr;
    bool FSizeLocked = false;
    TVelaControl* FShown = nullptr;  // the source as the book of clone sources has it
    TPoint FPaintAt;                 // where the paint in progress puts the clone (document units)
    // Guards against a tree rearranged so that the clone lies in what it shows.
    bool FPainting = false;
    bool FMeasuring = false;
    bool FCopyingSize = false;
    bool FRedrawing = false;
};
