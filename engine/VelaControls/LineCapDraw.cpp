// Drawing the cap symbols: one at a time, and at the ends of every open figure of a path.
#include "VelaControls/LineCaps.h"

#include "VelaPath/CanvasPathBuilder.h"
#include "VelaUtils/Units.h"
#include "platform/Graphics.h"

#include <algorithm>

namespace {

// Closes every figure it passes on: a symbol's strokes are drawn as closed outlines, as a stroke
// and fill of the whole path closes its open figures.
class TClosingBuilder : public TPathBuilder {
public:
    explicit TClosingBuilder(TPathBuilder& inner) : FInner(inner) {}
    void BeginPath() override
    {
        FFigure = false;
        FInner.BeginPath();
    }
    void MoveTo(const TPoint& P) override
    {
        if (FFigure)
            FInner.CloseFigure();
        FFigure = true;
        FInner.MoveTo(P);
    }
    void LineTo(const TPoint& P) override { FInner.LineTo(P); }
    void PolyBezierTo(const TPoint& C1, const TPoint& C2, const TPoint& P) override { FInner.PolyBezierTo(C1, C2, P); }
    void CloseFigure() override { FInner.CloseFigure(); }
    void EndPath() override
    {
        if (FFigure)
            FInner.CloseFigure();
        FInner.EndPath();
    }
    void AbortPath() override { FInner.AbortPath(); }

private:
    TPathBuilder& FInner;
    bool FFigure = false;
};

// Gives the canvas back its pen (with its raster operation) and brush on every way out.
class TPenBrushRestorer {
public:
    explicit TPenBrushRestorer(TCanvas& dc) : FDC(dc), FPen(dc.Pen), FBrush(dc.Brush) {}
    ~TPenBrushRestorer()
    {
        FDC.Pen = FPen;
        FDC.Brush = FBrush;
    }
    TPenBrushRestorer(const TPenBrushRestorer&) = delete;
    TPenBrushRestorer& operator=(const TPenBrushRestorer&) = delete;

private:
    TCanvas& FDC;
    TPen FPen;
    TBrush FBrush;
};

void DrawCap(TCanvas& dc, int32_t style, const TPoint& from, int32_t size, const TPoint& at, TLineCapData& data)
{
    if (style == lcCircle || style == lcSmallCircle) {
        const int64_t s = std::max(size, 0);
        const int64_t r = style == lcCircle ? s / 2 : s / 4;
        dc.Ellipse(SaturateToInt32(at.X - r), SaturateToInt32(at.Y - r), SaturateToInt32(at.X + r + 1),
                   SaturateToInt32(at.Y + r + 1));
        return;
    }
    if (!BuildLineCap(style, from, at, size, data))
        return;
    TCanvasPathBuilder canvasPath(dc);
    TClosingBuilder path(canvasPath);
    bool all;
    if (BuildGdiPath(path, data.Points, data.Types, nullptr, false, all, true, true))
        dc.StrokeAndFillPath();
}

// The pen and brush of one end's symbol: an inside-frame outline as wide as the line, or none.
struct TCapTools {
    TPen Pen;
    TBrush Brush;

    TCapTools(const TLineCapPaint& cap, int penWidth)
    {
        Pen.Mode = pmCopy;
        if (cap.OutlineColor == clNone) {
            Pen.Style = psClear;
        } else {
            Pen.Style = psInsideFrame;
            Pen.Color = cap.OutlineColor;
            Pen.Width = penWidth;
        }
        if (cap.FillColor == clNone)
            Brush.Style = bsClear;
        else
            Brush = {cap.FillColor, bsSolid, nullptr};
    }
    void Select(TCanvas& dc) const
    {
        dc.Pen = Pen;
        dc.Brush = Brush;
    }
};

}  // namespace

void DrawLineCap(TCanvas& DC, int32_t Style, const TPoint& From, int32_t Size, const TPoint& At)
{
    TLineCapData data;
    DrawCap(DC, Style, From, Size, At, data);
}

void DrawPathCaps(TCanvas& DC, int PenWidth, const TLineCapPaint& BeginCap, const TLineCapPaint& EndCap,
                  const TPointArray& Points, const TPointTypeArray& Types, const TPathInfo* Info)
{
    if (!IsLineCapStyle(BeginCap.Style) && !IsLineCapStyle(EndCap.Style))
        return;
    TPenBrushRestorer restore(DC);
    const TCapTools begin(BeginCap, PenWidth), end(EndCap, PenWidth);
    TPathInfo temp;
    const TPathInfo& info = ValidPathInfo(Points, Types, Info, temp);
    TLineCapData data;  // one set of arrays for every symbol of the path
    const int32_t len = int32_t(Points.size());
    for (const TPathFigureInfo& f : info.Figures) {
        // A record that does not fit the arrays is passed over like a closed figure.
        if (f.IsClosed || f.FirstNode < 0 || f.LastNode <= f.FirstNode || f.LastNode >= len)
            continue;
        if (BeginCap.Style != lcNone) {
            begin.Select(DC);
            DrawCap(DC, BeginCap.Style, Points[size_t(f.FirstNode) + 1], BeginCap.Size, Points[size_t(f.FirstNode)], data);
        }
        if (EndCap.Style != lcNone) {
            end.Select(DC);
            DrawCap(DC, EndCap.Style, Points[size_t(f.LastNode) - 1], EndCap.Size, Points[size_t(f.LastNode)], data);
        }
    }
}
