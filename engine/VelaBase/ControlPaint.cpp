// Painting of controls: culling, the alpha buffer for translucent controls, and the subtree.
#include "VelaBase/Control.h"

#include "VelaAlpha/AlphaBuffer.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaUtils/FlagScope.h"
#include "VelaUtils/Units.h"

#include <algorithm>
#include <memory>
#include <optional>

void TVelaControl::PaintSelf(TCanvas*, TRect&) {}

// The effective transparency of a control on a layer: the layer's transparency covers whatever
// the control lets through (50 on 50 gives 75).
static int32_t EffectiveTransparency(int32_t own, const TVelaLayer* layer)
{
    int32_t t = own;
    if (layer && layer->Transparency() > 0) {
        int32_t l = layer->Transparency();
        t = int32_t(int64_t(t) * (100 - l) / 100 + l);
    }
    return t;
}

namespace {

// The paint area in document units (grown by two pixels): bounds outside it are outside the area
// after their conversion to pixels too, and are skipped without it. Worked out once per paint
// area, origin and scale.
struct TDocArea {
    TRect Area;
    int32_t OriginX = 0, OriginY = 0, Scale = 0;
    TRect Doc;

    void Update(const TVelaView& view)
    {
        const TRect& a = view.CurrentPaintRect();
        if (Scale != 0 && Area == a && OriginX == view.OriginX() && OriginY == view.OriginY() && Scale == view.Scale())
            return;
        Area = a;
        OriginX = view.OriginX();
        OriginY = view.OriginY();
        Scale = view.Scale();
        Doc = view.CurrentPaintDocRect();
    }

    bool Outside(const TRect& b) const
    {
        return std::max(b.Left, b.Right) < Doc.Left || std::min(b.Left, b.Right) > Doc.Right ||
               std::max(b.Top, b.Bottom) < Doc.Top || std::min(b.Top, b.Bottom) > Doc.Bottom;
    }
};

TDocArea g_docArea;

}  // namespace

void TVelaControl::PaintTree(TCanvas* canvas, int32_t paintX, int32_t paintY)
{
    if (!Visible() || (FLayer && !FLayer->Visible()))
        return;
    TVelaPanel* owner = FOwner;
    if (!FNoCulling && owner) {
        TRect bounds;
        GetPaintBounds(paintX, paintY, bounds);
        g_docArea.Update(owner->View());
        if (g_docArea.Outside(bounds))
            return;
        TRect r = NormalizeRect(owner->DocToClientRect(bounds));
        const TRect& area = owner->View().CurrentPaintRect();
        // Rectangles that only touch along an edge count as meeting.
        if (r.Right < area.Left || r.Left > area.Right || r.Bottom < area.Top || r.Top > area.Bottom)
            return;
    }
    int32_t t = EffectiveTransparency(Transparency(), FLayer);
    std::unique_ptr<TAlphaBuffer> nested;
    TAlphaBuffer* buffer = nullptr;
    const bool throughBuffer =
        FAlphaMode == amAlways || (FAlphaMode == amWhenTranslucent && t > 0 && owner && !owner->View().ForExport());
    // A device that records vectors keeps the translucency as the file's own opacity.
    std::optional<TCanvasOpacity> opacity;
    if (throughBuffer && canvas && canvas->RecordsVectors()) {
        if (t >= 100)
            return;
        if (t > 0)
            opacity.emplace(*canvas, 100 - t);
    } else if (owner && throughBuffer && owner->View().AlphaBuffer()) {
        buffer = owner->View().AlphaBuffer();
        if (buffer->Painting()) {
            nested = std::make_unique<TAlphaBuffer>(buffer);
            buffer = nested.get();
        }
    }
    // When the buffer begins, everything this call paints, children included, goes into it.
    TAlphaBufferPaint bufferPaint(buffer, canvas, owner ? owner->View().CurrentPaintRect() : TRect{});
    TValueScope<TAlphaBuffer*> current(FAlphaBuffer, bufferPaint.Buffer());
    TCanvas* target = FAlphaBuffer ? FAlphaBuffer->Canvas() : canvas;
    // A buffer begun here lies over the paint area with its corner at (0, 0).
    std::optional<TVelaView::TAreaAtCorner> atCorner;
    if (bufferPaint.Buffer())
        atCorner.emplace(owner->View(), target);
    if (!FNoPaintSelf) {
        TRect pr{paintX, paintY, SaturateToInt32(int64_t(paintX) + Width()), SaturateToInt32(int64_t(paintY) + Height())};
        if (owner)
            pr = owner->DocToClientRect(pr);
        PaintSelf(target, pr);
    }
    for (TVelaControl* c : FChildren)
        c->PaintTree(target, SaturateToInt32(int64_t(paintX) + c->Left()), SaturateToInt32(int64_t(paintY) + c->Top()));
    bufferPaint.End(t);
}
