/*
 * Publishes the background settings as a table of sub-properties and paints a background in two
 * layers, brush first and picture on top. The picture's rectangle is worked out afresh at each
 * paint from the option bits, the picture's own size and the scale. Within it, size is settled
 * before alignment, and alignment before offsets, as each step uses the result of the one before.
 */
#include "VelaProps/BackgroundProp.h"

#include "VelaProps/BrushProp.h"
#include "VelaProps/PictureProp.h"
#include "VelaUtils/DrawHelpers.h"
#include "VelaUtils/Units.h"

namespace {

// Same order as TBackgroundPictureOption, since bit i is member i. A further option needs a name
// here and a wider mask than the 0x7FF in the table, which keeps eleven bits.
const std::vector<std::string> kOptionNames = {"bpOffsetLeft",   "bpOffsetTop",   "bpNewWidth",   "bpNewHeight",
                                               "bpStretchHoriz", "bpStretchVert", "bpScaledSize", "bpCenterHoriz",
                                               "bpCenterVert",   "bpAlignRight",  "bpAlignBottom"};

}  // namespace

const TSubPropTable* TBackgroundOptionsProp::GetSubPropTable() const
{
    using P = TBackgroundOptionsProp;
    // The member pointers are captured by value because the table outlives this call.
    auto intSub = [](const char* name, int32_t (P::*get)() const, void (P::*set)(int32_t)) {
        return OrdSubPropFn<P>(name, sptInteger, [get](const P& p) { return (p.*get)(); },
                               [set](P& p, int64_t v) { (p.*set)(int32_t(v)); }, 0);
    };
    static const TSubPropTable table = {
        OrdSubPropFn<P>("PictureEnabled", sptBoolean, [](const P& p) { return p.PictureEnabled(); },
                        [](P& p, int64_t v) { p.SetPictureEnabled(v != 0); }, 1),
        OrdSubPropFn<P>("BrushEnabled", sptBoolean, [](const P& p) { return p.BrushEnabled(); },
                        [](P& p, int64_t v) { p.SetBrushEnabled(v != 0); }, 1),
        OrdSubPropFn<P>("PictureOptions", sptSet, [](const P& p) { return int64_t(p.PictureOptions()); },
                        [](P& p, int64_t v) { p.SetPictureOptions(TBackgroundPictureOptions(v & 0x7FF)); },
                        int64_t(kDefaultOptions), kOptionNames),
        intSub("Top", &P::Top, &P::SetTop),
        intSub("Left", &P::Left, &P::SetLeft),
        intSub("Width", &P::Width, &P::SetWidth),
        intSub("Height", &P::Height, &P::SetHeight),
    };
    return &table;
}

TRect TBackgroundOptionsProp::PictureRect(const TPictureProp* picture, const TRect& r, int32_t scale) const
{
    if (!picture || !picture->HasGraphic())
        return {};
    // Sizes and offsets of extreme documents can add up past 32 bits: work in 64.
    int64_t w = picture->PictureWidth(), h = picture->PictureHeight(), x = 0, y = 0;
    const int64_t rw = r.Width(), rh = r.Height();
    // Stretching overrides both the replacement size and the scaled size on that axis.
    if (HasOption(bpStretchHoriz)) {
        w = rw;
    } else {
        if (HasOption(bpNewWidth))
            w = ScaleValue(FWidth, scale);
        if (HasOption(bpScaledSize))
            w = MulDiv(SaturateToInt32(w), scale, 100);
    }
    if (HasOption(bpStretchVert)) {
        h = rh;
    } else {
        if (HasOption(bpNewHeight))
            h = ScaleValue(FHeight, scale);
        if (HasOption(bpScaledSize))
            h = MulDiv(SaturateToInt32(h), scale, 100);
    }
    // Centring wins over right alignment when both are set. A picture wider than the rectangle
    // gives a negative x and overhangs equally: rw 100 and w 160 give -30.
    if (HasOption(bpCenterHoriz))
        x = (rw - w) / 2;
    else if (HasOption(bpAlignRight))
        x = rw - w;
    if (HasOption(bpCenterVert))
        y = (rh - h) / 2;
    else if (HasOption(bpAlignBottom))
        y = rh - h;
    // Offsets add to the aligned position, but a stretched axis ignores them.
    if (HasOption(bpOffsetLeft) && !HasOption(bpStretchHoriz))
        x += ScaleValue(FLeft, scale);
    if (HasOption(bpOffsetTop) && !HasOption(bpStretchVert))
        y += ScaleValue(FTop, scale);
    x += r.Left;
    y += r.Top;
    return {SaturateToInt32(x), SaturateToInt32(y), SaturateToInt32(x + w), SaturateToInt32(y + h)};
}

void TBackgroundOptionsProp::Paint(TCanvas& canvas, const TRect& r, TPictureProp* picture, TBrushProp* brush,
                                   int32_t scale, const TRect& clipRect, bool clipMasked)
{
    if (FBrushEnabled && brush) {
        brush->Setup(&canvas, scale);
        // No outline, so Rectangle below contributes just the brush's fill.
        canvas.Pen.Style = psClear;
        canvas.Pen.Mode = pmCopy;
        if (brush->IsPaintAlternate()) {
            // The clip is narrowed to r for the alternate painting, and the scope ends before the
            // picture is drawn.
            TClipRestorer restore(canvas, IntersectClipRgn(canvas, TRegion::FromRect(r)));
            brush->PaintAlternate(canvas, r, clipRect, scale, clipMasked);
        } else {
            canvas.Rectangle(r);
        }
    }
    if (FPictureEnabled && picture && picture->HasGraphic())
        picture->Draw(canvas, PictureRect(picture, r, scale), nullptr, clipMasked, 0);
}
