/*
 * Supplies the panel's grid control, whose size follows the document, and the arithmetic that
 * pulls a dragged rectangle onto grid lines. Snap passes the stored steps and snap style to
 * DoSnap, which applies the proposed delta to a copy of the rectangle, measures each chosen edge
 * or centre against its nearest line, and adds the smallest correction per axis back to delta.
 */
#include "VelaBase/Grid.h"

#include "VelaBase/Panel.h"
#include "VelaUtils/Units.h"
#include "platform/Colors.h"

#include <cstdlib>

void TVelaGrid::MakeProps()
{
    TVelaServiceControl::MakeProps();
    for (TCustomProp* p : {(TCustomProp*)LeftProp(), (TCustomProp*)TopProp(), (TCustomProp*)WidthProp(),
                           (TCustomProp*)HeightProp(), (TCustomProp*)LayerProp(), (TCustomProp*)ReferenceProp()})
        FixProp(p);
    // The size is read from the owning panel on each request; without an owner the value passed in
    // stands.
    WidthProp()->SetOnGetValue([this](TIntProp*, int32_t& v) { if (Owner()) v = Owner()->DocWidth(); });
    HeightProp()->SetOnGetValue([this](TIntProp*, int32_t& v) { if (Owner()) v = Owner()->DocHeight(); });
}

void TVelaGrid::AfterCreate()
{
    FNoCulling = true;
    FSnapStyle = SnapBit(snLeft) | SnapBit(snTop);
    FGridColor = clGray;
    FGridStyle = gsDots;
    FPixColor = clSilver;
    SetName("Grid");
}

void TVelaGrid::DoSnap(const TRect& r, TPoint& delta, int32_t xSize, int32_t ySize, int32_t xOffset,
                       int32_t yOffset, int mode, TVelaSnaps snaps)
{
    auto has = [](TVelaSnaps set, TVelaSnap s) { return (set & SnapBit(s)) != 0; };
    TRect q = r;
    bool all = has(snaps, snAll);
    bool filter = !all;
    TVelaSnaps features;
    int64_t doubledX = 0, doubledY = 0;
    bool resizing = mode != 0;
    if (!resizing) {
        q = OffsetRect(q, delta.X, delta.Y);
        features = snaps;
    } else {
        features = 0;
        // Handles 1, 4 and 6 move the left edge, 1 to 3 the top, 3, 5 and 8 the right, and 6 to 8
        // the bottom; corner handles thus move two edges.
        if (mode == 1 || mode == 4 || mode == 6) {
            q.Left += delta.X;
            features |= SnapBit(snLeft);
        }
        if (mode == 1 || mode == 2 || mode == 3) {
            q.Top += delta.Y;
            features |= SnapBit(snTop);
        }
        if (mode == 3 || mode == 5 || mode == 8) {
            q.Right += delta.X;
            features |= SnapBit(snRight);
        }
        if (mode == 6 || mode == 7 || mode == 8) {
            q.Bottom += delta.Y;
            features |= SnapBit(snBottom);
        }
        if (has(snaps, snCenter))
            features |= SnapBit(snCenter);
        if (filter)
            features &= snaps;
        // The sum of opposite edges is twice the centre, kept whole because halving an odd sum
        // would lose a unit.
        doubledX = int64_t(q.Left) + q.Right;
        doubledY = int64_t(q.Top) + q.Bottom;
    }
    if (all)
        features = SnapBit(snLeft) | SnapBit(snTop) | SnapBit(snRight) | SnapBit(snBottom) | SnapBit(snCenter);

    bool haveX = false, haveY = false;
    int64_t bestX = 0, bestY = 0;
    auto consider = [](bool& have, int64_t& best, int64_t corr) {
        // The comparison is strict, so on equal distances the feature tried first wins, left
        // before right and top before bottom.
        if (!have || std::llabs(corr) < std::llabs(best)) {
            best = corr;
            have = true;
        }
    };
    auto snapValue = [&](int64_t v, int32_t size, int32_t offset, bool centre, int64_t doubled, bool& have, int64_t& best) {
        if (size <= 0)
            return;
        int64_t n = RoundHalfEven64(double(v - offset) / double(size));
        int64_t line = n * size + offset;
        // Moving one edge shifts the centre by half as much, so a resize needs twice the centre's
        // distance. Edges 0 and 23000 with step 10000 give 2 * 10000 - 23000 = -3000: the right
        // edge becomes 20000 and the centre 10000.
        consider(have, best, resizing && centre ? 2 * line - doubled : line - v);
    };
    if (has(features, snLeft))
        snapValue(q.Left, xSize, xOffset, false, 0, haveX, bestX);
    if (has(features, snTop))
        snapValue(q.Top, ySize, yOffset, false, 0, haveY, bestY);
    if (has(features, snRight))
        snapValue(q.Right, xSize, xOffset, false, 0, haveX, bestX);
    if (has(features, snBottom))
        snapValue(q.Bottom, ySize, yOffset, false, 0, haveY, bestY);
    if (has(features, snCenter)) {
        snapValue((int64_t(q.Left) + q.Right) / 2, xSize, xOffset, true, doubledX, haveX, bestX);
        snapValue((int64_t(q.Top) + q.Bottom) / 2, ySize, yOffset, true, doubledY, haveY, bestY);
    }
    // An axis with no chosen feature or no positive step keeps its delta.
    if (haveX)
        delta.X = SaturateToInt32(delta.X + bestX);
    if (haveY)
        delta.Y = SaturateToInt32(delta.Y + bestY);
}
