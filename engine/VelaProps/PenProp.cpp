/*
 * Turns a pen kept in document units into the pen set on a canvas. PenParams decides on width,
 * style and geometric drawing; Setup applies the result at the view's scale, and ActualWidth asks
 * for it at scale 100 to learn how much the line covers. Both depend on StyledWidePens, which
 * tests the system once on a small bitmap unless an override is set.
 */
#include "VelaProps/PenProp.h"

#include "VelaUtils/Units.h"

#include <algorithm>

namespace {

const std::vector<std::string> kPenStyleNames = {"psSolid", "psDash",  "psDot",        "psDashDot",
                                                 "psDashDotDot", "psClear", "psInsideFrame"};
const std::vector<std::string> kPenModeNames = {
    "pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot", "pmMaskPenNot",
    "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask", "pmNotMask", "pmXor", "pmNotXor"};
const std::vector<std::string> kEndCapNames = {"pecFlat", "pecSquare", "pecRound"};
const std::vector<std::string> kJoinNames = {"pjBevel", "pjMiter", "pjRound"};

std::optional<bool> gStyledWidePensOverride;

bool ProbeStyledWidePens()
{
    // The line runs past both edges, so its ends cannot pass for gaps. If dots are drawn, some
    // pixel differs from the first; a system that draws the pen solid leaves the row uniform.
    TBitmap b(10, 1);
    b.Fill(0xFFFFFF);
    TCanvas& c = b.Canvas();
    c.Pen = TPen{clBlack, 3, psDot, pmCopy, true, pcSquare, pjsBevel};
    c.MoveTo(-1, 0);
    c.LineTo(11, 0);
    c.Pen = TPen();
    for (int x = 1; x < 10; ++x)
        if (b.Pixel(x, 0) != b.Pixel(0, 0))
            return true;
    return false;
}

}  // namespace

bool StyledWidePens()
{
    // Looked at before the static, so an override works without running the probe, and removing it
    // brings back the remembered answer.
    if (gStyledWidePensOverride)
        return *gStyledWidePensOverride;
    static const bool probed = ProbeStyledWidePens();
    return probed;
}

void OverrideStyledWidePens(std::optional<bool> value) { gStyledWidePensOverride = value; }

const TSubPropTable* TPenProp::GetSubPropTable() const
{
    using P = TPenProp;
    static const TSubPropTable table = {
        OrdSubPropFn<P>("Color", sptColor, [](const P& p) { return p.Color(); },
                        [](P& p, int64_t v) { p.SetColor(TColor(v)); }, clBlack),
        OrdSubPropFn<P>("Style", sptEnum, [](const P& p) { return p.Style(); },
                        [](P& p, int64_t v) { p.SetStyle(TPenStyle(v)); }, psSolid, kPenStyleNames),
        OrdSubPropFn<P>("Mode", sptEnum, [](const P& p) { return p.Mode(); },
                        [](P& p, int64_t v) { p.SetMode(TPenMode(v)); }, pmCopy, kPenModeNames),
        OrdSubPropFn<P>("Width", sptInteger, [](const P& p) { return p.Width(); },
                        [](P& p, int64_t v) { p.SetWidth(int32_t(v)); }, 1000),
        OrdSubPropFn<P>("EndCap", sptEnum, [](const P& p) { return p.EndCap(); },
                        [](P& p, int64_t v) { p.SetEndCap(TPenEndCap(v)); }, pecRound, kEndCapNames),
        OrdSubPropFn<P>("Join", sptEnum, [](const P& p) { return p.Join(); },
                        [](P& p, int64_t v) { p.SetJoin(TPenJoin(v)); }, pjRound, kJoinNames),
        OrdSubPropFn<P>("SolidAsInside", sptBoolean, [](const P& p) { return p.SolidAsInside(); },
                        [](P& p, int64_t v) { p.SetSolidAsInside(v != 0); }, 1),
    };
    return &table;
}

void TPenProp::PenParams(int32_t scale, int& width, TPenStyle& style, bool& geometric) const
{
    if (FWidth <= 0) {
        width = 0;
        style = psClear;
        geometric = false;
        return;
    }
    // At least one pixel, so that a thin pen does not vanish at small scales.
    width = std::max(ScaleValue(FWidth, scale), 1);
    style = FStyle;
    if (FColor == clNone)
        style = psClear;
    else if (FStyle == psSolid && width > 1 && FSolidAsInside)
        style = psInsideFrame;
    geometric = false;
    // The geometric test below reads FStyle, not style, so a solid pen that has just become
    // psInsideFrame does not count as styled. A dashed pen 3 pixels wide keeps its 3 when
    // StyledWidePens is true; otherwise the last step drops it to 0.
    if (style == psClear)
        width = 0;
    else if ((FStyle != psSolid && width > 1) || FEndCap != pecRound || FJoin != pjRound)
        geometric = StyledWidePens();
    // Without a geometric pen a one-pixel cosmetic pen draws the dashes.
    if (!geometric && FStyle != psSolid)
        width = 0;
}

int32_t TPenProp::ActualWidth() const
{
    // A pen without width is clear too: nothing is drawn, so it covers nothing.
    if (FColor == clNone || FStyle == psClear || FWidth <= 0)
        return 0;
    int width;
    TPenStyle style;
    bool geometric;
    PenParams(100, width, style, geometric);
    // A width of 0 still draws one pixel, counted as 1000 units: a dashed pen of 3000 that fell
    // back gives 1000, a solid one 3000.
    return width == 0 ? 1000 : FWidth;
}

void TPenProp::Setup(TCanvas* canvas, int32_t scale)
{
    if (!canvas)
        return;
    int width;
    TPenStyle style;
    bool geometric;
    PenParams(scale, width, style, geometric);
    TPen pen;
    pen.Color = ColorToRGB(FColor);
    pen.Width = width;
    pen.Style = style;
    pen.Geometric = geometric;
    // Cap and join are passed on only for a geometric pen; other pens keep the defaults of TPen.
    if (geometric) {
        pen.Cap = FEndCap == pecFlat ? pcFlat : FEndCap == pecSquare ? pcSquare : pcRound;
        pen.Join = FJoin == pjBevel ? pjsBevel : FJoin == pjMiter ? pjsMiter : pjsRound;
    }
    pen.Mode = FMode;
    canvas->Pen = pen;
}
