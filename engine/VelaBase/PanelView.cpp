// The panel's view geometry: scale, origin and the conversions between document units and
// client pixels, and invalidation. The window itself joins through the platform's scrolling
// window control.
#include "VelaBase/Panel.h"

#include "VelaBase/Schemes.h"
#include "VelaUtils/Units.h"

void TVelaPanel::SetScale(int32_t v)
{
    v = std::clamp<int32_t>(v, 1, 50000);
    if (v == FScale)
        return;
    FScale = v;
    DoNotify(nullptr, nkScaleChanged);
    InvalidateControl(nullptr);
}

TPoint TVelaPanel::DocToClient(TPoint p) const
{
    return {MulDiv(p.X, FScale, 100000) - OriginX, MulDiv(p.Y, FScale, 100000) - OriginY};
}

TPoint TVelaPanel::ClientToDoc(TPoint p) const
{
    return {MulDiv(p.X + OriginX, 100000, FScale), MulDiv(p.Y + OriginY, 100000, FScale)};
}

TRect TVelaPanel::DocToClientRect(const TRect& r) const
{
    return {MulDiv(r.Left, FScale, 100000) - OriginX, MulDiv(r.Top, FScale, 100000) - OriginY,
            MulDiv(r.Right, FScale, 100000) - OriginX, MulDiv(r.Bottom, FScale, 100000) - OriginY};
}

TRect TVelaPanel::ClientToDocRect(const TRect& r) const
{
    TPoint a = ClientToDoc(r.TopLeft()), b = ClientToDoc(r.BottomRight());
    return {a.X, a.Y, b.X, b.Y};
}

TVelaPaintContext TVelaPanel::GetPaintContext() const
{
    TVelaPaintContext c;
    c.Canvas = PaintCanvas;
    c.OriginX = OriginX;
    c.OriginY = OriginY;
    c.Scale = FScale;
    c.PaintRect = CurrentPaintRect;
    c.PaintWidth = PaintWidth;
    c.PaintHeight = PaintHeight;
    c.ForExport = ForExport;
    c.DeviceFlag1 = DeviceFlag1;
    c.DeviceFlag2 = DeviceFlag2;
    return c;
}

void TVelaPanel::SetPaintContext(const TVelaPaintContext& c)
{
    PaintCanvas = c.Canvas;
    OriginX = c.OriginX;
    OriginY = c.OriginY;
    FScale = c.Scale;
    CurrentPaintRect = c.PaintRect;
    PaintWidth = c.PaintWidth;
    PaintHeight = c.PaintHeight;
    ForExport = c.ForExport != 0;
    DeviceFlag1 = c.DeviceFlag1;
    DeviceFlag2 = c.DeviceFlag2;
}

bool TVelaPanel::InvalidateControl(TVelaControl* control)
{
    if (!FHasWindow)
        return false;
    if (!control)
        return true;
    if (control->UpdateCount() > 0)
        return false;
    bool onShown = (control->Parent() == FSchemes) || (control->ParentScheme() == FActiveScheme && FActiveScheme);
    return onShown;
}
