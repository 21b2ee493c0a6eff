#include "VelaBase/Clone.h"

#include "VelaBase/CloneSources.h"
#include "VelaBase/Panel.h"
#include "VelaBase/RefProps.h"
#include "VelaUtils/FlagScope.h"
#include "VelaUtils/Units.h"
#include "platform/graphics/Metafile.h"

#include <unordered_set>
#include <vector>

TVelaClone::~TVelaClone() { ShowSource(nullptr); }

void TVelaClone::MakeProps()
{
    TVelaControl::MakeProps();
    FSource = new TLinkProp(&Props(), "Source");
    FSource->OnLinkNotify = [this](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo& info) { SourceNotify(info); };
    FSource->OnAcceptLink = [this](TVelaControl* control, TCustomProp*) {
        return !ShownBy(control) && !(AutoSize() && LinkedToBy(control));
    };
    FAutoSize = new TBoolProp(&Props(), "AutoSize");
}

void TVelaClone::AfterCreate()
{
    SetWidth(1);
    SetHeight(1);
    SetAutoSize(true);
    TVelaControl::AfterCreate();
    SetVisible(true);
}

void TVelaClone::BeforeFree()
{
    SetSource(nullptr);
    ShowSource(nullptr);  // also when a read-only layer kept the link
    TVelaControl::BeforeFree();
}

TVelaControl* TVelaClone::Source() const { return FSource->LinkedControl(); }
void TVelaClone::SetSource(TVelaControl* source) { FSource->SetLinkedControl(source); }

namespace {

// The level of clones showing clones that the work in progress is at (see kMaxNesting).
int g_nesting = 0;

// One level deeper for a scope, when the bound allows it.
class TNesting {
public:
    TNesting() : FIn(g_nesting < TVelaClone::kMaxNesting)
    {
        if (FIn)
            ++g_nesting;
    }
    ~TNesting()
    {
        if (FIn)
            --g_nesting;
    }
    explicit operator bool() const { return FIn; }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;

private:
    bool FIn;
};

}  // namespace

bool TVelaClone::ShownBy(const TVelaControl* control) const
{
    // From the clone outwards: what shows the clone is an ancestor of it, or an ancestor of a
    // clone that shows an ancestor of it, and so on, one level of clones at a time.
    std::vector<const TVelaControl*> level{this}, next;
    std::unordered_set<const TVelaControl*> seen{this};
    for (int depth = 0; depth <= kMaxNesting && !level.empty(); ++depth) {
        next.clear();
        for (const TVelaControl* shown : level)
            for (const TVelaControl* a = shown; a; a = a->Parent()) {
                if (a == control)
                    return true;
                for (TVelaClone* clone : TCloneSources::Showing(a))
                    if (seen.insert(clone).second)
                        next.push_back(clone);
            }
        level.swap(next);
    }
    return false;
}

bool TVelaClone::LinkedToBy(TVelaControl* source) const
{
    TPassControlRec pass;
    TScopeEnd close([&pass] { ClosePass(pass); });
    for (TVelaControl* c = FirstControl(source, pass); c; c = NextControl(pass)) {
        TLinkPointProp *a = nullptr, *b = nullptr;
        c->GetConnectorLinks(a, b);
        for (TLinkPointProp* link : {a, b}) {
            const TVelaControl* target = link ? link->LinkedControl() : nullptr;
            for (const TVelaControl* held = this; target && held; held = held->Parent())
                if (held == target)
                    return true;
        }
    }
    return false;
}

void TVelaClone::ShowSource(TVelaControl* source)
{
    if (source == FShown)
        return;
    if (FShown)
        TCloneSources::Remove(FShown, this);
    FShown = source;
    if (FShown)
        TCloneSources::Add(FShown, this);
}

void TVelaClone::SourceChanged()
{
    TNesting nesting;
    if (FRedrawing || !nesting)
        return;
    TFlagScope redrawing(FRedrawing);
    Redraw();
}

// --- size ----------------------------------------------------------------------------------------

void TVelaClone::SetSizeLocked(bool locked)
{
    if (!AutoSize())
        locked = false;
    if (locked == FSizeLocked)
        return;
    FSizeLocked = locked;
    for (TIntProp* p : {WidthProp(), HeightProp()})
        p->Options = locked ? TPropOptions(p->Options | poReadOnly) : TPropOptions(p->Options & ~poReadOnly);
}

void TVelaClone::CopySourceSize()
{
    TVelaControl* s = Source();
    TNesting nesting;
    if (!s || FCopyingSize || !nesting)
        return;
    TFlagScope copying(FCopyingSize);
    SetSizeLocked(false);
    TScopeEnd relock([this] { SetSizeLocked(true); });
    TControlUpdateLock lock(*this);
    SetWidth(s->Width());
    SetHeight(s->Height());
}

void TVelaClone::SourceNotify(const TNotifyLinkInfo& info)
{
    // Every visible change of the source reaches the clone through its redraw (see
    // TCloneSources); here the clone follows the source's size.
    TVelaControl* s = Source();
    if (info.Code == ncPropChanged && s && AutoSize() && (info.Prop == s->WidthProp() || info.Prop == s->HeightProp()))
        CopySourceSize();
}

void TVelaClone::PropUpdated(TPropList* sender, TCustomProp* prop)
{
    if (prop == FSource) {
        TVelaControl* s = Source();
        ShowSource(s);
        if (!s)
            SetSizeLocked(false);
        else if (dynamic_cast<TVelaClone*>(s))
            SetSource(nullptr);  // clones of clones are refused
        else if (AutoSize())
            CopySourceSize();
    } else if (prop == FAutoSize) {
        if (AutoSize())
            CopySourceSize();
        else
            SetSizeLocked(false);
    }
    TVelaControl::PropUpdated(sender, prop);
}

void TVelaClone::QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored)
{
    if (prop == FSource)
        isStored = Source() != nullptr;
    else if (prop == FAutoSize)
        isStored = !AutoSize();
    else
        TVelaControl::QueryPropStored(sender, prop, propName, isStored);
}

// --- painting ------------------------------------------------------------------------------------

void TVelaClone::GetPaintBounds(int32_t paintX, int32_t paintY, TRect& r)
{
    TVelaControl::GetPaintBounds(paintX, paintY, r);
    TVelaControl* s = Source();
    TNesting nesting;
    if (!s || FMeasuring || !nesting)
        return;
    TFlagScope measuring(FMeasuring);
    // The margins by which the source paints outside its own rectangle, which the clone shows too.
    TRect b;
    s->GetPaintBounds(0, 0, b);
    b.Right = SaturateToInt32(int64_t(b.Right) - s->Width());
    b.Bottom = SaturateToInt32(int64_t(b.Bottom) - s->Height());
    double kx = 1, ky = 1;
    if (!AutoSize()) {
        kx = ScaleFactor(Width(), s->Width());
        ky = ScaleFactor(Height(), s->Height());
    }
    auto grow = [](int32_t v, double k, int32_t margin) {
        return SaturateToInt32(int64_t(v) + RoundHalfEven64(double(margin) * k));
    };
    r = {grow(r.Left, kx, b.Left), grow(r.Top, ky, b.Top), grow(r.Right, kx, b.Right), grow(r.Bottom, ky, b.Bottom)};
}

void TVelaClone::PaintTree(TCanvas* canvas, int32_t paintX, int32_t paintY)
{
    // The source is painted where the clone is painted, which is not its DocRect when the clone
    // itself is shown by another clone.
    TValueScope<TPoint> at(FPaintAt, {paintX, paintY});
    TVelaControl::PaintTree(canvas, paintX, paintY);
}

void TVelaClone::PaintSelf(TCanvas* canvas, TRect& paintRect)
{
    TVelaPanel* owner = Owner();
    TVelaControl* s = Source();
    if (!s) {
        // A placeholder, only while the panel edits and never in an export.
        if (!owner || owner->View().ForExport() || !owner->EditingEnabled)
            return;
        canvas->Pen = TPen();
        canvas->Brush = TBrush();
        canvas->Pen.Style = psDash;
        canvas->Brush.Style = bsClear;
        canvas->Rectangle(paintRect);
        return;
    }
    TVelaPanel* sourceOwner = s->Owner();
    TNesting nesting;
    if (!owner || !sourceOwner || FPainting || !nesting)
        return;
    TFlagScope painting(FPainting);
    const TRect sd = s->DocRect();
    const TRect sr = NormalizeRect(s->PaintRect());
    if (!AutoSize() && (sr.Width() != paintRect.Width() || sr.Height() != paintRect.Height())) {
        // Stretched: the source's panel records it at its own scale, and the picture is played
        // into the clone's rectangle.
        if (sr.Width() <= 0 || sr.Height() <= 0)
            return;
        TMetafile picture;
        picture.SetSize(sr.Width(), sr.Height());
        {
            TMetafileCanvas recording(picture);
            const int32_t scale = sourceOwner->Scale();
            sourceOwner->PaintTo(&recording.Canvas(), {0, 0, sr.Width(), sr.Height()},
                                 {ScaleValue(sd.Left, scale), ScaleValue(sd.Top, scale)}, scale, s, false,
                                 false, false, true);
        }
        canvas->StretchDraw(paintRect, picture);
    } else if (sourceOwner == owner) {
        s->PaintTree(canvas, FPaintAt.X, FPaintAt.Y);
    } else {
        // The source's panel paints it into the clone's rectangle at the clone's scale.
        const int32_t scale = owner->Scale();
        sourceOwner->PaintTo(canvas, paintRect, {ScaleValue(sd.Left, scale), ScaleValue(sd.Top, scale)},
                             scale, s, false, false, false, true);
    }
}
