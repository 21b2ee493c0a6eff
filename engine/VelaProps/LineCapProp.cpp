/*
 * Publishes the arrowhead's settings as a property table and works out how large the cap is for a
 * given pen and pixel size.
 */
#include "VelaProps/LineCapProp.h"

#include "VelaUtils/Units.h"

const TSubPropTable* TLineCapProp::GetSubPropTable() const
{
    using P = TLineCapProp;
    // The default that ends each entry repeats the initial value of its field in the class, so the
    // two have to change together.
    static const TSubPropTable table = {
        OrdSubPropFn<P>("CapStyle", sptInteger, [](const P& p) { return p.CapStyle(); },
                        [](P& p, int64_t v) { p.SetCapStyle(int32_t(v)); }, 0),
        OrdSubPropFn<P>("FixedSize", sptBoolean, [](const P& p) { return p.FixedSize(); },
                        [](P& p, int64_t v) { p.SetFixedSize(v != 0); }, 0),
        OrdSubPropFn<P>("Size", sptInteger, [](const P& p) { return p.Size(); },
                        [](P& p, int64_t v) { p.SetSize(int32_t(v)); }, 8000),
        OrdSubPropFn<P>("FixedOutlineColor", sptBoolean, [](const P& p) { return p.FixedOutlineColor(); },
                        [](P& p, int64_t v) { p.SetFixedOutlineColor(v != 0); }, 0),
        OrdSubPropFn<P>("OutlineColor", sptColor, [](const P& p) { return p.OutlineColor(); },
                        [](P& p, int64_t v) { p.SetOutlineColor(TColor(v)); }, 0),
        OrdSubPropFn<P>("FixedFillColor", sptBoolean, [](const P& p) { return p.FixedFillColor(); },
                        [](P& p, int64_t v) { p.SetFixedFillColor(v != 0); }, 0),
        OrdSubPropFn<P>("FillColor", sptColor, [](const P& p) { return p.FillColor(); },
                        [](P& p, int64_t v) { p.SetFillColor(TColor(v)); }, 16777215),
    };
    return &table;
}

int32_t TLineCapProp::ActualSize(int32_t penWidth, int32_t pixelSize) const
{
    if (FFixedSize)
        return pixelSize == 1000 ? FSize : MulDiv(FSize, pixelSize, 1000);
    // FSize plays no part here. The base of 8000 follows the pixel size, and pen width beyond one
    // pixel counts twice: with pixelSize 1000, a pen of 1000 gives 8000 and one of 3000 gives 8000
    // + 2 * 2000 = 12000.
    return SaturateToInt32(int64_t(MulDiv(8000, pixelSize, 1000)) + 2 * (int64_t(penWidth) - pixelSize));
}
