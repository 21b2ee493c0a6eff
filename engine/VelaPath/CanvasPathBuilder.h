// The drawing-path builder over a canvas: path geometry builds its figures straight into the
// canvas's path, which the caller then strokes, fills, clips with or turns into a region.
#pragma once

#include "VelaPath/PathDraw.h"

class TCanvas;

class TCanvasPathBuilder : public TPathBuilder {
public:
    explicit TCanvasPathBuilder(TCanvas& canvas) : FCanvas(canvas) {}
    void BeginPath() override;
    void MoveTo(const TPoint& P) override;
    void LineTo(const TPoint& P) override;
    void PolyBezierTo(const TPoint& C1, const TPoint& C2, const TPoint& P) override;
    void CloseFigure() override;
    void EndPath() override;
    void AbortPath() override;

private:
    TCanvas& FCanvas;
};
