/*
 * Builds the flags for formatted text, draws or measures plain text with an optional embossed
 * look, draws one rotated line, and finds how far glyphs stick out of their cells. The two drawing
 * routines borrow the canvas font for the length of the call: one swaps its colour and the other
 * its escapement, and both put the old value back.
 */
#include "VelaControls/TextDraw.h"

#include "VelaUtils/FlagScope.h"
#include "VelaUtils/Units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

unsigned PlainTextFlags(bool wordWrap, TTextAlignment alignment)
{
    unsigned flags = DT_EXPANDTABS;
    if (wordWrap)
        flags |= DT_WORDBREAK;
    if (alignment == taRightJustify)
        flags |= DT_RIGHT;
    else if (alignment == taCenter)
        flags |= DT_CENTER;
    return flags;
}

void DrawTextGrayed(TCanvas& canvas, TRect& r, const std::string& text, unsigned flags, bool grayed)
{
    flags |= DT_NOPREFIX;
    const bool calc = flags & DT_CALCRECT;
    // The Windows font mapper takes height 0 as a request for a default size, so measuring with it
    // would report a real extent.
    if (calc && canvas.Font.Height == 0) {
        r = {};
        return;
    }
    if (!grayed) {
        canvas.DrawText(text, r, flags);
        return;
    }
    const TColor color = canvas.Font.Color;
    // The copy is taken before r is drawn or measured. When measuring, the highlight pass is
    // skipped and the extra pixel is added to r below instead.
    TRect shifted = OffsetRect(r, 1, 1);
    canvas.Font.Color = clBtnHighlight;
    if (!calc)
        canvas.DrawText(text, shifted, flags);
    canvas.Font.Color = clBtnShadow;
    canvas.DrawText(text, r, flags);
    canvas.Font.Color = color;
    if (calc) {
        r.Right += 1;
        r.Bottom += 1;
    }
}

TPoint RotatedTextStart(const TRect& r, int32_t angle)
{
    const double rad = angle * std::numbers::pi / 180.0;
    const int32_t w = r.Right - r.Left, h = r.Bottom - r.Top;
    // In a box 40 high, 30 degrees starts 20 below the top and 90 degrees starts at the bottom.
    // Angles outside 0 to 359 match no branch and start top-left.
    if (angle >= 0 && angle <= 90)
        return {r.Left, r.Top + RoundHalfEven(std::sin(rad) * h)};
    if (angle > 90 && angle <= 180)
        return {r.Left + RoundHalfEven(std::fabs(std::cos(rad)) * w), r.Bottom};
    if (angle > 180 && angle <= 270)
        return {r.Right, r.Bottom + RoundHalfEven(std::sin(rad) * h)};
    if (angle > 270 && angle < 360)
        return {r.Right - RoundHalfEven(std::fabs(std::cos(rad)) * w), r.Top};
    return {r.Left, r.Top};
}

void DrawRotatedPlainText(TCanvas& canvas, const TRect& r, const std::string& text, int32_t angle)
{
    std::string line = text;
    for (char& ch : line)
        if (static_cast<unsigned char>(ch) < 32)
            ch = ' ';
    const TPoint start = RotatedTextStart(r, angle);
    // Escapement is in tenths of a degree: 370 degrees gives 3700 % 3600 = 100. The product is
    // formed in 64 bits so that a large angle cannot overflow.
    TValueScope<int> escapement(canvas.Font.Escapement, int((int64_t(angle) * 10) % 3600));
    canvas.TextOut(start.X, start.Y, line);
}

void GetMaxOverhang(TCanvas& canvas, int32_t& a, int32_t& c)
{
    a = c = 0;
    TABC abc[256];
    if (!canvas.GetCharABCWidths(0, 255, abc))
        return;
    for (const TABC& w : abc) {
        a = std::max(a, -w.abcA);
        c = std::max(c, -w.abcC);
    }
}
