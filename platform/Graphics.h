// The drawing layer: pens, brushes, fonts, 32-bit bitmaps and the canvas that draws on them.
// It keeps the window system's pixel conventions: right and bottom edges are exclusive, a
// one-pixel pen inks the pixel grid, lines leave out their last pixel, shapes are aliased.
// Only text is antialiased.
#pragma once

#include "platform/Colors.h"
#include "platform/Region.h"
#include "platform/Types.h"
#include "platform/graphics/Graphic.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCanvas;
class TBitmap;

// ---- pens ----------------------------------------------------------------------------------
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// Pen modes in the order documents number them (pmCopy = 4).
enum TPenMode {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
// The same modes as binary raster operation codes.
enum TRop2 {
    R2_BLACK = 1, R2_NOTMERGEPEN, R2_MASKNOTPEN, R2_NOTCOPYPEN, R2_MASKPENNOT, R2_NOT, R2_XORPEN,
    R2_NOTMASKPEN, R2_MASKPEN, R2_NOTXORPEN, R2_NOP, R2_MERGENOTPEN, R2_COPYPEN, R2_MERGEPENNOT,
    R2_MERGEPEN, R2_WHITE
};
int PenModeToRop2(TPenMode mode);
TPenMode Rop2ToPenMode(int rop2);

// Ends and joins of geometric pens (cosmetic pens have neither).
enum TPenCap { pcRound, pcSquare, pcFlat };
enum TPenJoinStyle { pjsRound, pjsBevel, pjsMiter };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;  // pixels; 0 and 1 both give the one-pixel cosmetic pen
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
    // A geometric pen scales its dashes with its width and has the given cap and join. A plain
    // pen wider than one pixel has round caps and joins and is always solid.
    bool Geometric = false;
    TPenCap Cap = pcRound;
    TPenJoinStyle Join = pjsRound;
    friend bool operator==(const TPen&, const TPen&) = default;
};

// ---- brushes -------------------------------------------------------------------------------
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    // A pattern bitmap (not owned) replaces the solid colour; it is anchored to the brush origin.
    const TBitmap* Bitmap = nullptr;
    friend bool operator==(const TBrush&, const TBrush&) = default;
};

// ---- fonts ---------------------------------------------------------------------------------
enum TFontPitch { fpDefault, fpVariable, fpFixed };
enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

struct TFont {
    std::string Name = "Arial";
    // Pixels; negative: character (EM) height, positive: cell height, 0: the default size.
    int Height = -11;
    int PixelsPerInch = 96;
    TColor Color = clWindowText;
    TFontStyles Style = 0;
    TFontPitch Pitch = fpDefault;
    int Charset = 1;
    int Escapement = 0;  // tenths of a degree, counter-clockwise
    int Size() const;    // points, from Height and PixelsPerInch
    void SetSize(int points);
    friend bool operator==(const TFont&, const TFont&) = default;
};

struct TTextMetric {
    int tmHeight = 0, tmAscent = 0, tmDescent = 0, tmInternalLeading = 0, tmExternalLeading = 0;
    int tmAveCharWidth = 0, tmMaxCharWidth = 0;
    bool tmTrueType = false;
};
struct TOutlineTextMetric {
    int otmEMSquare = 0;
    int otmAscent = 0, otmDescent = 0, otmLineGap = 0;  // design units
    TTextMetric otmTextMetrics;
};
struct TABC {
    int abcA = 0, abcB = 0, abcC = 0;
};

// Flags of the formatted text drawing.
enum : unsigned {
    DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4, DT_BOTTOM = 8, DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100, DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800
};
// Options of ExtTextOut.
enum : unsigned { ETO_OPAQUE = 2, ETO_CLIPPED = 4 };

// ---- bitmaps -------------------------------------------------------------------------------
// How a bitmap's fourth byte is read: ignored (always opaque, the default; raster operations
// are exact) or defined (a straight alpha channel).
enum TAlphaFormat { afIgnored, afDefined };

struct TBitmapImpl;

class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int width, int height);
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    std::string ClassName() const override { return "TBitmap"; }
    int Width() const override;
    int Height() const override;
    bool Empty() const override { return Width() == 0 || Height() == 0; }
    // Pixels are kept; new ones are black. Sizes beyond MaxBitmapSide raise EInvalidGraphic.
    void SetSize(int width, int height);
    void Assign(const TBitmap& source);
    std::unique_ptr<TGraphic> Clone() const override;

    TAlphaFormat AlphaFormat() const;
    void SetAlphaFormat(TAlphaFormat format);  // pixels are kept as they are

    // Top-down rows of 32-bit pixels 0xAARRGGBB (bytes blue, green, red, fourth).
    uint32_t* ScanLine(int y);
    const uint32_t* ScanLine(int y) const;
    int Stride() const;  // bytes per row: 4 x Width
    TColor Pixel(int x, int y) const;  // clNone outside
    void SetPixel(int x, int y, TColor c);
    void Fill(uint32_t pixel);

    // The colour treated as transparent when the bitmap is drawn with Transparent set. The
    // default, clDefault, means the colour of the bottom-left pixel.
    bool Transparent() const override { return FTransparent; }
    void SetTransparent(bool value) override;
    TColor TransparentColor() const;  // resolved (bottom-left pixel for clDefault)
    TColor TransparentColorValue() const { return FTransparentColor; }
    void SetTransparentColor(TColor c);

    TCanvas& Canvas();

    void Draw(TCanvas& canvas, const TRect& r) const override;
    // The window system's BMP file form: read 1, 4, 8, 16, 24 and 32 bits per pixel; written as
    // 32 bits per pixel, top-down rows.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;

    // Changes made through the canvas do not notify; call Modified after editing pixels.
    void Modified() { Changed(); }

    TBitmapImpl* Impl() const { return FImpl.get(); }

private:
    std::unique_ptr<TBitmapImpl> FImpl;
    bool FTransparent = false;
    TColor FTransparentColor = clDefault;
};

inline constexpr int MaxBitmapSide = 32767;
inline constexpr int64_t MaxBitmapPixels = int64_t(1) << 26;  // 64 M pixels, 256 MB

// ---- canvas --------------------------------------------------------------------------------
// How far beyond the device a dashed line is dashed as a whole, in pixels: within it the dashes
// follow the whole length of the line, so that an update area gets the dashes of the whole paint;
// a line reaching farther is dashed only near what is shown, with the work of what is seen.
inline constexpr int WholeDashReach = 1 << 15;

enum TBkMode { TRANSPARENT = 1, OPAQUE = 2 };
enum TCopyMode { cmSrcCopy, cmSrcInvert, cmSrcAnd, cmSrcPaint, cmDstInvert };

struct TCanvasImpl;

// A canvas draws on a device: a bitmap's pixels or a metafile recording. Pen, Brush and Font
// are plain state read by every call, as the window system's selected objects are.
class TCanvas {
public:
    explicit TCanvas(TBitmap* bitmap);
    explicit TCanvas(std::unique_ptr<TCanvasImpl> impl);
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;
    TCopyMode CopyMode = cmSrcCopy;

    TBitmap* Bitmap() const;  // the bitmap drawn on, or nullptr
    // Whether the device records figures rather than pixels (a vector file's page): what a
    // bitmap's canvas works out pixel by pixel it keeps as strokes, fills, text and images.
    bool RecordsVectors() const;
    // On a device that records vectors: everything drawn until the matching EndOpacity is seen
    // through with opacity percent (0 to 100) as one group. Elsewhere nothing happens (a bitmap's
    // translucency is the alpha buffer's).
    void BeginOpacity(int percent);
    void EndOpacity();
    // Back to a new canvas's pen, brush, font, clipping, modes and brush origin.
    void ResetState();
    TRect DeviceRect() const;  // (0, 0, width, height) of the device

    // Pen position and lines: a line leaves out its end point.
    TPoint PenPos() const { return FPenPos; }
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(const TPoint* pts, int count);
    void Polygon(const TPoint* pts, int count);
    void PolyBezier(const TPoint* pts, int count);    // 1 + 3k points
    void PolyBezierTo(const TPoint* pts, int count);  // 3k points from the pen position
    void SetPolyFillMode(TPolyFillMode mode) { FFillMode = mode; }
    TPolyFillMode PolyFillMode() const { return FFillMode; }

    // Shapes in bounding rectangles: outlined with the pen, filled with the brush. Without a pen
    // they cover their rectangle less its right column and bottom row.
    void Rectangle(int l, int t, int r, int b);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int l, int t, int r, int b, int w, int h);
    void Ellipse(int l, int t, int r, int b);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    // Arcs run counter-clockwise from the ray through (x3, y3) to the ray through (x4, y4).
    void Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4);
    void Pie(int l, int t, int r, int b, int x3, int y3, int x4, int y4);
    void Chord(int l, int t, int r, int b, int x3, int y3, int x4, int y4);

    // Brush fills of exact rectangles and regions (no pen).
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void InvertRect(const TRect& r);
    void FillRgn(const TRegion& rgn);
    void InvertRgn(const TRegion& rgn);
    void DrawFocusRect(const TRect& r);

    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor c);

    // Raster operation of the pen (the same as Pen.Mode).
    int GetROP2() const { return PenModeToRop2(Pen.Mode); }
    void SetROP2(int rop2) { Pen.Mode = Rop2ToPenMode(rop2); }
    // Background of text and of the gaps of styled pens: opaque by default for a solid brush.
    void SetBkMode(int mode) { FBkMode = mode; }
    int BkMode() const;
    void SetBkColor(TColor c) { FBkColor = c; }
    TColor BkColor() const;

    // Hatch and pattern brushes repeat from this point.
    TPoint BrushOrigin() const { return FBrushOrigin; }
    void SetBrushOrigin(const TPoint& p) { FBrushOrigin = p; }

    // Clipping: no clip region means the whole device.
    bool HasClipRgn() const { return FClip != nullptr; }
    std::unique_ptr<TRegion> GetClipRgn() const;  // nullptr when there is none
    const TRegion* ClipRegion() const { return FClip.get(); }  // the canvas's own, not a copy
    void SelectClipRgn(const TRegion* rgn);      // nullptr removes clipping
    void IntersectClipRect(const TRect& r);
    TRect ClipRect() const;  // the clip box, or the device rectangle

    // Blits. Stretching takes the nearest pixel.
    void Draw(int x, int y, const TGraphic& graphic);
    void StretchDraw(const TRect& r, const TGraphic& graphic);
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& src);
    void StretchBlt(const TRect& dest, const TBitmap& bitmap, const TRect& src);
    // Draws a bitmap with a defined alpha channel over the canvas by that alpha (source-over).
    void AlphaBlend(const TRect& dest, const TBitmap& bitmap, const TRect& src);
    // Copies src of bitmap into dest, leaving pixels of colour transparent unchanged.
    void TransparentBlt(const TRect& dest, const TBitmap& bitmap, const TRect& src, TColor transparent);

    // Text, in UTF-8. TextOut places the top-left corner of the text cell at (x, y), rotated by
    // the font's escapement around that point.
    void TextOut(int x, int y, const std::string& text);
    void TextRect(const TRect& r, int x, int y, const std::string& text);
    TSize TextExtent(const std::string& text);
    int TextWidth(const std::string& text) { return TextExtent(text).cx; }
    int TextHeight(const std::string& text) { return TextExtent(text).cy; }
    // One advance per character (code point) in dx, or none for the font's own advances.
    void ExtTextOut(int x, int y, unsigned options, const TRect* r, const std::string& text,
                    const int* dx);
    bool GetTextMetrics(TTextMetric& tm);
    bool GetOutlineTextMetrics(TOutlineTextMetric& otm);
    // Widths of the single-byte (Windows-1252) codes first..last.
    bool GetCharWidth32(int first, int last, int* widths);
    bool GetCharABCWidths(int first, int last, TABC* abc);
    // Formatted text: returns the height of the text; DT_CALCRECT sets r's right and bottom.
    int DrawText(const std::string& text, TRect& r, unsigned flags);

    // Paths. Between BeginPath and EndPath the line and shape calls add figures to the path
    // instead of drawing.
    void BeginPath();
    void EndPath();
    void AbortPath();
    void CloseFigure();
    bool InPath() const { return FPathOpen; }
    void StrokePath();
    void FillPath();
    void StrokeAndFillPath();
    // The region of the closed path (the path is consumed); nullptr when there is none.
    std::unique_ptr<TRegion> PathToRegion();
    // Combines the path's region with the clip; false without a path.
    bool SelectClipPath(TRegionCombine mode);

    TCanvasImpl* Impl() const { return FImpl.get(); }

private:
    friend struct TCanvasImpl;
    std::unique_ptr<TCanvasImpl> FImpl;
    std::unique_ptr<TRegion> FClip;
    uint32_t FClipVersion = 1;  // changes with every change of FClip, so painters resync lazily
    void ClipChanged() { FClipVersion = FClipVersion >= UINT32_MAX - 1 ? 1 : FClipVersion + 1; }
    TPoint FPenPos;
    TPoint FBrushOrigin;
    TPolyFillMode FFillMode = ALTERNATE;
    int FBkMode = 0;  // 0: follow the brush
    TColor FBkColor = clDefault;
    bool FPathOpen = false;
};

// An opacity group for a scope (see TCanvas::BeginOpacity).
class TCanvasOpacity {
public:
    TCanvasOpacity(TCanvas& canvas, int percent) : FCanvas(canvas) { FCanvas.BeginOpacity(percent); }
    ~TCanvasOpacity() { FCanvas.EndOpacity(); }
    TCanvasOpacity(const TCanvasOpacity&) = delete;
    TCanvasOpacity& operator=(const TCanvasOpacity&) = delete;

private:
    TCanvas& FCanvas;
};

// Selects a copy of rgn into the canvas as the window system's call does.
inline void SelectClipRgn(TCanvas& canvas, const TRegion* rgn) { canvas.SelectClipRgn(rgn); }
