// TVelaView: how the panel shows its document: the scale and automatic zoom, the view origin and
// the scroll bars with extra space around the document, the conversions between document units
// and client pixels, and the paint pipeline from the window's paint through an off-screen bitmap
// to the schemes, with the frame, shadow and space fill around the document, the editing overlays
// and invalidation. The paint in progress (canvas, area, origin, scale, export and device flags)
// is the paint context; nested paints save and restore it through the paint list. Operations the
// panel makes virtual (PaintDocument, the overlays, InvalidateControl) are called through the
// panel; this part holds their default behaviour.
#pragma once

#include "VelaBase/PaintList.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>

class TVelaPanel;
class TVelaControl;
class TAlphaBuffer;
class TRegion;

class TVelaView {
public:
    explicit TVelaView(TVelaPanel& panel);
    ~TVelaView();
    TVelaView(const TVelaView&) = delete;
    TVelaView& operator=(const TVelaView&) = delete;

    // --- scale, zoom, scrolling --------------------------------------------------------------------
    int32_t Scale() const { return FScale; }
    void SetScale(int32_t v);
    bool AutoZoom() const { return FAutoZoom; }
    void SetAutoZoom(bool v);
    // Scales to newScale and centres r (document units), or the client area's centre.
    void ZoomTo(int32_t newScale, const TRect* r = nullptr);
    void FitClientToDocument();
    void UpdateScrollBars();
    void UpdateOrigin();
    int32_t HorzExtraSpace() const { return FHorzExtraSpace; }
    void SetHorzExtraSpace(int32_t v);
    int32_t VertExtraSpace() const { return FVertExtraSpace; }
    void SetVertExtraSpace(int32_t v);
    // The client area in document units; a change is notified as nkViewMoved.
    TRect VisibleDocRect() const { return FVisibleDocRect; }
    // The client position of document point (0, 0) is (-OriginX, -OriginY); during a paint, that of
    // the paint.
    int32_t OriginX() const { return FOriginX; }
    int32_t OriginY() const { return FOriginY; }

    // Document to client pixels and back, at the scale and the view origin.
    TPoint DocToClient(TPoint p) const;
    TPoint ClientToDoc(TPoint p) const;
    TRect DocToClientRect(const TRect& r) const;
    TRect ClientToDocRect(const TRect& r) const;

    // --- the window's side -----------------------------------------------------------------------
    // Paints updateRect (client pixels) through the off-screen bitmap, which grows to the largest
    // area seen and is kept.
    void PaintWindow(const TRect& updateRect);
    void WindowResized();
    // The panel is going: nothing paints from now on.
    void StopPainting() { FDestroying = true; }

    // --- painting ------------------------------------------------------------------------------
    // Paints the document (or control) into canvas over paintRect, with document point (origin)
    // at paintRect's top-left, at scale.
    void PaintTo(TCanvas* canvas, const TRect& paintRect, TPoint origin, int32_t scale, TVelaControl* control,
                 bool clip, bool childrenOnly, bool selectedOnly, bool forExport, bool deviceFlag1 = false,
                 bool deviceFlag2 = false);
    // The active scheme as the window would show it at scale, into bitmap (document at 0, 0),
    // translucency included, without frame, shadow, grid or selection marks.
    void PaintToBitmap(TBitmap& bitmap, int32_t scale);
    void PaintDocument(TCanvas* canvas, TVelaControl* control, bool childrenOnly, bool selectedOnly);
    void PaintEditPoints(TCanvas* canvas);
    void PaintLinkTarget(TCanvas* canvas);
    void PaintSelectionMarks(TCanvas* canvas);
    // The eight selection handles in client pixels; nullptr without selection, or while the
    // selection is hidden.
    std::unique_ptr<TRegion> SelectionMarksRegion();
    void PaintRubberBand(TCanvas* canvas);
    // The outline and diagonals that stand for a control with nothing to show, at paintRect.
    void PaintPlaceholder(TCanvas* canvas, const TRect& paintRect);
    bool NeedDocFrame() const;
    void InvalidateDocRect(const TRect& r);
    // Invalidates the control's area; true when the control lies on the scheme that is shown.
    bool InvalidateControl(TVelaControl* control);

    // --- the paint in progress ---------------------------------------------------------------------
    // Set while the window's paint is served.
    bool InPaint() const { return FInPaint; }
    TCanvas* PaintCanvas() const { return FPaintCanvas; }
    // The area being painted (client pixels) and its size.
    const TRect& CurrentPaintRect() const { return FCurrentPaintRect; }
    // The area being painted in document units, grown by two pixels on every side: bounds that
    // meet the area once converted to pixels, whatever the rounding, meet this rectangle.
    TRect CurrentPaintDocRect() const;
    int32_t PaintWidth() const { return FPaintWidth; }
    int32_t PaintHeight() const { return FPaintHeight; }
    bool ForExport() const { return FForExport; }
    // Handed to the shapes: the first to the path builder, the second to bitmap brush fills.
    uint8_t DeviceFlag1() const { return FDeviceFlag1; }
    uint8_t DeviceFlag2() const { return FDeviceFlag2; }
    TVelaPaintContext GetPaintContext() const;
    void SetPaintContext(const TVelaPaintContext& c);
    // For a scope, the view maps the document onto a canvas whose (0, 0) is the corner of the
    // paint area (an alpha buffer laid over it), and gives back the paint context as it was.
    class TAreaAtCorner {
    public:
        TAreaAtCorner(TVelaView& view, TCanvas* canvas);
        ~TAreaAtCorner() { FView.SetPaintContext(FSaved); }
        TAreaAtCorner(const TAreaAtCorner&) = delete;
        TAreaAtCorner& operator=(const TAreaAtCorner&) = delete;

    private:
        TVelaView& FView;
        TVelaPaintContext FSaved;
    };
    TVelaPaintList& PaintList() { return FPaintList; }

    // Where translucent controls are composed; the view's own unless one is given.
    TAlphaBuffer* AlphaBuffer() const { return FAlphaBuffer; }
    void SetAlphaBuffer(TAlphaBuffer* buffer) { FAlphaBuffer = buffer; }

private:
    TVelaPanel& FPanel;
    int32_t FScale = 100;
    bool FAutoZoom = false;
    int32_t FHorzExtraSpace = 0;
    int32_t FVertExtraSpace = 0;
    TRect FVisibleDocRect;
    int32_t FOriginX = 0;
    int32_t FOriginY = 0;
    // The paint context.
    TCanvas* FPaintCanvas = nullptr;
    TRect FCurrentPaintRect;
    int32_t FPaintWidth = 0;
    int32_t FPaintHeight = 0;
    bool FForExport = false;
    uint8_t FDeviceFlag1 = 0;
    uint8_t FDeviceFlag2 = 0;
    // The view origin and scale from before the outermost paint.
    int32_t FSavedOriginX = 0;
    int32_t FSavedOriginY = 0;
    int32_t FSavedScale = 100;
    bool FInPaint = false;
    bool FDestroying = false;
    std::unique_ptr<TBitmap> FOffscreen;
    int FOffscreenMaxW = 0;
    int FOffscreenMaxH = 0;
    std::unique_ptr<TAlphaBuffer> FOwnAlphaBuffer;
    TAlphaBuffer* FAlphaBuffer = nullptr;
    TVelaPaintList FPaintList{this};
};
