// Shared pieces of the curve tests: a panel with a curve placed from points, a history that writes
// down what it is asked to record, and painting into a white bitmap.
#pragma once

#include "VelaActions/DocumentHistory.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Curve.h"
#include "VelaPath/PathInfo.h"
#include "VelaUtils/Units.h"
#include "platform/Graphics.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace curvetest {

// Records the points actions a curve asks for, and can play the history restoring a control.
class TPointsLog : public TVelaDocumentHistory {
public:
    using TVelaDocumentHistory::TVelaDocumentHistory;
    void RecordPropChange(TCustomProp*, THistoryActionClass) override {}
    TVelaHistoryState State() const override { return hsIdle; }
    void RecordPoints(TVelaControl* c) override
    {
        ++Records;
        if (auto* curve = dynamic_cast<TVelaCurve*>(c))
            Before.push_back(curve->Points());
    }
    bool IsRestoringSource(const TVelaControl* c) const override { return c == Restoring; }

    int Records = 0;
    std::vector<TPointArray> Before;  // the points as each record was asked for
    const TVelaControl* Restoring = nullptr;
};

// A curve with the given absolute points (document units).
inline TVelaCurve* AddCurve(TVelaPanel& panel, const TPointArray& points, const TPointTypeArray& types)
{
    auto* c = panel.CreateControl<TVelaCurve>(0, 0, 0, 0);
    c->AssignPointsArrays(points, types);
    return c;
}

// The points made absolute, so that tests can speak of where they are in the document.
inline TPointArray AbsolutePoints(TVelaCurve* c)
{
    TRect d = c->DocRect();
    TPointArray r;
    for (const TPoint& p : c->Points())
        r.push_back({p.X + d.Left, p.Y + d.Top});
    return r;
}

inline std::unique_ptr<TBitmap> WhiteBitmap(int w, int h)
{
    auto b = std::make_unique<TBitmap>(w, h);
    b->Fill(0xFFFFFFFF);
    return b;
}

// Paints the active scheme of panel at scale into a white bitmap of w x h pixels, the document's
// origin at the bitmap's, with nothing else of the view (no background, frame or shadow).
inline std::unique_ptr<TBitmap> Paint(TVelaPanel& panel, int w, int h, int32_t scale = 100, bool nativeCurves = false)
{
    auto bmp = WhiteBitmap(w, h);
    TVelaPaintContext area = panel.View().GetPaintContext();
    area.PaintRect = {0, 0, w, h};
    area.OriginX = area.OriginY = 0;
    area.Scale = scale;
    area.DeviceFlag1 = nativeCurves;
    panel.View().SetPaintContext(area);
    panel.ActiveScheme()->PaintTree(&bmp->Canvas(), 0, 0);
    return bmp;
}

inline bool IsWhite(TColor c) { return (c & 0xFFFFFF) == 0xFFFFFF; }

// Bounding box of the pixels that are not white (exclusive right and bottom); empty without any.
inline TRect InkBox(const TBitmap& bmp)
{
    TRect r{bmp.Width(), bmp.Height(), 0, 0};
    for (int y = 0; y < bmp.Height(); ++y) {
        const uint32_t* row = bmp.ScanLine(y);
        for (int x = 0; x < bmp.Width(); ++x)
            if ((row[x] & 0xFFFFFF) != 0xFFFFFF) {
                r.Left = std::min(r.Left, x);
                r.Top = std::min(r.Top, y);
                r.Right = std::max(r.Right, x + 1);
                r.Bottom = std::max(r.Bottom, y + 1);
            }
    }
    return r.Right > r.Left ? r : TRect{};
}

}  // namespace curvetest
