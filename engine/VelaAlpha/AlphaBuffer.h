// Off-screen buffer for translucent painting. A control paints into the buffer instead of its
// target; the buffer then blends what was painted onto the target with the control's opacity.
//
// Pixel form, as callers see it (Pixel, Fill values): 32 bits, bytes blue, green, red, T, rows
// top-down; T = 255 marks a pixel nothing has painted, T = 0 a fully opaque one. The bitmap
// underneath keeps T inverted in its alpha channel (alpha = 255 - T): the drawing layer's
// opaque drawing sets alpha to 255, which is exactly "T := 0" for every pixel it touches, so
// painted pixels mark themselves without any extra pass.
#pragma once

#include "platform/Graphics.h"

#include <memory>
#include <utility>

class TAlphaBuffer;
// Draws graphic into the buffer's canvas at (0, 0) (the picture property's fast-buffer painter).
using TAlphaPaintProc = void (*)(void* owner, TAlphaBuffer& buffer, TCanvas& canvas, const TGraphic& graphic);

class TAlphaBuffer {
public:
    explicit TAlphaBuffer(TAlphaBuffer* parent = nullptr);
    virtual ~TAlphaBuffer();
    TAlphaBuffer(const TAlphaBuffer&) = delete;
    TAlphaBuffer& operator=(const TAlphaBuffer&) = delete;

    // Starts painting over rect of target; the caller then draws into Canvas() in buffer
    // coordinates. False while busy, for no target, for an empty rectangle, or when the
    // bitmap cannot be made (the caller then paints directly).
    virtual bool BeginPaint(TCanvas* target, const TRect& rect);
    // Blends what was painted onto the target and ends painting, whatever the result.
    virtual bool EndPaint(int transparency);
    // Renders a graphic at its own size (nullptr empties the buffer). False while painting.
    bool Capture(const TGraphic* graphic, TAlphaPaintProc paintProc, void* owner);
    // Copies srcRect of a captured buffer, scaled to destRect, into dest's pixels.
    bool CopyTo(TAlphaBuffer& dest, const TRect& destRect, const TRect& srcRect) const;
    void Release(bool freeBitmap);

    TAlphaBuffer* Parent() const { return FParent; }
    TCanvas* Canvas() const;  // bound while painting or after a capture
    TCanvas* Target() const { return FTarget; }
    bool Painting() const { return FTarget != nullptr; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Stride() const { return FStride; }
    const TRect& Area() const { return FArea; }
    int AreaWidth() const { return FArea.Width(); }
    int AreaHeight() const { return FArea.Height(); }
    bool Captured() const { return FCaptured; }

    // A pixel in the form described above (0 outside the bitmap).
    uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t value);

private:
    bool Allocate(int w, int h, uint32_t fill, bool exact);
    void BindCanvas();

    TAlphaBuffer* FParent;
    std::unique_ptr<TBitmap> FBitmap;
    bool FBound = false;  // the canvas is bound to the bitmap (the device context exists)
    TCanvas* FTarget = nullptr;
    TRect FArea;
    int FWidth = 0, FHeight = 0, FStride = 0;
    bool FCaptured = false;
};

// Painting into a buffer for a scope. It begins as it is made, when there is a buffer and it can
// begin there; End blends what was painted onto the target. When the scope ends first (an error
// leaving it), what was painted is dropped.
class TAlphaBufferPaint {
public:
    TAlphaBufferPaint(TAlphaBuffer* buffer, TCanvas* target, const TRect& rect)
        : FBuffer(buffer && buffer->BeginPaint(target, rect) ? buffer : nullptr)
    {
    }
    ~TAlphaBufferPaint()
    {
        if (FBuffer)
            FBuffer->EndPaint(100);
    }
    TAlphaBufferPaint(const TAlphaBufferPaint&) = delete;
    TAlphaBufferPaint& operator=(const TAlphaBufferPaint&) = delete;

    // The buffer painted into; nullptr when painting did not begin.
    TAlphaBuffer* Buffer() const { return FBuffer; }
    // Blends what was painted with transparency (0 opaque, 100 or more invisible) and ends.
    void End(int transparency)
    {
        if (TAlphaBuffer* b = std::exchange(FBuffer, nullptr))
            b->EndPaint(transparency);
    }

private:
    TAlphaBuffer* FBuffer;
};

// Blends count source pixels over count destination pixels, both in the bitmap's stored form
// (alpha = 255 - T), by the blend rule of EndPaint. Exposed for the benchmark.
void AlphaBlendRow(const uint32_t* src, uint32_t* dst, int count, int transparency);
