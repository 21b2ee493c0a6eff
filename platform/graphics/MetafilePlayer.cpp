/*
 * Replays enhanced and Windows metafile records on a TCanvas. Play saves the canvas, picks a
 * format by its signature and walks the records; each one either changes the state in S or draws.
 * Pen, brush and font reach the canvas just before a shape needs them, while clip changes go there
 * at once. Coordinates stay logical in S and pass through Map when used. A malformed record ends
 * the walk by exception, after which the canvas is still restored and what was drawn remains.
 */
#include "platform/graphics/MetafilePlayer.h"

#include "platform/CodePage.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"
#include "platform/graphics/BmpFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <vector>

namespace {

// Limits that keep hostile files cheap: nested saved states, how far outside the destination a
// coordinate may land before it is pinned (the rasteriser works in fixed point), the largest
// pen and font in pixels.
constexpr size_t kMaxSavedStates = 1024;
// About four million pixels either way. Round applies it before converting to int32_t, which holds
// it with room to spare.
constexpr double kCoordLimit = double(1 << 22);
constexpr double kMaxPenPixels = 4096;
constexpr double kMaxFontPixels = 16384;

// Record and object codes of the two formats.
enum : uint32_t {
    EMR_HEADER = 1, EMR_POLYBEZIER = 2, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6, EMR_POLYPOLYLINE = 7, EMR_POLYPOLYGON = 8, EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10, EMR_SETVIEWPORTEXTEX = 11, EMR_SETVIEWPORTORGEX = 12, EMR_EOF = 14,
    EMR_SETPIXELV = 15, EMR_SETMAPMODE = 17, EMR_SETBKMODE = 18, EMR_SETPOLYFILLMODE = 19,
    EMR_SETROP2 = 20, EMR_SETTEXTALIGN = 22, EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25,
    EMR_MOVETOEX = 27, EMR_EXCLUDECLIPRECT = 29, EMR_INTERSECTCLIPRECT = 30, EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34, EMR_SETWORLDTRANSFORM = 35, EMR_MODIFYWORLDTRANSFORM = 36,
    EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40,
    // The Windows metafile shapes are translated to these codes as well, so that Shape serves both
    // formats.
    EMR_ELLIPSE = 42, EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44, EMR_ARC = 45, EMR_CHORD = 46,
    EMR_PIE = 47, EMR_CREATEPALETTE = 49, EMR_LINETO = 54, EMR_BEGINPATH = 59, EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61, EMR_FILLPATH = 62, EMR_STROKEANDFILLPATH = 63, EMR_STROKEPATH = 64,
    EMR_ABORTPATH = 68, EMR_EXTSELECTCLIPRGN = 75, EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTA = 83, EMR_EXTTEXTOUTW = 84,
    EMR_POLYBEZIER16 = 85, EMR_POLYGON16 = 86, EMR_POLYLINE16 = 87, EMR_POLYBEZIERTO16 = 88,
    EMR_POLYLINETO16 = 89, EMR_POLYPOLYLINE16 = 90, EMR_POLYPOLYGON16 = 91,
    EMR_CREATEMONOBRUSH = 93, EMR_CREATEDIBPATTERNBRUSHPT = 94, EMR_EXTCREATEPEN = 95,
};
enum : uint16_t {
    META_EOF = 0x0000, META_SAVEDC = 0x001E, META_SETBKMODE = 0x0102, META_SETROP2 = 0x0104,
    META_SETPOLYFILLMODE = 0x0106, META_RESTOREDC = 0x0127, META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E, META_DELETEOBJECT = 0x01F0, META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209, META_SETWINDOWORG = 0x020B, META_SETWINDOWEXT = 0x020C,
    META_OFFSETWINDOWORG = 0x020F, META_LINETO = 0x0213, META_MOVETO = 0x0214,
    META_CREATEPENINDIRECT = 0x02FA, META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC, META_POLYGON = 0x0324, META_POLYLINE = 0x0325,
    META_EXCLUDECLIPRECT = 0x0415, META_INTERSECTCLIPRECT = 0x0416, META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B, META_SETPIXEL = 0x041F, META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538, META_ROUNDRECT = 0x061C, META_ARC = 0x0817, META_PIE = 0x081A,
    META_CHORD = 0x0830, META_EXTTEXTOUT = 0x0A32, META_DIBSTRETCHBLT = 0x0B41,
    META_STRETCHDIB = 0x0F43,
    // Objects that take a slot in the table though they draw nothing here.
    META_CREATEPALETTE = 0x00F7, META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_CREATEPATTERNBRUSH = 0x01F9, META_CREATEREGION = 0x06FF,
};
// The order matters: Map treats the range from MM_LOMETRIC to MM_TWIPS as the metric modes.
enum { MM_TEXT = 1, MM_LOMETRIC, MM_HIMETRIC, MM_LOENGLISH, MM_HIENGLISH, MM_TWIPS, MM_ISOTROPIC, MM_ANISOTROPIC };
enum { TA_UPDATECP = 1, TA_RIGHT = 2, TA_CENTER = 6, TA_BOTTOM = 8, TA_BASELINE = 24 };
enum { BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2 };
enum { PS_NULL = 5, PS_INSIDEFRAME = 6, PS_GEOMETRIC = 0x10000 };

// The width stays in logical units until ApplyPen, because the mapping may change between
// selecting the pen and drawing with it.
struct TLogPen {
    uint32_t Style = 0;
    double Width = 0;  // logical units; 0 is the one-pixel pen
    TColor Color = clBlack;
};
struct TLogBrush {
    uint32_t Style = BS_SOLID;
    TColor Color = clWhite;
    uint32_t Hatch = 0;
};
struct TLogFont {
    double Height = 0;  // logical units, the sign as the window system's
    int Escapement = 0;
    int Weight = 400;
    bool Italic = false, Underline = false, StrikeOut = false;
    int Charset = 0;
    std::string Face;
};

// okNone marks an unused slot; okOther fills a slot without any effect when selected.
enum TObjKind { okNone, okPen, okBrush, okFont, okOther };
struct TObj {
    // Says which of the members below counts; the others keep their defaults.
    TObjKind Kind = okNone;
    TLogPen Pen;
    TLogBrush Brush;
    TLogFont Font;
};

// Row-vector affine transform: x' = M11 x + M21 y + Dx, y' = M12 x + M22 y + Dy.
struct TXform {
    double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
};
// a, then b.
TXform Multiply(const TXform& a, const TXform& b)
{
    // The order matters: doubling, then moving by 10 gives 2x + 10, while moving first and then
    // doubling gives 2x + 20.
    return {a.M11 * b.M11 + a.M12 * b.M21, a.M11 * b.M12 + a.M12 * b.M22,
            a.M21 * b.M11 + a.M22 * b.M21, a.M21 * b.M12 + a.M22 * b.M22,
            a.Dx * b.M11 + a.Dy * b.M21 + b.Dx, a.Dx * b.M12 + a.Dy * b.M22 + b.Dy};
}

// The part of a device context that records change and SaveDC keeps.
struct TDcState {
    TLogPen Pen;
    TLogBrush Brush;
    TLogFont Font;
    TColor TextColor = clBlack;
    TColor BkColor = clWhite;
    int BkMode = OPAQUE;
    uint32_t TextAlign = 0;
    TPolyFillMode FillMode = ALTERNATE;
    int Rop2 = R2_COPYPEN;
    int MapMode = MM_TEXT;
    // Extents begin at 1 and the records that set them refuse 0, because Map divides by the
    // window's.
    double WinOrgX = 0, WinOrgY = 0, WinExtX = 1, WinExtY = 1;
    double VpOrgX = 0, VpOrgY = 0, VpExtX = 1, VpExtY = 1;
    TXform World;
    double PosX = 0, PosY = 0;           // current position, logical
    // Saved states share the region, so it is const: ClipRect builds a new one instead of changing
    // it.
    std::shared_ptr<const TRegion> Clip;  // nullptr: the clip the replay began with
};

// A record's bytes, read only within its size.
struct TRec {
    // In enhanced metafiles P is the record's start, so parameters begin at offset 8; in Windows
    // metafiles it is the first parameter, after the size and function.
    const uint8_t* P;
    size_t Size;
    // The readers do not check the offset. A call of Need or a count check has to come first.
    int32_t I32(size_t off) const { return int32_t(GetLE32(P + off)); }
    uint32_t U32(size_t off) const { return GetLE32(P + off); }
    int16_t I16(size_t off) const { return int16_t(GetLE16(P + off)); }
    uint16_t U16(size_t off) const { return GetLE16(P + off); }
    float F32(size_t off) const
    {
        // Copying the bits avoids reading a float through an integer's address.
        uint32_t u = U32(off);
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
};

// Stops the replay at a malformed record.
struct EMalformed {};

// Drops the top byte, which leaves red in the lowest byte, then green and blue.
TColor ColorRef(uint32_t c) { return TColor(c & 0xFFFFFF); }

// Gives the code page for byte strings written in the selected font: 204 leads to 1251 for
// Cyrillic. Charsets not listed, 0 among them, are read as 1252.
int CharsetCodePage(int charset)
{
    switch (charset) {
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 238: return 1250;
    default: return 1252;
    }
}

// Serves one replay: the members start at the defaults of a fresh device context and Play does not
// reset them, so PlayMetafile makes a new player for each call.
class TPlayer {
public:
    TPlayer(TCanvas& canvas, const TRect& dest) : C(canvas), Dest(dest) {}

    TMetafilePlayResult Play(const uint8_t* d, size_t n)
    {
        SaveCanvas();
        try {
            // Data with neither signature is tried as a bare Windows metafile, and PlayWmf checks
            // that header itself.
            if (n >= 88 && GetLE32(d) == EMR_HEADER && GetLE32(d + 40) == 0x464D4520)
                PlayEmf(d, n);
            else if (n >= 22 && GetLE32(d) == 0x9AC6CDD7)
                PlayPlaceable(d, n);
            else
                PlayWmf(d, n, nullptr);
        } catch (const EMalformed&) {
            // Drawn keeps its count, so the caller can tell a partly drawn picture from one where
            // nothing appeared.
            Result.Malformed = true;
        } catch (const std::exception&) {
            Result.Malformed = true;
        }
        RestoreCanvas();
        return Result;
    }

private:
    TCanvas& C;
    TRect Dest;
    TMetafilePlayResult Result;
    // What the records have set so far. The canvas may lag behind it until the next shape applies
    // pen, brush or font.
    TDcState S;
    std::vector<TDcState> Saved;
    std::vector<TObj> Objects;
    bool Wmf = false;
    // Enhanced metafiles: the picture frame in reference-device pixels, and that device's
    // pixels per millimetre (for the metric mapping modes).
    double FrameL = 0, FrameT = 0, FrameW = 1, FrameH = 1, PxPerMmX = 96 / 25.4, PxPerMmY = 96 / 25.4;
    // Windows metafiles: the free slots of the object table below its high-water mark.
    std::set<size_t> FreeSlots;
    // Slots from here up have not been handed out yet; those freed below it are in FreeSlots.
    size_t HighWater = 0;

    // What the caller had, put back at the end.
    TPen OldPen;
    TBrush OldBrush;
    TFont OldFont;
    TPoint OldPos;
    TPolyFillMode OldFill = ALTERNATE;
    int OldBkMode = 0;
    TColor OldBkColor = clDefault;
    std::unique_ptr<TRegion> OldClip;
    TRegion BaseClip;

    [[noreturn]] static void Bad() { throw EMalformed(); }

    void SaveCanvas()
    {
        OldPen = C.Pen;
        OldBrush = C.Brush;
        OldFont = C.Font;
        OldPos = C.PenPos();
        OldFill = C.PolyFillMode();
        OldBkMode = C.BkMode();
        OldBkColor = C.BkColor();
        OldClip = C.GetClipRgn();
        // The destination may be mirrored, so its corners are sorted first. Joined with the
        // caller's own clip below, this bounds the whole replay.
        BaseClip = TRegion::FromRect({std::min(Dest.Left, Dest.Right), std::min(Dest.Top, Dest.Bottom),
                                      std::max(Dest.Left, Dest.Right), std::max(Dest.Top, Dest.Bottom)});
        if (OldClip)
            BaseClip.Combine(*OldClip, RGN_AND);
        C.SelectClipRgn(&BaseClip);
    }

    void RestoreCanvas()
    {
        // A file may end inside a path. Left open, it would take up whatever the caller draws
        // next.
        if (C.InPath())
            C.AbortPath();
        C.Pen = OldPen;
        C.Brush = OldBrush;
        C.Font = OldFont;
        C.MoveTo(OldPos.X, OldPos.Y);
        C.SetPolyFillMode(OldFill);
        // The canvas's background follows its brush unless set: keep it following when it did.
        C.SetBkMode(0);
        if (C.BkMode() != OldBkMode)
            C.SetBkMode(OldBkMode);
        C.SetBkColor(clDefault);
        if (C.BkColor() != OldBkColor)
            C.SetBkColor(OldBkColor);
        C.SelectClipRgn(OldClip.get());
    }

    // ---- coordinates --------------------------------------------------------------------

    void Map(double x, double y, double& ox, double& oy) const
    {
        // With a window 100 wide at origin 0 and a destination from 0 to 200, x = 25 lands on 50.
        // A negative extent mirrors the axis.
        if (Wmf) {
            // The window set by the records (or the placeable bounding box) fills the destination.
            ox = Dest.Left + (x - S.WinOrgX) * Dest.Width() / S.WinExtX;
            oy = Dest.Top + (y - S.WinOrgY) * Dest.Height() / S.WinExtY;
            return;
        }
        // An enhanced metafile's point goes through the world transform, then from window to
        // viewport in the reference device's pixels, and at last from the picture frame to the
        // destination.
        const TXform& w = S.World;
        double px = w.M11 * x + w.M21 * y + w.Dx, py = w.M12 * x + w.M22 * y + w.Dy;
        double sx = 1, sy = 1;
        switch (S.MapMode) {
        case MM_ISOTROPIC:
        case MM_ANISOTROPIC:
            sx = S.VpExtX / S.WinExtX;
            sy = S.VpExtY / S.WinExtY;
            if (S.MapMode == MM_ISOTROPIC) {
                // Both axes take the smaller scale but keep their own direction: 2 and -3 become 2
                // and -2.
                double m = std::min(std::fabs(sx), std::fabs(sy));
                sx = std::copysign(m, sx);
                sy = std::copysign(m, sy);
            }
            break;
        // For the metric modes sx first holds millimetres per unit: a hundredth of an inch is
        // 0.254, a twip 25.4 / 1440.
        case MM_LOMETRIC: sx = 0.1; break;
        case MM_HIMETRIC: sx = 0.01; break;
        case MM_LOENGLISH: sx = 0.254; break;
        case MM_HIENGLISH: sx = 0.0254; break;
        case MM_TWIPS: sx = 25.4 / 1440; break;
        default: break;
        }
        if (S.MapMode >= MM_LOMETRIC && S.MapMode <= MM_TWIPS) {
            // Millimetres on the reference device, y pointing up.
            sy = -sx * PxPerMmY;
            sx *= PxPerMmX;
        }
        double dx = (px - S.WinOrgX) * sx + S.VpOrgX, dy = (py - S.WinOrgY) * sy + S.VpOrgY;
        // PlayEmf leaves the frame's width and height above zero before any record is mapped, so
        // these divisions hold.
        ox = Dest.Left + (dx - FrameL) * Dest.Width() / FrameW;
        oy = Dest.Top + (dy - FrameT) * Dest.Height() / FrameH;
    }

    static int32_t Round(double v)
    {
        // Only NaN differs from itself. It would pass through the clamp and has no integer value,
        // so it becomes 0; infinities are pinned by the clamp.
        if (!(v == v))
            return 0;
        return int32_t(std::nearbyint(std::clamp(v, -kCoordLimit, kCoordLimit)));
    }

    TPoint Pt(double x, double y) const
    {
        double ox, oy;
        Map(x, y, ox, oy);
        return {Round(ox), Round(oy)};
    }

    // Device pixels per logical unit along each axis.
    double ScaleX() const
    {
        // Measuring the distance between two mapped points cancels any shift and takes rotation
        // and mirroring into account, so the result is not negative.
        double x0, y0, x1, y1;
        Map(0, 0, x0, y0);
        Map(1, 0, x1, y1);
        return std::hypot(x1 - x0, y1 - y0);
    }
    double ScaleY() const
    {
        double x0, y0, x1, y1;
        Map(0, 0, x0, y0);
        Map(0, 1, x1, y1);
        return std::hypot(x1 - x0, y1 - y0);
    }
    // True for rotation or shear, where the image of a rectangle need not be upright and two
    // corners no longer describe it.
    bool Turned() const { return !Wmf && (S.World.M12 != 0 || S.World.M21 != 0); }

    TRect BoxOf(double l, double t, double r, double b) const
    {
        // The mapping may flip an axis, as the metric modes do with y, so the corners are sorted
        // again after mapping.
        TPoint a = Pt(l, t), z = Pt(r, b);
        return {std::min(a.X, z.X), std::min(a.Y, z.Y), std::max(a.X, z.X), std::max(a.Y, z.Y)};
    }

    // ---- drawing state ------------------------------------------------------------------

    void ApplyPen()
    {
        // Built anew from S for each shape, so a raster mode or mapping set after the pen was
        // selected still counts.
        TPen p;
        p.Color = S.Pen.Color;
        p.Mode = Rop2ToPenMode(S.Rop2);
        uint32_t style = S.Pen.Style & 0xF;
        // Styles 0 to 4 are cast directly, which needs TPenStyle to keep the same order. Unknown
        // styles are drawn solid.
        p.Style = style == PS_NULL ? psClear : style <= 4 ? TPenStyle(style) : style == PS_INSIDEFRAME ? psInsideFrame : psSolid;
        // A width of 0 stays one pixel at any scale; other widths grow with the mapping.
        double w = S.Pen.Width > 0 ? S.Pen.Width * ScaleX() : 1;
        // Written as a negation so that NaN is caught too, which compares false with everything
        // and must not reach the conversion to int.
        if (!(w < kMaxPenPixels))  // also a mapping gone to infinity
            w = kMaxPenPixels;
        p.Width = std::max(1, int(std::nearbyint(w)));
        if (S.Pen.Style & PS_GEOMETRIC) {
            p.Geometric = true;
            // The cap is in bits 8 to 11 and the join in bits 12 to 15: style 0x11200 gives cap 2,
            // flat, and join 1, bevel.
            uint32_t cap = (S.Pen.Style >> 8) & 0xF, join = (S.Pen.Style >> 12) & 0xF;
            p.Cap = cap == 1 ? pcSquare : cap == 2 ? pcFlat : pcRound;
            p.Join = join == 1 ? pjsBevel : join == 2 ? pjsMiter : pjsRound;
        }
        C.Pen = p;
        C.SetBkMode(S.BkMode);  // the gaps of styled pens
        C.SetBkColor(S.BkColor);
    }

    void ApplyBrush()
    {
        TBrush b;
        b.Color = S.Brush.Color;
        switch (S.Brush.Style) {
        case BS_SOLID: b.Style = bsSolid; break;
        case BS_NULL: b.Style = bsClear; break;
        // Hatch numbers 0 to 5 are added to bsHorizontal, so the brush styles must follow in that
        // order; higher numbers fall back to solid.
        case BS_HATCHED: b.Style = S.Brush.Hatch <= 5 ? TBrushStyle(bsHorizontal + int(S.Brush.Hatch)) : bsSolid; break;
        default:
            // Pattern brushes: their bitmaps are not read; a mid grey stands in.
            b.Style = bsSolid;
            b.Color = clGray;
            break;
        }
        C.Brush = b;
        C.SetBkMode(S.BkMode);
        C.SetBkColor(S.BkColor);
        // Set together with the brush because the fill mode matters only to shapes that are
        // filled.
        C.SetPolyFillMode(S.FillMode);
    }

    void ApplyFont()
    {
        TFont f;
        // Without a face name the canvas font keeps its default name.
        if (!S.Font.Face.empty())
            f.Name = S.Font.Face;
        double h = S.Font.Height * ScaleY();
        // A NaN from a broken mapping becomes 0 here, as it could not be converted to int.
        h = h == h ? std::clamp(h, -kMaxFontPixels, kMaxFontPixels) : 0;
        f.Height = int(std::nearbyint(h));
        // Text scaled to less than half a pixel keeps a height of 1, with the sign that says how
        // the height is measured, instead of becoming 0.
        if (f.Height == 0 && S.Font.Height != 0)
            f.Height = S.Font.Height < 0 ? -1 : 1;
        f.Color = S.TextColor;
        f.Style = (S.Font.Weight >= 600 ? fsBold : 0) | (S.Font.Italic ? fsItalic : 0) |
                  (S.Font.Underline ? fsUnderline : 0) | (S.Font.StrikeOut ? fsStrikeOut : 0);
        f.Charset = S.Font.Charset;
        // The angle is in tenths of a degree, so full turns are dropped: 4500 becomes 900.
        f.Escapement = S.Font.Escapement % 3600;
        C.Font = f;
        C.SetBkMode(S.BkMode);
        C.SetBkColor(S.BkColor);
    }

    // Called where something was sent to the canvas. TMetafile::Draw shows its placeholder when
    // the count stays 0.
    void Drew() { ++Result.Drawn; }

    // ---- clipping -----------------------------------------------------------------------

    TRegion CurrentClip() const { return S.Clip ? *S.Clip : BaseClip; }
    void SetClip(std::shared_ptr<const TRegion> clip)
    {
        // A null region stands for BaseClip, so resetting the clip still keeps the replay within
        // the destination.
        S.Clip = std::move(clip);
        C.SelectClipRgn(S.Clip ? S.Clip.get() : &BaseClip);
    }
    void ClipRect(double l, double t, double r, double b, TRegionCombine op)
    {
        // Works on a copy, because saved states may share the current region. Starting from it,
        // intersecting or subtracting can only shrink the area.
        auto rgn = std::make_shared<TRegion>(CurrentClip());
        rgn->Combine(TRegion::FromRect(BoxOf(l, t, r, b)), op);
        SetClip(std::move(rgn));
    }

    // ---- states and objects ---------------------------------------------------------------

    void SaveDC()
    {
        if (Saved.size() >= kMaxSavedStates)
            Bad();
        Saved.push_back(S);
    }
    void RestoreDC(int32_t n)
    {
        // Negative: that many states back; positive: the n-th state saved. Others fail quietly.
        size_t keep;
        // With three states saved, -1 keeps two and restores the newest, while 1 keeps none and
        // restores the oldest. The negation is done in 64 bits because the lowest int32_t has no
        // positive counterpart.
        if (n < 0 && size_t(-int64_t(n)) <= Saved.size())
            keep = Saved.size() - size_t(-int64_t(n));
        else if (n > 0 && size_t(n) <= Saved.size())
            keep = size_t(n) - 1;
        else
            return;
        // Copied before the resize, which discards the restored state along with those saved after
        // it.
        S = Saved[keep];
        Saved.resize(keep);
        // The clip is the one part the canvas must be told now; the rest is applied with the next
        // shape.
        SetClip(S.Clip);
    }

    void SelectObject(size_t index)
    {
        if (index >= Objects.size())
            Bad();
        // An empty slot or an object that draws nothing here changes nothing when selected.
        const TObj& o = Objects[index];
        if (o.Kind == okPen)
            S.Pen = o.Pen;
        else if (o.Kind == okBrush)
            S.Brush = o.Brush;
        else if (o.Kind == okFont)
            S.Font = o.Font;
    }

    void SelectStockObject(uint32_t id)
    {
        // Stock objects 0 to 4 are brushes from white to black, 5 the null brush, 6 and 7 the
        // white and black pens, 8 the null pen. Numbers 10 to 17 are fonts, all shown as the
        // default one, except 15, which is the palette.
        static const TColor greys[] = {clWhite, clSilver, clGray, TColor(0x404040), clBlack};
        if (id <= 4)
            S.Brush = {BS_SOLID, greys[id], 0};
        else if (id == 5)
            S.Brush = {BS_NULL, clWhite, 0};
        else if (id == 6 || id == 7)
            S.Pen = {0, 0, id == 6 ? clWhite : clBlack};
        else if (id == 8)
            S.Pen = {PS_NULL, 0, clBlack};
        else if (id >= 10 && id <= 17 && id != 15)
            S.Font = TLogFont();
    }

    // ---- shapes -------------------------------------------------------------------------

    void Polyline(const std::vector<TPoint>& pts)
    {
        // A single point makes no line; it is neither drawn nor counted.
        if (pts.size() < 2)
            return;
        ApplyPen();
        C.Polyline(pts.data(), int(pts.size()));
        Drew();
    }
    void Polygon(const std::vector<TPoint>& pts)
    {
        if (pts.size() < 2)
            return;
        ApplyPen();
        ApplyBrush();
        C.Polygon(pts.data(), int(pts.size()));
        Drew();
    }
    // Several polygons filled as one (holes by the fill mode), each outlined.
    void PolyPolygon(const std::vector<std::vector<TPoint>>& polys)
    {
        ApplyPen();
        ApplyBrush();
        // When the file has opened a path itself, the polygons join it and the file's own path
        // record paints them later. Otherwise a path is made here just to fill them together.
        bool own = !C.InPath();
        if (own)
            C.BeginPath();
        for (const auto& p : polys)
            if (p.size() >= 2)
                C.Polygon(p.data(), int(p.size()));
        if (own) {
            C.EndPath();
            C.StrokeAndFillPath();
        }
        Drew();
    }
    void PolyPolyline(const std::vector<std::vector<TPoint>>& polys)
    {
        for (const auto& p : polys)
            Polyline(p);
    }
    // Rectangle-based shapes. Under a turning world transform a rectangle or an ellipse becomes
    // a polygon; the other shapes keep their box's corners.
    void Shape(uint32_t kind, double l, double t, double r, double b, const double* extra)
    {
        // extra holds the corner's width and height for a rounded rectangle and the two end points
        // for arcs, chords and pies; rectangles and ellipses pass null.
        ApplyPen();
        // An arc is a bare line, so it has no use for a brush.
        if (kind != EMR_ARC)
            ApplyBrush();
        if (Turned() && (kind == EMR_RECTANGLE || kind == EMR_ELLIPSE || kind == EMR_ROUNDRECT)) {
            std::vector<TPoint> pts;
            if (kind == EMR_ELLIPSE) {
                double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
                // The outline is made of 72 points, five degrees apart, each mapped on its own so
                // that the turn applies.
                for (int i = 0; i < 72; ++i)
                    pts.push_back(Pt(cx + rx * std::cos(i * std::numbers::pi / 36), cy + ry * std::sin(i * std::numbers::pi / 36)));
            } else {
                // A rounded rectangle takes this way too and gets square corners.
                pts = {Pt(l, t), Pt(r, t), Pt(r, b), Pt(l, b)};
            }
            C.Polygon(pts.data(), int(pts.size()));
            Drew();
            return;
        }
        TRect box = BoxOf(l, t, r, b);
        switch (kind) {
        case EMR_RECTANGLE: C.Rectangle(box); break;
        case EMR_ELLIPSE: C.Ellipse(box); break;
        case EMR_ROUNDRECT: {
            // Corner sizes may be negative in the record; only their extent counts.
            int w = Round(std::fabs(extra[0] * ScaleX())), h = Round(std::fabs(extra[1] * ScaleY()));
            C.RoundRect(box.Left, box.Top, box.Right, box.Bottom, w, h);
            break;
        }
        default: {
            // Arcs run counter-clockwise on the device whatever the mapping, as in the window
            // system's compatible graphics mode.
            TPoint p3 = Pt(extra[0], extra[1]), p4 = Pt(extra[2], extra[3]);
            if (kind == EMR_ARC)
                C.Arc(box.Left, box.Top, box.Right, box.Bottom, p3.X, p3.Y, p4.X, p4.Y);
            else if (kind == EMR_PIE)
                C.Pie(box.Left, box.Top, box.Right, box.Bottom, p3.X, p3.Y, p4.X, p4.Y);
            else
                C.Chord(box.Left, box.Top, box.Right, box.Bottom, p3.X, p3.Y, p4.X, p4.Y);
            break;
        }
        }
        Drew();
    }

    void SetPixel(const TPoint& p, uint32_t color)
    {
        C.SetPixel(p.X, p.Y, ColorRef(color));
        Drew();
    }

    void MoveTo(double x, double y)
    {
        // Moves just the logical position; LineTo maps it when drawing, so a mapping changed in
        // between applies to the start point as well.
        S.PosX = x;
        S.PosY = y;
    }
    void LineTo(double x, double y)
    {
        ApplyPen();
        TPoint a = Pt(S.PosX, S.PosY), b = Pt(x, y);
        C.MoveTo(a.X, a.Y);
        C.LineTo(b.X, b.Y);
        Drew();
        MoveTo(x, y);
    }

    // Text at the logical reference point (x, y), aligned by the text alignment; dx holds one
    // logical advance per code point or is empty.
    void Text(double x, double y, const std::string& utf8, unsigned options, const double* rect,
              const std::vector<double>& dx)
    {
        // Comes first because the text width and the metrics below are measured with the canvas
        // font.
        ApplyFont();
        std::optional<TRect> r;
        if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED)))
            r = BoxOf(rect[0], rect[1], rect[2], rect[3]);
        // In this alignment mode the text starts at the current position and the record's own
        // point is ignored.
        if (S.TextAlign & TA_UPDATECP) {
            x = S.PosX;
            y = S.PosY;
        }
        std::vector<int> adv;
        double width = 0;
        if (!dx.empty()) {
            double k = ScaleX(), sum = 0;
            int prev = 0;
            for (double a : dx) {
                sum += a * k;
                // Rounding the running total keeps errors from adding up: three advances of 1.4
                // pixels give totals 1, 3 and 4, so steps of 1, 2 and 1. Rounded singly they would
                // end at 3.
                int next = Round(sum);
                adv.push_back(next - prev);
                prev = next;
            }
            width = sum;
        } else if (!utf8.empty()) {
            width = C.TextExtent(utf8).cx;
        }
        TTextMetric tm;
        C.GetTextMetrics(tm);
        double offX = 0, offY = 0;
        // The codes overlap: centre is 6 and contains the bit of right, 2, just as baseline, 24,
        // contains bottom, 8. Comparing all the bits first keeps them apart.
        if ((S.TextAlign & TA_CENTER) == TA_CENTER)
            offX = width / 2;
        else if (S.TextAlign & TA_RIGHT)
            offX = width;
        if ((S.TextAlign & TA_BASELINE) == TA_BASELINE)
            offY = tm.tmAscent;
        else if (S.TextAlign & TA_BOTTOM)
            offY = tm.tmHeight;
        double ox, oy;
        Map(x, y, ox, oy);
        // Tenths of a degree to radians. At 900 the cosine is 0 and the sine 1, so the text runs
        // upward and right alignment moves its start down by the width.
        double a = C.Font.Escapement * std::numbers::pi / 1800, cs = std::cos(a), sn = std::sin(a);
        // Along the text (cs, -sn) and down the cell (sn, cs) on a screen whose y points down.
        ox -= offX * cs + offY * sn;
        oy -= -offX * sn + offY * cs;
        // Empty text still goes on when there is a rectangle, which may have to be filled.
        if (utf8.empty() && !r)
            return;
        C.ExtTextOut(Round(ox), Round(oy), options, r ? &*r : nullptr, utf8, adv.empty() ? nullptr : adv.data());
        if (S.TextAlign & TA_UPDATECP) {
            // The width is in pixels and the current position in logical units, so it is divided
            // by the scale; a mapping that collapses to 0 leaves the position alone.
            double k = ScaleX();
            if (k > 0)
                MoveTo(S.PosX + width / k, S.PosY);
        }
        Drew();
    }

    // A device-independent bitmap stretched into a logical rectangle.
    void StretchDib(const TRec& r, size_t bmiOff, size_t bitsOff, size_t end, double xd, double yd, double wd, double hd,
                    int xs, int ys, int ws, int hs)
    {
        // Header and pixels must lie between bmiOff and end, and end within the record. A bitsOff
        // of 0 means that the pixels directly follow the header and palette.
        if (bmiOff >= end || end > r.Size || (bitsOff && (bitsOff < bmiOff || bitsOff > end)))
            Bad();
        TBitmap bmp;
        try {
            DecodeDib(r.P + bmiOff, end - bmiOff, bitsOff ? bitsOff - bmiOff : 0, bmp, false);
        } catch (const EInvalidGraphic&) {
            return;  // a bitmap we cannot read is left out, the rest is drawn
        }
        // Source coordinates far outside any bitmap are refused before they are added up.
        if (bmp.Empty() || std::max({std::abs(int64_t(xs)), std::abs(int64_t(ys)), std::abs(int64_t(ws)), std::abs(int64_t(hs))}) > MaxBitmapSide)
            return;
        // Source rows count from the bottom of a bottom-up bitmap.
        const uint8_t* bmi = r.P + bmiOff;
        // DecodeDib has accepted the header by now, so its height can be read again; the decoded
        // bitmap no longer shows which way the rows ran.
        bool bottomUp = GetLE32(bmi) == 12 ? int16_t(GetLE16(bmi + 6)) > 0 : int32_t(GetLE32(bmi + 8)) > 0;
        // For a bottom-up bitmap 100 rows high, ys = 0 and hs = 30 select rows 70 to 99 counted
        // from the top.
        TRect src{xs, bottomUp ? bmp.Height() - ys - hs : ys, xs + ws, 0};
        src.Bottom = src.Top + hs;
        TRect inside;
        // inside serves only this test; StretchBlt gets the uncut source rectangle. A source of
        // zero or negative size is not drawn.
        if (ws <= 0 || hs <= 0 || !IntersectRect(inside, src, {0, 0, bmp.Width(), bmp.Height()}))
            return;
        C.StretchBlt(BoxOf(xd, yd, xd + wd, yd + hd), bmp, src);
        Drew();
    }

    // ---- enhanced metafiles -------------------------------------------------------------

    void PlayEmf(const uint8_t* d, size_t n)
    {
        // The header is the file's first record, so its own size field bounds the reads below.
        TRec h{d, GetLE32(d + 4)};
        if (h.Size < 88 || h.Size > n || h.Size % 4)
            Bad();
        int32_t devW = h.I32(72), devH = h.I32(76), mmW = h.I32(80), mmH = h.I32(84);
        if (devW > 0 && devH > 0 && mmW > 0 && mmH > 0) {
            // A device 1920 pixels and 480 millimetres wide has 4 pixels per millimetre. Without
            // usable numbers the default of 96 pixels per inch stays.
            PxPerMmX = double(devW) / mmW;
            PxPerMmY = double(devH) / mmH;
        }
        // The frame is in hundredths of a millimetre; without one, the bounds in device pixels.
        double fl = h.I32(24), ft = h.I32(28), fr = h.I32(32), fb = h.I32(36);
        if (fr > fl && fb > ft) {
            // At 4 pixels per millimetre a frame 10000 hundredths wide is 400 pixels.
            FrameL = fl * PxPerMmX / 100;
            FrameT = ft * PxPerMmY / 100;
            FrameW = (fr - fl) * PxPerMmX / 100;
            FrameH = (fb - ft) * PxPerMmY / 100;
        } else {
            double bl = h.I32(8), bt = h.I32(12), br = h.I32(16), bb = h.I32(20);
            if (br < bl || bb < bt)
                return;
            FrameL = bl;
            FrameT = bt;
            // The bounds include their last pixel, hence the + 1, which also keeps the size above
            // zero for a single point.
            FrameW = br - bl + 1;
            FrameH = bb - bt + 1;
        }
        // The table has as many slots as the header declares, but slot 0 is reserved and
        // EmfObjectIndex refuses it.
        Objects.assign(h.U16(56), TObj());
        // The walk begins with the header itself, which EmfRecord passes over. A file that simply
        // stops without an end record is accepted.
        for (size_t pos = 0; pos + 8 <= n;) {
            uint32_t type = GetLE32(d + pos), size = GetLE32(d + pos + 4);
            // A size of at least 8 makes the loop advance, and the last test keeps each record
            // within the data.
            if (size < 8 || size % 4 || size > n - pos)
                Bad();
            if (type == EMR_EOF)
                return;
            EmfRecord(type, TRec{d + pos, size});
            pos += size;
        }
    }

    static void Need(const TRec& r, size_t n)
    {
        // Each record case relies on this before reading at fixed offsets, as TRec does not check
        // them.
        if (r.Size < n)
            Bad();
    }

    // count points of 32-bit (or, small, 16-bit) pairs from off.
    std::vector<TPoint> EmfPoints(const TRec& r, size_t off, uint32_t count, bool small) const
    {
        size_t each = small ? 4 : 8;
        // Dividing the space left, instead of multiplying the count, cannot overflow, and it comes
        // before the allocation.
        if (off > r.Size || count > (r.Size - off) / each)
            Bad();
        std::vector<TPoint> pts(count);
        for (uint32_t i = 0; i < count; ++i) {
            size_t p = off + i * each;
            pts[i] = small ? Pt(r.I16(p), r.I16(p + 2)) : Pt(r.I32(p), r.I32(p + 4));
        }
        return pts;
    }

    std::vector<std::vector<TPoint>> EmfPolyPoints(const TRec& r, bool small) const
    {
        Need(r, 32);
        uint32_t polys = r.U32(24), total = r.U32(28);
        if (polys > (r.Size - 32) / 4)
            Bad();
        // The points follow the table of counts, which starts at 32: with two polygons they begin
        // at 40.
        size_t ptsOff = 32 + size_t(polys) * 4;
        std::vector<TPoint> all = EmfPoints(r, ptsOff, total, small);
        std::vector<std::vector<TPoint>> out;
        size_t at = 0;
        for (uint32_t i = 0; i < polys; ++i) {
            uint32_t c = r.U32(32 + 4 * i);
            // at never exceeds the number of points, so the subtraction does not wrap. Points left
            // over after the last polygon are ignored.
            if (c > all.size() - at)
                Bad();
            out.emplace_back(all.begin() + ptrdiff_t(at), all.begin() + ptrdiff_t(at + c));
            at += c;
        }
        return out;
    }

    size_t EmfObjectIndex(const TRec& r) const
    {
        Need(r, 12);
        uint32_t i = r.U32(8);
        if (i == 0 || i >= Objects.size())
            Bad();
        return i;
    }

    void EmfRecord(uint32_t type, const TRec& r)
    {
        switch (type) {
        case EMR_POLYBEZIER:
        case EMR_POLYGON:
        case EMR_POLYLINE:
        case EMR_POLYBEZIERTO:
        case EMR_POLYLINETO:
        case EMR_POLYBEZIER16:
        case EMR_POLYGON16:
        case EMR_POLYLINE16:
        case EMR_POLYBEZIERTO16:
        case EMR_POLYLINETO16: {
            Need(r, 28);
            bool small = type >= EMR_POLYBEZIER16;
            // Both groups of codes run in the same order, so EMR_POLYGON16, 86, becomes 86 - 85 +
            // 2 = 3, EMR_POLYGON.
            uint32_t kind = small ? type - EMR_POLYBEZIER16 + EMR_POLYBEZIER : type;
            std::vector<TPoint> pts = EmfPoints(r, 28, r.U32(24), small);
            if (kind == EMR_POLYGON) {
                Polygon(pts);
            } else if (kind == EMR_POLYLINE) {
                Polyline(pts);
            } else if (kind == EMR_POLYBEZIER) {
                // One start point and three more for each curve, so 4, 7, 10 and so on; other
                // counts are left out.
                if (pts.size() >= 4 && pts.size() % 3 == 1) {
                    ApplyPen();
                    C.PolyBezier(pts.data(), int(pts.size()));
                    Drew();
                }
            } else if (!pts.empty()) {
                // The "to" forms start at the current position and move it to their last point.
                TPoint from = Pt(S.PosX, S.PosY);
                ApplyPen();
                if (kind == EMR_POLYLINETO) {
                    pts.insert(pts.begin(), from);
                    C.Polyline(pts.data(), int(pts.size()));
                } else if (pts.size() % 3 == 0) {
                    C.MoveTo(from.X, from.Y);
                    C.PolyBezierTo(pts.data(), int(pts.size()));
                } else {
                    // A point count that does not fit whole curves draws nothing and leaves the
                    // current position as it was.
                    break;
                }
                Drew();
                // The new current position, back in logical units from the record.
                size_t last = 28 + (pts.size() - (kind == EMR_POLYLINETO ? 2 : 1)) * (small ? 4 : 8);
                MoveTo(small ? r.I16(last) : r.I32(last), small ? r.I16(last + 2) : r.I32(last + 4));
            }
            break;
        }
        case EMR_POLYPOLYLINE:
        case EMR_POLYPOLYLINE16:
            PolyPolyline(EmfPolyPoints(r, type == EMR_POLYPOLYLINE16));
            break;
        case EMR_POLYPOLYGON:
        case EMR_POLYPOLYGON16:
            PolyPolygon(EmfPolyPoints(r, type == EMR_POLYPOLYGON16));
            break;
        case EMR_SETWINDOWEXTEX:
        case EMR_SETVIEWPORTEXTEX:
            Need(r, 16);
            // A zero extent is refused, as the window system refuses it.
            if (r.I32(8) != 0 && r.I32(12) != 0) {
                (type == EMR_SETWINDOWEXTEX ? S.WinExtX : S.VpExtX) = r.I32(8);
                (type == EMR_SETWINDOWEXTEX ? S.WinExtY : S.VpExtY) = r.I32(12);
            }
            break;
        case EMR_SETWINDOWORGEX:
        case EMR_SETVIEWPORTORGEX:
            Need(r, 16);
            (type == EMR_SETWINDOWORGEX ? S.WinOrgX : S.VpOrgX) = r.I32(8);
            (type == EMR_SETWINDOWORGEX ? S.WinOrgY : S.VpOrgY) = r.I32(12);
            break;
        case EMR_SETMAPMODE:
            Need(r, 12);
            if (r.U32(8) >= MM_TEXT && r.U32(8) <= MM_ANISOTROPIC)
                S.MapMode = int(r.U32(8));
            break;
        case EMR_SETBKMODE:
            Need(r, 12);
            if (r.U32(8) == TRANSPARENT || r.U32(8) == OPAQUE)
                S.BkMode = int(r.U32(8));
            break;
        case EMR_SETPOLYFILLMODE:
            Need(r, 12);
            S.FillMode = r.U32(8) == WINDING ? WINDING : ALTERNATE;
            break;
        case EMR_SETROP2:
            Need(r, 12);
            if (r.U32(8) >= R2_BLACK && r.U32(8) <= R2_WHITE)
                S.Rop2 = int(r.U32(8));
            break;
        case EMR_SETTEXTALIGN:
            Need(r, 12);
            S.TextAlign = r.U32(8);
            break;
        case EMR_SETTEXTCOLOR:
        case EMR_SETBKCOLOR:
            Need(r, 12);
            (type == EMR_SETTEXTCOLOR ? S.TextColor : S.BkColor) = ColorRef(r.U32(8));
            break;
        case EMR_MOVETOEX:
            Need(r, 16);
            MoveTo(r.I32(8), r.I32(12));
            break;
        case EMR_LINETO:
            Need(r, 16);
            LineTo(r.I32(8), r.I32(12));
            break;
        case EMR_SETPIXELV:
            Need(r, 20);
            SetPixel(Pt(r.I32(8), r.I32(12)), r.U32(16));
            break;
        case EMR_EXCLUDECLIPRECT:
        case EMR_INTERSECTCLIPRECT:
            Need(r, 24);
            ClipRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20), type == EMR_INTERSECTCLIPRECT ? RGN_AND : RGN_DIFF);
            break;
        case EMR_EXTSELECTCLIPRGN:
            // Only the common "no region, copy": back to the clip the replay began with.
            Need(r, 16);
            // Other region records leave the current clip unchanged.
            if (r.U32(8) == 0 && r.U32(12) == RGN_COPY)
                SetClip(nullptr);
            break;
        case EMR_SAVEDC:
            SaveDC();
            break;
        case EMR_RESTOREDC:
            Need(r, 12);
            RestoreDC(r.I32(8));
            break;
        case EMR_SETWORLDTRANSFORM:
        case EMR_MODIFYWORLDTRANSFORM: {
            Need(r, type == EMR_SETWORLDTRANSFORM ? 32 : 36);
            // Setting the transform is treated as mode 4, which replaces it. Mode 1 resets it,
            // mode 2 puts the new one before the present one, and mode 3 puts it after.
            uint32_t mode = type == EMR_SETWORLDTRANSFORM ? 4 : r.U32(32);
            if (mode == 1) {
                S.World = TXform();  // the transform given is not looked at
                break;
            }
            TXform x{r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28)};
            // The return ends only this record: the transform in force stays and the replay goes
            // on.
            for (double v : {x.M11, x.M12, x.M21, x.M22, x.Dx, x.Dy})
                if (!std::isfinite(v) || std::fabs(v) > 1e9)
                    return;  // refused, as a singular or absurd transform is
            // A zero determinant would squash the picture onto a line or point.
            if (x.M11 * x.M22 - x.M12 * x.M21 == 0)
                return;
            if (mode == 2)
                S.World = Multiply(x, S.World);
            else if (mode == 3)
                S.World = Multiply(S.World, x);
            else if (mode == 4)
                S.World = x;
            break;
        }
        case EMR_SELECTOBJECT: {
            Need(r, 12);
            uint32_t i = r.U32(8);
            // The highest bit marks a stock object; other numbers are slots in the table.
            if (i & 0x80000000u)
                SelectStockObject(i & 0x7FFFFFFFu);
            else
                SelectObject(EmfObjectIndex(r));
            break;
        }
        case EMR_DELETEOBJECT:
            Need(r, 12);
            if (!(r.U32(8) & 0x80000000u))  // stock objects are never deleted
                Objects[EmfObjectIndex(r)] = TObj();
            break;
        case EMR_CREATEPEN: {
            // Enhanced metafiles name the slot themselves, so an object created there replaces
            // what the slot held.
            size_t i = EmfObjectIndex(r);
            Need(r, 28);
            TObj o;
            o.Kind = okPen;
            o.Pen = {r.U32(12), double(r.I32(16)), ColorRef(r.U32(24))};
            Objects[i] = o;
            break;
        }
        case EMR_EXTCREATEPEN: {
            size_t i = EmfObjectIndex(r);
            Need(r, 52);
            TObj o;
            o.Kind = okPen;
            o.Pen = {r.U32(28), double(r.U32(32)), ColorRef(r.U32(40))};
            // A pen whose brush is null leaves no mark, so it becomes the null pen.
            if (r.U32(36) == BS_NULL)
                o.Pen.Style = PS_NULL;
            // Only geometric pens have a logical width; the others become the one-pixel pen.
            if (!(o.Pen.Style & PS_GEOMETRIC))
                o.Pen.Width = 0;
            Objects[i] = o;
            break;
        }
        case EMR_CREATEBRUSHINDIRECT: {
            size_t i = EmfObjectIndex(r);
            Need(r, 24);
            TObj o;
            o.Kind = okBrush;
            o.Brush = {r.U32(12), ColorRef(r.U32(16)), r.U32(20)};
            Objects[i] = o;
            break;
        }
        case EMR_CREATEMONOBRUSH:
        case EMR_CREATEDIBPATTERNBRUSHPT: {
            TObj o;
            o.Kind = okBrush;
            o.Brush.Style = 3;  // a pattern
            Objects[EmfObjectIndex(r)] = o;
            break;
        }
        case EMR_CREATEPALETTE:
            // Marks the slot as taken, although selecting it has no effect.
            Objects[EmfObjectIndex(r)].Kind = okOther;
            break;
        case EMR_EXTCREATEFONTINDIRECTW: {
            size_t i = EmfObjectIndex(r);
            // The face name starts at 40 and has room for 32 units of two bytes, which ends at
            // 104.
            Need(r, 104);
            TObj o;
            o.Kind = okFont;
            o.Font.Height = r.I32(12);
            o.Font.Escapement = r.I32(20);
            o.Font.Weight = r.I32(28);
            o.Font.Italic = r.P[32] != 0;
            o.Font.Underline = r.P[33] != 0;
            o.Font.StrikeOut = r.P[34] != 0;
            o.Font.Charset = r.P[35];
            o.Font.Face = Utf16(r.P + 40, 32, true);
            Objects[i] = o;
            break;
        }
        case EMR_ELLIPSE:
        case EMR_RECTANGLE:
            Need(r, 24);
            Shape(type, r.I32(8), r.I32(12), r.I32(16), r.I32(20), nullptr);
            break;
        case EMR_ROUNDRECT: {
            Need(r, 32);
            double corner[2] = {double(r.I32(24)), double(r.I32(28))};
            Shape(type, r.I32(8), r.I32(12), r.I32(16), r.I32(20), corner);
            break;
        }
        case EMR_ARC:
        case EMR_CHORD:
        case EMR_PIE: {
            Need(r, 40);
            double ends[4] = {double(r.I32(24)), double(r.I32(28)), double(r.I32(32)), double(r.I32(36))};
            Shape(type, r.I32(8), r.I32(12), r.I32(16), r.I32(20), ends);
            break;
        }
        case EMR_BEGINPATH:
            // A new path replaces one that is still open.
            if (C.InPath())
                C.AbortPath();
            C.BeginPath();
            break;
        case EMR_ENDPATH:
            if (C.InPath())
                C.EndPath();
            break;
        case EMR_CLOSEFIGURE:
            if (C.InPath())
                C.CloseFigure();
            break;
        case EMR_ABORTPATH:
            if (C.InPath())
                C.AbortPath();
            break;
        case EMR_FILLPATH:
        case EMR_STROKEPATH:
        case EMR_STROKEANDFILLPATH:
            if (C.InPath())
                break;  // a path not ended is not drawn
            // The path is painted with the pen and brush selected now, not those in force while it
            // was built.
            ApplyPen();
            ApplyBrush();
            if (type == EMR_FILLPATH)
                C.FillPath();
            else if (type == EMR_STROKEPATH)
                C.StrokePath();
            else
                C.StrokeAndFillPath();
            Drew();
            break;
        case EMR_EXTTEXTOUTA:
        case EMR_EXTTEXTOUTW: {
            Need(r, 76);
            uint32_t count = r.U32(44), offString = r.U32(48), options = r.U32(52), offDx = r.U32(72);
            size_t unit = type == EMR_EXTTEXTOUTW ? 2 : 1;
            // The string's offset counts from the record's start. The count is checked against the
            // room left by division, so a huge value cannot overflow.
            if (offString > r.Size || count > (r.Size - offString) / unit)
                Bad();
            std::string text;
            std::vector<int> perUnit;  // code point index of each code unit
            if (options & 0x10) {
                // ETO_GLYPH_INDEX: the string holds glyph numbers of the recording machine's
                // font, which mean nothing to ours; only the opaque rectangle is drawn.
                count = 0;
            }
            if (unit == 2) {
                text = Utf16(r.P + offString, count, false, &perUnit);
            } else {
                text = CodePageToUtf8(std::string(reinterpret_cast<const char*>(r.P + offString), count),
                                      CharsetCodePage(S.Font.Charset));
                // These charsets use one byte for each character, so a unit's number is also its
                // code point's.
                for (uint32_t k = 0; k < count; ++k)
                    perUnit.push_back(int(k));
            }
            std::vector<double> dx;
            size_t dxEach = (options & 0x2000) ? 8 : 4;  // ETO_PDY: x and y advances
            // Advances that are absent or reach past the record do not make it malformed; the text
            // is then spaced by the font.
            if (offDx && count && offDx <= r.Size && count <= (r.Size - offDx) / dxEach) {
                for (uint32_t k = 0; k < count; ++k) {
                    double a = r.I32(offDx + k * dxEach);
                    // For a letter followed by a surrogate pair perUnit is 0, 1, 1, so advances of
                    // 5, 7 and 0 become 5 and 7: one for each code point, as Text expects.
                    if (size_t(perUnit[k]) < dx.size())
                        dx.back() += a;  // the second half of a surrogate pair
                    else
                        dx.push_back(a);
                }
            }
            double rect[4] = {double(r.I32(56)), double(r.I32(60)), double(r.I32(64)), double(r.I32(68))};
            Text(r.I32(36), r.I32(40), text, options & (ETO_OPAQUE | ETO_CLIPPED), rect, dx);
            break;
        }
        case EMR_STRETCHDIBITS: {
            Need(r, 80);
            uint32_t offBmi = r.U32(48), cbBmi = r.U32(52), offBits = r.U32(56), cbBits = r.U32(60);
            // Without a bitmap header there is no source picture, so nothing is drawn.
            if (cbBmi == 0)
                break;
            // The sums are 64-bit and cannot wrap. The later end of header and pixels bounds what
            // StretchDib may read.
            uint64_t end = std::max<uint64_t>(uint64_t(offBmi) + cbBmi, uint64_t(offBits) + cbBits);
            if (end > r.Size)
                Bad();
            StretchDib(r, offBmi, offBits, size_t(end), r.I32(24), r.I32(28), r.I32(72), r.I32(76), r.I32(32),
                       r.I32(36), r.I32(40), r.I32(44));
            break;
        }
        default:
            break;  // not read here: skipped by its size
        }
    }

    // UTF-16LE code units to UTF-8; with stopAtNul, up to the first zero. perUnit, when given,
    // gets the index of the code point each unit belongs to.
    static std::string Utf16(const uint8_t* p, size_t units, bool stopAtNul, std::vector<int>* perUnit = nullptr)
    {
        std::string out;
        int cpIndex = 0;
        for (size_t i = 0; i < units; ++i) {
            char32_t u = GetLE16(p + 2 * i);
            if (stopAtNul && u == 0)
                break;
            if (perUnit)
                perUnit->push_back(cpIndex);
            // A high surrogate looks one unit ahead: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. Both units record the same index.
            if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
                char32_t lo = GetLE16(p + 2 * i + 2);
                if (lo >= 0xDC00 && lo < 0xE000) {
                    u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                    ++i;
                    if (perUnit)
                        perUnit->push_back(cpIndex);
                }
            }
            // A surrogate left without its partner has no UTF-8 form and becomes the replacement
            // character; joined pairs lie above this range.
            if (u >= 0xD800 && u < 0xE000)
                u = 0xFFFD;
            AppendUtf8(out, u);
            ++cpIndex;
        }
        return out;
    }

    // ---- Windows metafiles --------------------------------------------------------------

    void PlayPlaceable(const uint8_t* d, size_t n)
    {
        // The bounding box, in the metafile's logical units, is the default window.
        int l = int16_t(GetLE16(d + 6)), t = int16_t(GetLE16(d + 8)), r = int16_t(GetLE16(d + 10)),
            b = int16_t(GetLE16(d + 12));
        TRect box{l, t, r, b};
        // The placeable header takes 22 bytes and the ordinary header follows it.
        PlayWmf(d + 22, n - 22, &box);
    }

    void PlayWmf(const uint8_t* d, size_t n, const TRect* box)
    {
        Wmf = true;
        // The header is 18 bytes long and states its own length as 9 words.
        if (n < 18 || (GetLE16(d) != 1 && GetLE16(d) != 2) || GetLE16(d + 2) != 9)
            Bad();
        // Until the records set a window, the box serves as one. Without a usable box the window
        // gets the destination's size, so one unit is one pixel.
        if (box && box->Width() != 0 && box->Height() != 0) {
            S.WinOrgX = box->Left;
            S.WinOrgY = box->Top;
            S.WinExtX = box->Width();
            S.WinExtY = box->Height();
        } else if (Dest.Width() != 0 && Dest.Height() != 0) {
            S.WinExtX = Dest.Width();
            S.WinExtY = Dest.Height();
        }
        Objects.assign(GetLE16(d + 10), TObj());
        for (size_t pos = 18; pos + 6 <= n;) {
            uint32_t words = GetLE32(d + pos);
            uint16_t func = GetLE16(d + pos + 4);
            // The size counts 16-bit words, including three for the size and function themselves,
            // so a smaller value could not move the walk forward. Five words leave 4 bytes of
            // parameters.
            if (words < 3 || words > (n - pos) / 2)
                Bad();
            if (func == META_EOF)
                return;
            WmfRecord(func, TRec{d + pos + 6, size_t(words) * 2 - 6});
            pos += size_t(words) * 2;
        }
    }

    // The n-th 16-bit parameter.
    static int16_t W(const TRec& r, size_t i) { return r.I16(2 * i); }
    static void NeedWords(const TRec& r, size_t n) { Need(r, 2 * n); }

    void WmfCreate(const TObj& o)
    {
        // Creation records do not name a slot: an object takes the lowest free one, and later
        // records count on that. With slots 0 to 2 in use and 1 deleted, the next object gets 1
        // and the one after it 3.
        size_t slot;
        if (!FreeSlots.empty()) {
            slot = *FreeSlots.begin();
            FreeSlots.erase(FreeSlots.begin());
        } else if (HighWater < Objects.size()) {
            slot = HighWater++;
        } else {
            Bad();  // more objects than the header declared
        }
        Objects[slot] = o;
        // Makes the slot count as taken, so that a delete record can free it again.
        if (Objects[slot].Kind == okNone)
            Objects[slot].Kind = okOther;
    }

    size_t WmfIndex(const TRec& r) const
    {
        NeedWords(r, 1);
        size_t i = r.U16(0);
        if (i >= Objects.size())
            Bad();
        return i;
    }

    std::string WmfString(const uint8_t* p, size_t n) const
    {
        return CodePageToUtf8(std::string(reinterpret_cast<const char*>(p), n), CharsetCodePage(S.Font.Charset));
    }

    void WmfRecord(uint16_t func, const TRec& r)
    {
        switch (func) {
        case META_SETWINDOWORG:
            NeedWords(r, 2);
            S.WinOrgX = W(r, 1);
            S.WinOrgY = W(r, 0);
            break;
        case META_SETWINDOWEXT:
            NeedWords(r, 2);
            // An extent of zero would make Map divide by zero, so the old window stays.
            if (W(r, 0) != 0 && W(r, 1) != 0) {
                S.WinExtX = W(r, 1);
                S.WinExtY = W(r, 0);
            }
            break;
        case META_OFFSETWINDOWORG:
            NeedWords(r, 2);
            S.WinOrgX += W(r, 1);
            S.WinOrgY += W(r, 0);
            break;
        case META_SETBKMODE:
            NeedWords(r, 1);
            if (W(r, 0) == TRANSPARENT || W(r, 0) == OPAQUE)
                S.BkMode = W(r, 0);
            break;
        case META_SETROP2:
            NeedWords(r, 1);
            if (W(r, 0) >= R2_BLACK && W(r, 0) <= R2_WHITE)
                S.Rop2 = W(r, 0);
            break;
        case META_SETPOLYFILLMODE:
            NeedWords(r, 1);
            S.FillMode = W(r, 0) == WINDING ? WINDING : ALTERNATE;
            break;
        case META_SETTEXTALIGN:
            NeedWords(r, 1);
            S.TextAlign = r.U16(0);
            break;
        case META_SETBKCOLOR:
        case META_SETTEXTCOLOR:
            NeedWords(r, 2);
            (func == META_SETTEXTCOLOR ? S.TextColor : S.BkColor) = ColorRef(r.U32(0));
            break;
        case META_SAVEDC:
            SaveDC();
            break;
        case META_RESTOREDC:
            NeedWords(r, 1);
            RestoreDC(W(r, 0));
            break;
        case META_SELECTOBJECT:
            SelectObject(WmfIndex(r));
            break;
        case META_DELETEOBJECT: {
            size_t i = WmfIndex(r);
            // Deleting an unused slot is ignored. In FreeSlots it could be handed out there and a
            // second time through HighWater.
            if (Objects[i].Kind != okNone) {
                Objects[i] = TObj();
                FreeSlots.insert(i);
            }
            break;
        }
        case META_CREATEPENINDIRECT: {
            NeedWords(r, 5);
            TObj o;
            o.Kind = okPen;
            // The width is a point in the record, of which only x is used, so the colour starts at
            // byte 6.
            o.Pen = {r.U16(0), double(W(r, 1)), ColorRef(r.U32(6))};
            WmfCreate(o);
            break;
        }
        case META_CREATEBRUSHINDIRECT: {
            NeedWords(r, 4);
            TObj o;
            o.Kind = okBrush;
            o.Brush = {r.U16(0), ColorRef(r.U32(2)), r.U16(6)};
            WmfCreate(o);
            break;
        }
        case META_CREATEFONTINDIRECT: {
            NeedWords(r, 9);
            TObj o;
            o.Kind = okFont;
            // Height, escapement and weight are words 0, 2 and 4; the single-byte flags start at
            // byte 10 and the name at 18.
            o.Font.Height = W(r, 0);
            o.Font.Escapement = W(r, 2);
            o.Font.Weight = W(r, 4);
            o.Font.Italic = r.P[10] != 0;
            o.Font.Underline = r.P[11] != 0;
            o.Font.StrikeOut = r.P[12] != 0;
            o.Font.Charset = r.P[13];
            // The name may be cut short by the record's end instead of filling 32 bytes. The check
            // for nine words keeps the subtraction from wrapping.
            size_t avail = std::min<size_t>(32, r.Size - 18), len = 0;
            while (len < avail && r.P[18 + len])
                ++len;
            o.Font.Face = CodePageToUtf8(std::string(reinterpret_cast<const char*>(r.P + 18), len), 1252);
            WmfCreate(o);
            break;
        }
        case META_CREATEPATTERNBRUSH:
        case META_DIBCREATEPATTERNBRUSH: {
            TObj o;
            o.Kind = okBrush;
            o.Brush.Style = 3;
            WmfCreate(o);
            break;
        }
        case META_CREATEPALETTE:
        case META_CREATEREGION:
            // Neither is used for drawing, but leaving them out would shift the slots of all
            // objects created later.
            WmfCreate(TObj());
            break;
        case META_MOVETO:
            NeedWords(r, 2);
            MoveTo(W(r, 1), W(r, 0));
            break;
        case META_LINETO:
            NeedWords(r, 2);
            LineTo(W(r, 1), W(r, 0));
            break;
        case META_POLYGON:
        case META_POLYLINE: {
            NeedWords(r, 1);
            std::vector<TPoint> pts = WmfPoints(r, 2, r.U16(0));
            if (func == META_POLYGON)
                Polygon(pts);
            else
                Polyline(pts);
            break;
        }
        case META_POLYPOLYGON: {
            NeedWords(r, 1);
            size_t polys = r.U16(0);
            // The table of counts must be complete before it is read; WmfPoints then checks each
            // polygon's points.
            NeedWords(r, 1 + polys);
            std::vector<std::vector<TPoint>> all;
            // The points follow the count and the table: with two polygons they start at byte 6.
            size_t off = 2 + 2 * polys;
            for (size_t i = 0; i < polys; ++i) {
                uint16_t c = r.U16(2 + 2 * i);
                all.push_back(WmfPoints(r, off, c));
                off += size_t(c) * 4;
            }
            PolyPolygon(all);
            break;
        }
        case META_RECTANGLE:
        case META_ELLIPSE:
            NeedWords(r, 4);
            Shape(func == META_RECTANGLE ? EMR_RECTANGLE : EMR_ELLIPSE, W(r, 3), W(r, 2), W(r, 1), W(r, 0), nullptr);
            break;
        case META_ROUNDRECT: {
            NeedWords(r, 6);
            double corner[2] = {double(W(r, 1)), double(W(r, 0))};
            Shape(EMR_ROUNDRECT, W(r, 5), W(r, 4), W(r, 3), W(r, 2), corner);
            break;
        }
        case META_ARC:
        case META_PIE:
        case META_CHORD: {
            NeedWords(r, 8);
            // The start point's x and y come first, then those of the end point.
            double ends[4] = {double(W(r, 3)), double(W(r, 2)), double(W(r, 1)), double(W(r, 0))};
            Shape(func == META_ARC ? EMR_ARC : func == META_PIE ? EMR_PIE : EMR_CHORD, W(r, 7), W(r, 6), W(r, 5), W(r, 4),
                  ends);
            break;
        }
        case META_EXCLUDECLIPRECT:
        case META_INTERSECTCLIPRECT:
            NeedWords(r, 4);
            ClipRect(W(r, 3), W(r, 2), W(r, 1), W(r, 0), func == META_INTERSECTCLIPRECT ? RGN_AND : RGN_DIFF);
            break;
        case META_SETPIXEL:
            NeedWords(r, 4);
            // The colour takes the first two words, then y and x follow.
            SetPixel(Pt(W(r, 3), W(r, 2)), r.U32(0));
            break;
        case META_TEXTOUT: {
            NeedWords(r, 1);
            // The string is padded to whole words: 5 characters take 6 bytes, so the y and x after
            // it stand at bytes 8 and 10.
            size_t count = r.U16(0), padded = (count + 1) & ~size_t(1);
            NeedWords(r, 1 + padded / 2 + 2);
            size_t at = 2 + padded;
            Text(r.I16(at + 2), r.I16(at), WmfString(r.P + 2, count), 0, nullptr, {});
            break;
        }
        case META_EXTTEXTOUT: {
            NeedWords(r, 4);
            size_t count = r.U16(4);
            unsigned options = r.U16(6);
            size_t at = 8;
            double rect[4] = {0, 0, 0, 0};
            // The rectangle is stored only when one of these options is set; otherwise the string
            // starts right after the options.
            bool hasRect = options & (ETO_OPAQUE | ETO_CLIPPED);
            if (hasRect) {
                Need(r, at + 8);
                for (int k = 0; k < 4; ++k)
                    rect[k] = r.I16(at + 2 * size_t(k));
                at += 8;
            }
            if (count > r.Size - at)
                Bad();
            std::string text = WmfString(r.P + at, count);
            at += (count + 1) & ~size_t(1);
            std::vector<double> dx;
            // Advances are optional. Padding of an odd string may take at past the record's end,
            // which is tested before the subtraction.
            if (at <= r.Size && count <= (r.Size - at) / 2)
                for (size_t k = 0; k < count; ++k)
                    dx.push_back(r.I16(at + 2 * k));
            Text(W(r, 1), W(r, 0), text, options & (ETO_OPAQUE | ETO_CLIPPED), hasRect ? rect : nullptr, dx);
            break;
        }
        case META_STRETCHDIB:
        case META_DIBSTRETCHBLT: {
            // STRETCHDIB: rop (2 words), colour use, then source and destination as below.
            size_t first = func == META_STRETCHDIB ? 3 : 2;
            NeedWords(r, first + 8);
            size_t bmi = 2 * (first + 8);
            if (bmi >= r.Size)
                break;  // the bitmap-less form
            StretchDib(r, bmi, 0, r.Size, W(r, first + 7), W(r, first + 6), W(r, first + 5), W(r, first + 4),
                       W(r, first + 3), W(r, first + 2), W(r, first + 1), W(r, first + 0));
            break;
        }
        default:
            break;
        }
    }

    std::vector<TPoint> WmfPoints(const TRec& r, size_t off, size_t count) const
    {
        // The space left is divided so that the count cannot overflow, and checked before anything
        // is allocated.
        if (off > r.Size || count > (r.Size - off) / 4)
            Bad();
        std::vector<TPoint> pts(count);
        for (size_t i = 0; i < count; ++i)
            pts[i] = Pt(r.I16(off + 4 * i), r.I16(off + 4 * i + 2));
        return pts;
    }
};

}  // namespace

TMetafilePlayResult PlayMetafile(const std::string& bytes, TCanvas& canvas, const TRect& dest)
{
    // An empty destination would give a scale of zero in Map, so nothing is replayed and the
    // result reports nothing drawn.
    if (bytes.empty() || dest.Width() == 0 || dest.Height() == 0)
        return {};
    return TPlayer(canvas, dest).Play(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
