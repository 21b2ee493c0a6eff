/*
 * Breaks, measures and draws text from width tables held in font design units, turning results
 * into pixels only at the end. Prepare comes first: it loads the tables if the font changed, sets
 * the scale and keeps the canvas that measuring a block and drawing depend on. MeasureText and
 * DrawBlock walk the text with the same line breaker, NextLine, so measured and drawn lines agree
 * for equal widths. The run fields are shared state: NextLine leaves a line's width there, and the
 * next MeasureRun, including those made by SplitWords, overwrites it.
 */
#include "VelaControls/TextFormator.h"

#include "VelaUtils/Units.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

inline unsigned char Ch(const char* s, int32_t i) { return static_cast<unsigned char>(s[i]); }
inline bool IsBreakChar(unsigned char c) { return c == '\r' || c == '\n'; }

// The font description that decides whether the width tables still hold: colour and resolution
// do not change a single width.
bool SameDescription(const TFont& a, const TFont& b)
{
    return a.Height == b.Height && a.Escapement == b.Escapement && a.Style == b.Style && a.Pitch == b.Pitch &&
           a.Charset == b.Charset && a.Name == b.Name;
}

// Sine and cosine with the quarter turns exact, so that rotated corners round the same way on
// every machine.
void SinCos(int32_t degrees, double& s, double& c)
{
    switch (degrees) {
    case 0: s = 0; c = 1; return;
    case 90: s = 1; c = 0; return;
    case 180: s = 0; c = -1; return;
    case 270: s = -1; c = 0; return;
    default: {
        const double rad = degrees * std::numbers::pi / 180.0;
        s = std::sin(rad);
        c = std::cos(rad);
    }
    }
}

}  // namespace

// ---- preparing -------------------------------------------------------------------------------

bool TTextFormator::Prepare(TCanvas* dc, double scale, bool scaleIsPerEm, bool roundHeights)
{
    // Cleared first, so that each failing return leaves no canvas behind and later block measuring
    // or drawing does nothing. The pointer is not owned, so the canvas must outlive its use here.
    FDC = nullptr;
    if (!dc)
        return false;
    if (!FFontValid || !SameDescription(dc->Font, FFontCache)) {
        FFontCache = dc->Font;
        FFontValid = true;
        if (!LoadTables(dc)) {
            // Tables half read must not pass for the cached font next time.
            FFontValid = false;
            return false;
        }
    }
    if (!std::isfinite(scale) || scale <= 0)
        return false;
    // With 20 pixels per EM and an EM square of 2048, one design unit becomes 20 / 2048 =
    // 0.009765625 pixels.
    FScale = scaleIsPerEm ? scale / FEmSquare : scale;
    FFontHeight = FDesignHeight;
    FLineStep = FDesignLineStep;
    if (roundHeights) {
        // Goes to pixels, up to a whole one, and back to design units: a height of 2355 at scale
        // 0.01 is 23.55 pixels, becomes 24, and is stored as 2400.
        auto toWholePixels = [this](int32_t h) { return RoundHalfEven(TruncToInt(h * FScale + 1) / FScale); };
        FFontHeight = toWholePixels(FDesignHeight);
        FLineStep = toWholePixels(FDesignLineStep);
    }
    FDC = dc;
    return true;
}

bool TTextFormator::LoadTables(TCanvas* dc)
{
    TOutlineTextMetric otm;
    if (!dc->GetOutlineTextMetrics(otm) || otm.otmEMSquare <= 0)
        return false;
    FEmSquare = otm.otmEMSquare;
    // Measured one EM square high, so that the tables hold design units whatever the size drawn.
    TBitmap measure(1, 1);
    TCanvas& mc = measure.Canvas();
    mc.Font = dc->Font;
    mc.Font.Escapement = 0;
    // A negative height asks for the character height rather than the cell height, so one EM
    // covers FEmSquare pixels and a measured pixel equals one design unit.
    mc.Font.Height = -FEmSquare;
    TOutlineTextMetric em;
    if (!mc.GetCharWidth32(0, 255, FCharWidths.data()) || !mc.GetCharABCWidths(0, 255, FCharABC.data()) ||
        !mc.GetOutlineTextMetrics(em))
        return false;
    // Zero entries let NextLine and DrawRun deal with control codes without giving them any width;
    // DrawRun adds table widths without testing for them.
    for (int c = 0; c < 32; ++c) {
        FCharWidths[size_t(c)] = 0;
        FCharABC[size_t(c)] = TABC{};
    }
    FDesignHeight = em.otmTextMetrics.tmHeight;
    FDesignLineStep = em.otmTextMetrics.tmHeight + em.otmTextMetrics.tmExternalLeading;
    ++FTableLoads;
    return true;
}

// ---- measuring -------------------------------------------------------------------------------

void TTextFormator::MeasureRun(const char* text, int32_t len)
{
    // The width is the sum of the advances plus the C width of the last character counted:
    // advances 1000 and 1200 with a last C of -50 give 2150. NextLine accumulates the same measure
    // by itself, so the two must change together. A run without countable characters measures 0.
    int64_t sum = 0;
    int32_t firstA = 0, lastC = 0;
    bool any = false;
    for (int32_t i = 0; i < len; ++i) {
        const unsigned char c = Ch(text, i);
        if (c < 32)
            continue;
        sum += FCharWidths[c];
        if (!any)
            firstA = FCharABC[c].abcA;
        lastC = FCharABC[c].abcC;
        any = true;
    }
    FRunFirstA = firstA;
    FRunLastC = lastC;
    FRunWidth = SaturateToInt32(sum + lastC);
    FRunHeight = FLineStep;
}

bool TTextFormator::NextLine(TTextCursor& cur, int32_t maxWidth, bool wordWrap, int32_t& lineStart, int32_t& lineEnd)
{
    const char* d = cur.Data;
    const int32_t n = cur.Size;
    if (!d || cur.Pos < 0 || cur.Pos >= n)
        return false;
    auto atBreak = [&] { return cur.Pos < n && IsBreakChar(Ch(d, cur.Pos)); };
    // One line break: CR LF and LF CR are pairs, a lone CR or LF counts alone.
    auto consumeBreak = [&] {
        // Two equal codes are two breaks, so LF LF encloses an empty line while CR LF does not.
        const unsigned char c = Ch(d, cur.Pos++);
        if (cur.Pos < n && IsBreakChar(Ch(d, cur.Pos)) && Ch(d, cur.Pos) != c)
            ++cur.Pos;
    };
    auto skipSpaces = [&] {
        while (cur.Pos < n && Ch(d, cur.Pos) <= 32 && !IsBreakChar(Ch(d, cur.Pos)))
            ++cur.Pos;
    };

    // Without wrapping the break is consumed together with its line, so a trailing break adds no
    // line: "a" followed by CR LF gives one line here but two with wrapping. Blanks are kept, and
    // an empty line measures 0.
    if (!wordWrap) {
        lineStart = cur.Pos;
        while (cur.Pos < n && !IsBreakChar(Ch(d, cur.Pos)))
            ++cur.Pos;
        lineEnd = cur.Pos;
        if (cur.Pos < n)
            consumeBreak();
        MeasureRun(d + lineStart, lineEnd - lineStart);
        return true;
    }

    // A line that ended at a line break leaves the break under the cursor; the next call takes
    // it first. Blanks before it belong to the line already given.
    const bool first = !cur.Started;
    cur.Started = true;
    bool paragraphStart = first;
    if (!first) {
        skipSpaces();
        if (atBreak()) {
            consumeBreak();
            paragraphStart = true;
        }
    }
    // Blanks at the start of a paragraph are dropped too, so indentation does not survive
    // wrapping.
    skipSpaces();
    if (cur.Pos >= n) {
        // Text made up of blanks alone yields no line, and neither do blanks left over after the
        // last word.
        if (!paragraphStart || first)
            return false;
        // The text ends with a line break: one final empty line.
        lineStart = lineEnd = cur.Pos;
        return true;
    }
    // The break stays under the cursor; the next call consumes it as the end of this empty
    // paragraph.
    if (atBreak()) {
        lineStart = lineEnd = cur.Pos;  // an empty paragraph
        return true;
    }

    // Words while the line has room; the accumulated widths equal MeasureRun of the range.
    lineStart = cur.Pos;
    int64_t sum = 0;
    int32_t firstA = 0, lastC = 0;
    bool any = false;
    int32_t wordEnd = cur.Pos;
    bool full = false;
    // A word is taken before the width is tested, so the cursor advances even when maxWidth is
    // zero or negative.
    for (;;) {
        while (cur.Pos < n && Ch(d, cur.Pos) > 32) {
            const unsigned char c = Ch(d, cur.Pos++);
            sum += FCharWidths[c];
            if (!any)
                firstA = FCharABC[c].abcA;
            lastC = FCharABC[c].abcC;
            any = true;
        }
        wordEnd = cur.Pos;
        // An exact fit also stops the line, since nothing more has room, but it needs no backing
        // off: with maxWidth 5000, words of 2000 and 2500 and a blank of 500 stay together if the
        // last C width is 0.
        if (sum + lastC >= maxWidth) {
            full = true;
            break;
        }
        const int32_t blankStart = cur.Pos;
        skipSpaces();
        if (cur.Pos >= n || atBreak())
            break;
        // Blanks are added only once another word is known to follow, which keeps trailing blanks
        // out of the width.
        for (int32_t i = blankStart; i < cur.Pos; ++i)
            if (Ch(d, i) >= 32)
                sum += FCharWidths[Ch(d, i)], lastC = FCharABC[Ch(d, i)].abcC;
    }
    FRunFirstA = firstA;
    FRunLastC = lastC;
    FRunWidth = SaturateToInt32(sum + lastC);
    FRunHeight = FLineStep;

    if (full && FRunWidth > maxWidth) {
        // Back off to the last blank or hyphen at which the line fits; prefix widths make each
        // try one look-up, so a long hyphenated word costs linear time.
        const int32_t len = wordEnd - lineStart;
        FPrefix.assign(size_t(len) + 1, 0);
        FPrefixLastC.assign(size_t(len) + 1, 0);
        for (int32_t k = 0; k < len; ++k) {
            const unsigned char c = Ch(d, lineStart + k);
            FPrefix[size_t(k) + 1] = FPrefix[size_t(k)] + (c >= 32 ? FCharWidths[c] : 0);
            FPrefixLastC[size_t(k) + 1] = c >= 32 ? FCharABC[c].abcC : FPrefixLastC[size_t(k)];
        }
        // At a candidate, i is where the next line starts and j is where this one ends.
        // "well-known" can split at i = 5, leaving "well-" here. The line begins with a non-blank,
        // so j stays above lineStart and the line cannot become empty. If no candidate fits, the
        // whole range is kept and overflows.
        for (int32_t i = wordEnd - 1; i > lineStart; --i) {
            const unsigned char c = Ch(d, i - 1);
            if (c > 32 && c != '-')
                continue;
            // Trailing blanks leave the line; only spaces have width, so the measure is the
            // same as with spaces alone dropped.
            int32_t j = i;
            while (j > lineStart && Ch(d, j - 1) <= 32)
                --j;
            const int64_t w = FPrefix[size_t(j - lineStart)] + FPrefixLastC[size_t(j - lineStart)];
            if (w <= maxWidth) {
                cur.Pos = i;
                wordEnd = j;
                FRunLastC = FPrefixLastC[size_t(j - lineStart)];
                FRunWidth = SaturateToInt32(w);
                break;
            }
        }
    }
    lineEnd = wordEnd;
    return true;
}

void TTextFormator::MeasureText(std::string_view text, TPoint& size, int32_t* lineCount, bool inEmUnits,
                                int32_t maxWidth, bool wordWrap, bool multiLine)
{
    size = {0, 0};
    if (lineCount)
        *lineCount = 0;
    if (!FDC || text.empty())
        return;
    const int32_t len = SaturateToInt32(int64_t(text.size()));
    // 200 pixels at scale 0.01 become 20000 units. A width of zero or less passes through
    // unchanged and, with wrapping, puts each blank-separated word on its own line.
    if (!inEmUnits && maxWidth > 0)
        maxWidth = RoundHalfEven(maxWidth / FScale);
    int64_t width = 0, height = 0;
    int32_t count = 0;
    if (multiLine) {
        // An empty first line must not report a width left from an earlier measurement.
        FRunWidth = 0;
        TTextCursor cur{text.data(), len, 0};
        int32_t ls = 0, le = 0;
        while (NextLine(cur, maxWidth, wordWrap, ls, le)) {
            width = std::max<int64_t>(width, FRunWidth);
            height += FLineStep;
            ++count;
        }
        // Wrapped text of blanks alone has no lines but still takes the height of one; the
        // reported line count stays 0.
        if (count == 0)
            height = FLineStep;
    } else {
        MeasureRun(text.data(), len);
        width = FRunWidth;
        height = FRunHeight;
        count = 1;
    }
    // Rounding the totals once keeps the error below a pixel: three lines of 1140 units at scale
    // 0.01 give 34, where rounding each line would give 33.
    if (inEmUnits)
        size = {SaturateToInt32(width), SaturateToInt32(height)};
    else
        size = {RoundHalfEven(double(width) * FScale), RoundHalfEven(double(height) * FScale)};
    if (lineCount)
        *lineCount = count;
}

void TTextFormator::SplitWords(const char* line, int32_t len, int32_t& total, int32_t& count, TTextWordInfoArray& words)
{
    if (!line || len <= 0)
        return;
    // Words are at least one blank apart, so a line of 5 characters holds at most (5 + 1) / 2 = 3.
    // The array only grows and new words are appended at count, so callers must go by count and
    // not by its size.
    const size_t need = size_t(std::max(count, 0)) + size_t(len + 1) / 2;
    if (words.size() < need)
        words.resize(need);
    int32_t p = 0;
    while (p < len && Ch(line, p) <= 32) {
        if (IsBreakChar(Ch(line, p)))
            return;
        ++p;
    }
    int64_t sum = total;
    while (p < len) {
        TTextWordInfo& w = words[size_t(count)];
        w.WordStart = p;
        while (p < len && Ch(line, p) > 32)
            ++p;
        w.WordEnd = p;
        // This overwrites the run fields, so a caller that still needs the width of the whole line
        // has to read it before splitting.
        MeasureRun(line + w.WordStart, w.WordEnd - w.WordStart);
        w.Width = FRunWidth;
        sum += w.Width;
        ++count;
        while (p < len && Ch(line, p) <= 32)
            ++p;
    }
    total = SaturateToInt32(sum);
}

// ---- drawing ---------------------------------------------------------------------------------

void TTextFormator::DrawRun(int32_t x, int32_t y, int32_t len, const char* text)
{
    if (!FDC || !text || len <= 0)
        return;
    // Each advance is the difference of two rounded prefix widths, so rounding never adds up.
    FAdvances.resize(size_t(len));
    std::string bytes(text, size_t(len));
    int64_t sum = 0;
    int64_t prev = 0;
    for (int32_t k = 0; k < len; ++k) {
        unsigned char c = Ch(text, k);
        sum += FCharWidths[c];
        // Three characters of 1040 units at scale 0.01 end at 10.4, 20.8 and 31.2, rounded to 10,
        // 21 and 31. The advances are 10, 11 and 10, whereas rounding each width alone would lose
        // a pixel.
        const int64_t at = RoundHalfEven64(double(sum) * FScale);
        FAdvances[size_t(k)] = SaturateToInt32(at - prev);
        prev = at;
        // The byte is replaced rather than removed, so that characters and advances still match
        // one to one.
        if (c < 32)
            bytes[size_t(k)] = ' ';  // control codes have no width and no glyph
    }
    FDC->ExtTextOut(x, y, 0, nullptr, AnsiToUtf8(bytes), FAdvances.data());
}

void TTextFormator::DrawBlock(const TRect& r, std::string_view text, int32_t angle, int32_t maxWidth, bool justify,
                              TTextLayout layout, TTextAlignment alignment, bool wordWrap)
{
    if (!FDC || text.empty())
        return;
    const int32_t len = SaturateToInt32(int64_t(text.size()));
    const double w = double(r.Right) - r.Left;
    const double h = double(r.Bottom) - r.Top;
    if (maxWidth <= 0)
        maxWidth = RoundHalfEven(w / FScale);

    double x = 0, y = 0;  // EM units, device axes
    double sn = 0, cs = 1;
    double ldx = 0, ldy = FLineStep;
    TPoint origin{r.Left, r.Top};
    TPoint corner[4];
    const bool rotated = angle != 0;
    if (rotated) {
        if (w <= 0 || h <= 0)
            return;
        // Device y grows downwards, so the counter-clockwise angle is negated and brought into 0
        // to 359: 30 becomes 330, whose sine of -0.5 makes the line climb.
        int32_t a = (-(angle % 360)) % 360;
        if (a < 0)
            a += 360;
        SinCos(a, sn, cs);
        ldx = -FLineStep * sn;
        ldy = FLineStep * cs;
        const double hw = w / 2, hh = h / 2;
        const double cx[4] = {-hw, hw, hw, -hw};
        const double cy[4] = {-hh, -hh, hh, hh};
        double rx[4], ry[4];
        for (int i = 0; i < 4; ++i) {
            rx[i] = cx[i] * cs - cy[i] * sn;
            ry[i] = cx[i] * sn + cy[i] * cs;
        }
        const double minX = *std::min_element(rx, rx + 4), maxX = *std::max_element(rx, rx + 4);
        const double minY = *std::min_element(ry, ry + 4), maxY = *std::max_element(ry, ry + 4);
        // The rotated text box, shrunk so that it fits into r, centred in r.
        const double k = 2 * std::min(hw / (maxX - minX), hh / (maxY - minY));
        for (int i = 0; i < 4; ++i)
            corner[i] = {SaturateToInt32(int64_t(RoundHalfEven(rx[i] * k + hw)) + r.Left),
                         SaturateToInt32(int64_t(RoundHalfEven(ry[i] * k + hh)) + r.Top)};
        TRect b{corner[0].X, corner[0].Y, corner[0].X, corner[0].Y};
        for (const TPoint& p : corner) {
            b.Left = std::min(b.Left, p.X);
            b.Top = std::min(b.Top, p.Y);
            b.Right = std::max(b.Right, p.X);
            b.Bottom = std::max(b.Bottom, p.Y);
        }
        // Top and bottom layout push the box against opposite edges. At 90 degrees a is 270, so
        // tlTop moves it to the left and top, where the first line climbs; tlBottom tests 90
        // instead and moves it to the right and bottom.
        if (layout != tlCenter) {
            const int32_t a2 = layout == tlTop ? a : (a + 180) % 360;
            const int64_t sx = a2 < 180 ? int64_t(r.Right) - b.Right : int64_t(r.Left) - b.Left;
            const int64_t sy = a2 < 180 ? int64_t(r.Bottom) - b.Bottom : int64_t(r.Top) - b.Top;
            for (TPoint& p : corner)
                p = {SaturateToInt32(p.X + sx), SaturateToInt32(p.Y + sy)};
        }
        // Only the wrap width shrinks with the box, not the font, so rotated text may break into
        // more lines.
        maxWidth = RoundHalfEven(maxWidth * k);
        origin = corner[0];
    }

    if (layout != tlTop) {
        TPoint block;
        // Measured with the same width and wrapping as the drawing loop, or the block would be
        // placed for a different number of lines. Unrotated, a frame of 10000 units and a block of
        // 3000 give y = 3500 for the centre and 7000 for the bottom; a taller block gets a
        // negative y.
        MeasureText(text, block, nullptr, true, maxWidth, wordWrap, true);
        const double th = block.Y;
        const double dx = rotated ? (double(corner[3].X) - corner[0].X) / FScale : 0;
        const double dy = rotated ? (double(corner[3].Y) - corner[0].Y) / FScale : h / FScale;
        if (layout == tlCenter) {
            x = (th * sn + dx) / 2;
            y = (dy - th * cs) / 2;
        } else {
            x = th * sn + dx;
            y = dy - th * cs;
        }
    }

    // Unrotated lines wholly outside the clip of a bitmap are not drawn; once below it, none
    // follow. A recording canvas has no fixed device area and gets every line.
    const bool cull = !rotated && FDC->Bitmap() != nullptr;
    const TRect clip = cull ? FDC->ClipRect() : TRect{};
    const int32_t margin = RoundHalfEven(FLineStep * FScale) + 1;
    // Positions are rounded from the running sums in design units, so rounding errors do not build
    // up from line to line.
    auto px = [&](double v, int32_t o) { return SaturateToInt32(int64_t(RoundHalfEven(v * FScale)) + o); };

    FRunWidth = 0;
    TTextCursor cur{text.data(), len, 0};
    int32_t ls = 0, le = 0;
    while (NextLine(cur, maxWidth, wordWrap, ls, le)) {
        const int32_t lineTop = px(y, origin.Y);
        if (cull && int64_t(lineTop) > int64_t(clip.Bottom) + margin)
            break;
        // Lines above the clip are still broken by NextLine, because each line starts where the
        // one before it ended; only their drawing is skipped.
        const bool visible = !cull || int64_t(lineTop) + 2 * int64_t(margin) >= clip.Top;
        if (visible && le > ls) {
            const char* line = text.data() + ls;
            if (justify) {
                int32_t total = 0, count = 0;
                SplitWords(line, le - ls, total, count, FWords);
                // Three words totalling 7000 in a width of 10000 get gaps of 1500. This applies to
                // the last line of a paragraph as well, and the gap turns negative when the words
                // are wider than maxWidth. A lone word stays at the left.
                const double gap = count > 1 ? (double(maxWidth) - total) / (count - 1) : 0;
                double wx = x, wy = y;
                for (int32_t i = 0; i < count; ++i) {
                    const TTextWordInfo& word = FWords[size_t(i)];
                    double at_x = wx, at_y = wy;
                    if (count > 1 && i == count - 1) {
                        // The last word ends exactly at the wrap width.
                        const double off = double(maxWidth) - word.Width;
                        at_x = x + off * cs;
                        at_y = y + off * sn;
                    }
                    DrawRun(px(at_x, origin.X), px(at_y, origin.Y), word.WordEnd - word.WordStart, line + word.WordStart);
                    wx += (double(word.Width) + gap) * cs;
                    wy += (double(word.Width) + gap) * sn;
                }
            } else {
                // FRunWidth is still what NextLine left for this line, since SplitWords runs only
                // in the other branch.
                double off = 0;
                if (alignment == taRightJustify)
                    off = double(maxWidth) - FRunWidth;
                else if (alignment == taCenter)
                    off = (double(maxWidth) - FRunWidth) / 2;
                DrawRun(px(x + off * cs, origin.X), px(y + off * sn, origin.Y), le - ls, line);
            }
        }
        // The step is taken for empty and skipped lines too. When rotated, it runs at right angles
        // to the line direction.
        x += ldx;
        y += ldy;
    }
}
