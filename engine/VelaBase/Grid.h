// The alignment grid of a panel: it paints over the active scheme's background and tells how far
// a dragged rectangle must move so that its edges or centre land on grid lines.
#pragma once

#include "VelaBase/Layers.h"

enum TVelaSnap : uint8_t { snLeft, snTop, snRight, snBottom, snCenter, snAll };
using TVelaSnaps = uint8_t;  // bit n for TVelaSnap n
inline constexpr TVelaSnaps SnapBit(TVelaSnap s) { return TVelaSnaps(1u << s); }
enum TVelaGridStyle : uint8_t { gsLines, gsDots };

class TVelaGrid : public TVelaServiceControl {
public:
    const char* ClassName() const override { return "TVelaGrid"; }
    bool IsDocumentRoot() const override { return true; }
    void PaintSelf(TCanvas* canvas, TRect& paintRect) override;

    // Corrects delta so that the rectangle r, moved (mode 0) or resized by handle mode (1..8),
    // lands on the grid of step xSize × ySize shifted by the offsets.
    virtual void DoSnap(const TRect& r, TPoint& delta, int32_t xSize, int32_t ySize, int32_t xOffset,
                        int32_t yOffset, int mode, TVelaSnaps snaps);
    void Snap(const TRect& r, TPoint& delta, int mode) { DoSnap(r, delta, FHorzSize, FVertSize, 0, 0, mode, FSnapStyle); }

    bool SnapToGrid() const { return FSnapToGrid; }
    void SetSnapToGrid(bool v) { FSnapToGrid = v; }
    TVelaSnaps SnapStyle() const { return FSnapStyle; }
    void SetSnapStyle(TVelaSnaps v) { Store(FSnapStyle, v, false); }
    bool ShowPixGrid() const { return FShowPixGrid; }
    void SetShowPixGrid(bool v) { Store(FShowPixGrid, v, false); }
    TVelaGridStyle GridStyle() const { return FGridStyle; }
    void SetGridStyle(TVelaGridStyle v) { Store(FGridStyle, v, false); }
    TColor GridColor() const { return FGridColor; }
    void SetGridColor(TColor v) { Store(FGridColor, v, false); }
    TColor PixColor() const { return FPixColor; }
    void SetPixColor(TColor v) { Store(FPixColor, v, true); }
    int32_t HorzSize() const { return FHorzSize; }
    void SetHorzSize(int32_t v) { Store(FHorzSize, v, false); }
    int32_t VertSize() const { return FVertSize; }
    void SetVertSize(int32_t v) { Store(FVertSize, v, false); }

protected:
    friend class TVelaControl;
    using TVelaServiceControl::TVelaServiceControl;
    void MakeProps() override;
    void AfterCreate() override;

private:
    template <class T>
    void Store(T& field, T value, bool pixOnly)
    {
        if (field == value)
            return;
        field = value;
        if (Visible() && (!pixOnly || FShowPixGrid))
            Redraw();
    }

    bool FSnapToGrid = false;
    TVelaSnaps FSnapStyle = SnapBit(snLeft) | SnapBit(snTop);
    bool FShowPixGrid = false;
    TVelaGridStyle FGridStyle = gsDots;
    TColor FGridColor = 0;
    TColor FPixColor = 0;
    int32_t FHorzSize = 10000;
    int32_t FVertSize = 10000;
};
