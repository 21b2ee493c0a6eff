// Text on the canvas: fonts from fontconfig through Qt, with the window system's metrics
// (cell height = ascent + descent, negative heights as EM heights), escapement, per-character
// advances, ABC widths and formatted drawing.
#include "platform/Graphics.h"

#include "platform/CodePage.h"
#include "platform/GuiApp.h"
#include "platform/qt/QtPrivate.h"
#include "platform/qt/VectorDevice.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>

#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>

// Turns a TFont into Qt fonts and cell metrics, then measures and draws text with them. FontInfo
// derives these once per font and caches them; the metric and width functions and DrawRun start
// from its result. TextOut, TextRect, ExtTextOut and DrawText hand their text to DrawRun, which
// places the glyphs, decides about clipping and paints. DrawText first splits its text into lines,
// and with DT_CALCRECT it stops before drawing. Sizes convert at 72 points to the inch: a Height
// of -16 at 96 pixels per inch is 12 points.
int TFont::Size() const
{
    if (PixelsPerInch <= 0)
        return 0;
    return int(std::lround(-double(Height) * 72.0 / PixelsPerInch));
}

void TFont::SetSize(int points) { Height = -int(std::lround(double(points) * PixelsPerInch / 72.0)); }

namespace {

constexpr int kMaxEmPixels = 16384;

// What one font key yields. Font serves for measuring strings, Raw for glyph indexes, advances and
// outlines; both are set to EmPx pixels. The Design values are in font units, UnitsPerEm of them
// to the em.
struct TFontInfo {
    QFont Font;
    QRawFont Raw;
    int EmPx = 0;
    TTextMetric Tm;
    int UnitsPerEm = 0;
    qreal DesignAscent = 0, DesignDescent = 0, DesignGap = 0;
    // Mutable because the cache hands out const references while GlyphInkBox still adds entries.
    mutable std::unordered_map<quint32, QRect> InkBoxes;  // see GlyphInkBox
};

QFont BaseFont(const TFont& f)
{
    QFont q(QString::fromStdString(f.Name));
    q.setBold(f.Style & fsBold);
    q.setItalic(f.Style & fsItalic);
    q.setUnderline(f.Style & fsUnderline);
    q.setStrikeOut(f.Style & fsStrikeOut);
    if (f.Pitch == fpFixed)
        q.setStyleHint(QFont::Monospace);
    // DrawRun adds up plain glyph advances, so kerning in string measurements would make them
    // disagree with the drawn text.
    q.setKerning(false);
    // Unhinted outlines scale linearly, so layouts measured at one size hold at every size.
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

// The reference stays good until a lookup misses and clears the full cache, so don't hold it while
// asking for other fonts. DrawText may keep one across DrawRun, since the same font is found
// again. Escapement and colour are not in the key: DrawRun applies them when it paints. A new
// field that alters the metrics must be added to it.
const TFontInfo& FontInfo(const TFont& f)
{
    EnsureGuiApplication();
    using Key = std::tuple<std::string, int, unsigned, int>;
    static std::map<Key, TFontInfo> cache;
    Key key{f.Name, f.Height, f.Style, int(f.Pitch)};
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    if (cache.size() > 256)
        cache.clear();
    TFontInfo info;
    QFont q = BaseFont(f);
    q.setPixelSize(64);
    QRawFont probe = QRawFont::fromFont(q);
    info.UnitsPerEm = probe.isValid() ? int(probe.unitsPerEm()) : 2048;
    if (probe.isValid()) {
        // At one pixel per font unit, ascent, descent and leading come out directly in design
        // units.
        probe.setPixelSize(info.UnitsPerEm);
        info.DesignAscent = probe.ascent();
        info.DesignDescent = probe.descent();
        info.DesignGap = probe.leading();
    } else {
        info.DesignAscent = info.UnitsPerEm * 0.9;
        info.DesignDescent = info.UnitsPerEm * 0.2;
    }
    // A negative height is the em size itself, a positive one the whole cell. With the fallback
    // values above, a cell of 20 gives 20 * 2048 / 2252.8 = 18.18, so an em of 18. Zero picks 12.
    int em;
    // In double: a cell height of a large font at a high zoom times the em size leaves 32 bits.
    if (f.Height < 0)
        em = int(std::min<double>(-double(f.Height), kMaxEmPixels));
    else if (f.Height > 0)
        em = int(std::min<double>(std::round(double(f.Height) * info.UnitsPerEm / (info.DesignAscent + info.DesignDescent)),
                                  kMaxEmPixels));
    else
        em = 12;
    info.EmPx = std::clamp(em, 1, kMaxEmPixels);
    q.setPixelSize(info.EmPx);
    info.Font = q;
    info.Raw = QRawFont::fromFont(q);
    double k = double(info.EmPx) / info.UnitsPerEm;
    TTextMetric& tm = info.Tm;
    // Ascent and descent are rounded one by one and then added, so the height is exactly their
    // sum. An em of 18 with the fallback values gives 16.2 and 3.6, rounded to 16 and 4: height
    // 20, internal leading 2.
    tm.tmAscent = int(std::lround(info.DesignAscent * k));
    tm.tmDescent = int(std::lround(info.DesignDescent * k));
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - info.EmPx);
    tm.tmExternalLeading = int(std::lround(info.DesignGap * k));
    QFontMetricsF fm(q);
    tm.tmAveCharWidth = int(std::lround(fm.averageCharWidth()));
    tm.tmMaxCharWidth = int(std::lround(fm.maxWidth()));
    tm.tmTrueType = probe.isValid();
    return cache.emplace(key, std::move(info)).first->second;
}

QString ToQString(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

// The byte is read as code page 1252 and goes through UTF-8: 128 becomes U+20AC. A byte that does
// not decode keeps its own value.
char32_t AnsiToCodePoint(int code)
{
    std::string u = CodePageToUtf8(std::string(1, char(code)), 1252);
    size_t i = 0;
    long cp = DecodeUtf8(u, i);
    return cp < 0 ? char32_t(code) : char32_t(cp);
}

quint32 GlyphOf(const QRawFont& raw, char32_t cp)
{
    QString s = QString::fromUcs4(&cp, 1);
    QList<quint32> g = raw.glyphIndexesForString(s);
    return g.isEmpty() ? 0 : g[0];
}

}  // namespace

QFont MakeQFont(const TFont& font) { return FontInfo(font).Font; }

bool TCanvas::GetTextMetrics(TTextMetric& tm)
{
    tm = FontInfo(Font).Tm;
    return true;
}

bool TCanvas::GetOutlineTextMetrics(TOutlineTextMetric& otm)
{
    const TFontInfo& fi = FontInfo(Font);
    // The design values are estimates when the probe failed, so none are reported.
    if (!fi.Tm.tmTrueType)
        return false;
    otm.otmEMSquare = fi.UnitsPerEm;
    otm.otmAscent = int(std::lround(fi.DesignAscent));
    otm.otmDescent = int(std::lround(fi.DesignDescent));
    otm.otmLineGap = int(std::lround(fi.DesignGap));
    otm.otmTextMetrics = fi.Tm;
    return true;
}

bool TCanvas::GetCharWidth32(int first, int last, int* widths)
{
    if (!widths || first < 0 || last > 255 || first > last)
        return false;
    const TFontInfo& fi = FontInfo(Font);
    if (!fi.Raw.isValid())
        return false;
    for (int c = first; c <= last; ++c) {
        quint32 g = GlyphOf(fi.Raw, AnsiToCodePoint(c));
        QList<QPointF> adv = fi.Raw.advancesForGlyphIndexes(QList<quint32>{g}, QRawFont::UseDesignMetrics);
        widths[c - first] = adv.isEmpty() ? 0 : int(std::lround(adv[0].x()));
    }
    return true;
}

bool TCanvas::GetCharABCWidths(int first, int last, TABC* abc)
{
    if (!abc || first < 0 || last > 255 || first > last)
        return false;
    const TFontInfo& fi = FontInfo(Font);
    if (!fi.Raw.isValid())
        return false;
    for (int c = first; c <= last; ++c) {
        quint32 g = GlyphOf(fi.Raw, AnsiToCodePoint(c));
        QList<QPointF> adv = fi.Raw.advancesForGlyphIndexes(QList<quint32>{g}, QRawFont::UseDesignMetrics);
        int advance = adv.isEmpty() ? 0 : int(std::lround(adv[0].x()));
        QRectF box = fi.Raw.boundingRect(g);
        TABC& r = abc[c - first];
        // A glyph without ink, such as a blank, reports its whole advance as B.
        if (box.isEmpty()) {
            r = {0, advance, 0};
        } else {
            r.abcA = int(std::lround(box.left()));
            r.abcB = std::max(1, int(std::lround(box.width())));
            // C takes the remainder, so the three add up to the advance despite rounding, and it
            // is negative when ink overhangs. Left 0.6, width 7.4 and advance 9 give 1, 7 and 1.
            r.abcC = advance - r.abcA - r.abcB;
        }
    }
    return true;
}

TSize TCanvas::TextExtent(const std::string& text)
{
    const TFontInfo& fi = FontInfo(Font);
    QFontMetricsF fm(fi.Font);
    return {int(std::lround(fm.horizontalAdvance(ToQString(text)))), fi.Tm.tmHeight};
}

// The box of the pixels a glyph inks, relative to its origin on the baseline; empty when the
// font reports none. Kept per font: the metrics are read once per glyph.
static QRect GlyphInkBox(const TFontInfo& fi, quint32 glyph)
{
    auto it = fi.InkBoxes.find(glyph);
    if (it != fi.InkBoxes.end())
        return it->second;
    if (fi.InkBoxes.size() > 4096)
        fi.InkBoxes.clear();
    // Rounded outward, so partly covered pixels count as inked.
    QRect box = fi.Raw.boundingRect(glyph).toAlignedRect();
    fi.InkBoxes.emplace(glyph, box);
    return box;
}

// Moves the painter to a run's cell corner (x, y), turned by the font's escapement, and fills the
// cell's background when the background is opaque.
static void BeginRun(QPainter* p, TCanvas& c, const TFontInfo& fi, int x, int y, qreal width)
{
    p->translate(x, y);
    if (c.Font.Escapement)
        p->rotate(-c.Font.Escapement / 10.0);
    if (c.BkMode() == OPAQUE)
        p->fillRect(QRectF(0, 0, width, fi.Tm.tmHeight), ToQColor(c.BkColor()));
}

// The glyphs at their positions, with the font's lines.
static QGlyphRun MakeGlyphRun(TCanvas& c, const TFontInfo& fi, const QList<quint32>& glyphs, const QList<QPointF>& pos)
{
    QGlyphRun run;
    run.setRawFont(fi.Raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(pos);
    run.setUnderline(c.Font.Style & fsUnderline);
    run.setStrikeOut(c.Font.Style & fsStrikeOut);
    return run;
}

// A run on a vector device: the clip goes to the device with the rest of the canvas's clip;
// the glyphs are a glyph run where that makes text of the file's own (a PDF's), otherwise text
// in the font, a piece for each word (for the whole run when it is underlined or struck out) or
// wherever the advances given depart from the font's, each at its glyph's place.
static void DrawVectorRun(TCanvas& c, const TFontInfo& fi, int x, int y, const QString& s, const QList<quint32>& glyphs,
                          const QList<QPointF>& pos, qreal at, const QRect& ink, const QRect* clip)
{
    TVectorDevice* device = c.Impl()->Vector;
    std::optional<QRegion> rgn;
    if (const TRegion* own = c.ClipRegion())
        rgn = own->Impl()->Rgn;
    if (clip)
        rgn = rgn ? *rgn & *clip : QRegion(*clip);
    QPainter* p = device->Prepare(rgn ? &*rgn : nullptr, ink.isEmpty() ? nullptr : &ink);
    if (!p)
        return;
    BeginRun(p, c, fi, x, y, at);
    if (device->HasGlyphRunText()) {
        p->setPen(ToQColor(c.Font.Color));
        device->DrawGlyphRun(p, MakeGlyphRun(c, fi, glyphs, pos));
        return;
    }
    p->setPen(ToQColor(c.Font.Color));
    p->setFont(fi.Font);
    const bool decorated = c.Font.Style & (fsUnderline | fsStrikeOut);
    const QList<QPointF> natural = fi.Raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    QString piece;
    qreal pieceX = 0, expected = 0;
    auto flush = [&] {
        if (!piece.isEmpty())
            p->drawText(QPointF(pieceX, fi.Tm.tmAscent), piece);
        piece.clear();
    };
    qsizetype g = 0;
    for (qsizetype i = 0; i < s.size() && g < glyphs.size(); ++i) {
        if (s[i].isLowSurrogate())
            continue;
        const qsizetype len = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
        // Lines under or through the text run on across its blanks.
        const bool blank = !decorated && (s[i] == u' ' || s[i] == u'\t');
        if (blank || std::abs(pos[g].x() - expected) > 0.25)
            flush();
        if (!blank) {
            if (piece.isEmpty())
                pieceX = pos[g].x();
            piece += s.mid(i, len);
        }
        expected = pos[g].x() + (g < natural.size() ? natural[g].x() : 0);
        ++g;
    }
    flush();
}

// Draws one run with its cell's top-left corner at (x, y), rotated by the font's escapement.
static void DrawRun(TCanvas& c, int x, int y, const QString& s, const int* dx, const QRect* clip)
{
    const TFontInfo& fi = FontInfo(c.Font);
    QList<quint32> glyphs = fi.Raw.glyphIndexesForString(s);
    QList<QPointF> pos;
    pos.reserve(glyphs.size());
    qreal at = 0;
    if (dx) {
        // One advance per character: surrogate pairs make one glyph of two code units.
        int ci = 0;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i].isLowSurrogate())
                continue;
            pos << QPointF(at, fi.Tm.tmAscent);
            at += dx[ci++];
        }
        pos.resize(glyphs.size());
    } else {
        QList<QPointF> adv = fi.Raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
        for (const QPointF& a : adv) {
            pos << QPointF(at, fi.Tm.tmAscent);
            at += a.x();
        }
    }
    const bool opaque = c.BkMode() == OPAQUE;
    const bool decorated = c.Font.Style & (fsUnderline | fsStrikeOut);
    // Clipping makes the paint engine blend every glyph span by span. When all the run can ink
    // lies inside the clip, the clip changes no pixel and is left out. Known for upright runs
    // without lines: a glyph inks within its outline's box, plus the column its fractional
    // position moves it right, and one pixel more to the right and bottom to be safe. The left
    // and top get no margin, or text drawn at its clip's corner would always be clipped.
    QRect ink;
    if (!c.Font.Escapement && !decorated) {
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            QRect box = GlyphInkBox(fi, glyphs[i]);
            if (box.isEmpty())
                continue;
            ink |= box.translated(int(std::floor(pos[i].x())), int(std::floor(pos[i].y())));
        }
        if (opaque)
            ink |= QRect(0, 0, int(std::ceil(at)), fi.Tm.tmHeight);
        if (!ink.isEmpty())
            ink = ink.adjusted(0, 0, 2, 1).translated(x, y);
    }
    if (c.RecordsVectors()) {
        DrawVectorRun(c, fi, x, y, s, glyphs, pos, at, ink, clip);
        return;
    }
    QPainter* p = PreparePainter(c, pmCopy, ink.isEmpty() ? nullptr : &ink);
    if (!p)
        return;
    if (clip && (ink.isEmpty() || !clip->contains(ink))) {
        p->setClipRect(*clip, p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        c.Impl()->AppliedClip = 0;  // the next drawing call gives the painter the canvas's clip again
    }
    // Glyphs are antialiased by the text hint; the background and the lines by this one.
    if (opaque || decorated)
        p->setRenderHint(QPainter::Antialiasing, true);
    BeginRun(p, c, fi, x, y, at);
    p->setPen(ToQColor(c.Font.Color));
    p->drawGlyphRun(QPointF(0, 0), MakeGlyphRun(c, fi, glyphs, pos));
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    if (!text.empty())
        DrawRun(*this, x, y, ToQString(text), nullptr, nullptr);
}

// r limits the drawing but is not filled; an opaque background covers only the text's cell.
void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text)
{
    QRect clip = ToQRect(r);
    DrawRun(*this, x, y, ToQString(text), nullptr, &clip);
}

void TCanvas::ExtTextOut(int x, int y, unsigned options, const TRect* r, const std::string& text, const int* dx)
{
    // Comes before the check for empty text, so a call with no text still fills the rectangle,
    // whatever the background mode.
    if (r && (options & ETO_OPAQUE)) {
        if (QPainter* p = PreparePainter(*this, pmCopy))
            p->fillRect(ToQRect(*r), ToQColor(BkColor()));
    }
    if (text.empty())
        return;
    QRect clip = r ? ToQRect(*r) : QRect();
    DrawRun(*this, x, y, ToQString(text), dx, (r && (options & ETO_CLIPPED)) ? &clip : nullptr);
}

// ---- formatted text ------------------------------------------------------------------------

namespace {

struct TTextLine {
    QString Text;
    qreal Width = -1;  // measured when first needed: left-aligned drawing never needs it
};

// Breaks a paragraph at blanks so that each line fits maxWidth; a word longer than the line
// stays whole.
void WrapParagraph(const QString& para, qreal maxWidth, const std::function<qreal(const QString&)>& width,
                   std::vector<TTextLine>& out)
{
    qsizetype start = 0;
    // An empty paragraph passes through once and yields one empty line, which keeps its height.
    while (start <= para.size()) {
        qsizetype end = para.size();
        if (width(para.mid(start)) > maxWidth) {
            qsizetype fit = -1;
            // Remembers the last blank up to which the text still fits. At 10 pixels a character
            // and a limit of 50, "aa bb cc" fits up to the blank at 5, giving "aa bb" and then
            // "cc".
            for (qsizetype i = start; i < para.size(); ++i) {
                if (para[i] != u' ' && para[i] != u'\t')
                    continue;
                if (width(para.mid(start, i - start)) <= maxWidth)
                    fit = i;
                else
                    break;
            }
            if (fit < 0) {
                // An overlong first word: break after it.
                qsizetype i = start;
                while (i < para.size() && para[i] != u' ' && para[i] != u'\t')
                    ++i;
                fit = i;
            }
            end = fit;
        }
        out.push_back({para.mid(start, end - start)});
        if (end >= para.size())
            break;
        start = end;
        // Blanks at the break belong to neither line, and skipping them also guarantees progress
        // when a leading blank was chosen as the break.
        while (start < para.size() && (para[start] == u' ' || para[start] == u'\t'))
            ++start;
        if (start >= para.size())
            break;
    }
}

}  // namespace

int TCanvas::DrawText(const std::string& text, TRect& r, unsigned flags)
{
    const TFontInfo& fi = FontInfo(Font);
    QFontMetricsF fm(fi.Font);
    QString s = ToQString(text);
    // A single & is dropped and the next character kept: "&File" becomes "File", and "&&" becomes
    // one "&".
    if (!(flags & DT_NOPREFIX)) {
        QString t;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i] == u'&' && i + 1 < s.size())
                ++i;
            else if (s[i] == u'&')
                continue;
            t += s[i];
        }
        s = t;
    }
    const bool expandTabs = flags & DT_EXPANDTABS;
    // At least 1 pixel per character keeps the stop above zero, as it is a divisor below.
    const qreal tabStop = 8.0 * std::max(1, fi.Tm.tmAveCharWidth);
    auto width = [&](const QString& line) -> qreal {
        if (!expandTabs || !line.contains(u'\t'))
            return fm.horizontalAdvance(line);
        qreal x = 0;
        const QStringList parts = line.split(u'\t');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            x += fm.horizontalAdvance(parts[i]);
            // Moves to the next stop strictly beyond x: with stops every 56, both 56 and 60 go to
            // 112.
            if (i + 1 < parts.size())
                x = (std::floor(x / tabStop) + 1) * tabStop;
        }
        return x;
    };
    auto lineWidth = [&](TTextLine& l) {
        if (l.Width < 0)
            l.Width = width(l.Text);
        return l.Width;
    };
    std::vector<TTextLine> lines;
    if (flags & DT_SINGLELINE) {
        s.replace(u'\r', u' ').replace(u'\n', u' ');
        lines.push_back({s});
    } else if (!s.contains(u'\r') && !s.contains(u'\n') && !(flags & DT_WORDBREAK)) {
        lines.push_back({s});
    } else {
        // The pairs go first, or each would count as two breaks.
        s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        const QStringList paras = s.split(u'\n');
        for (qsizetype i = 0; i < paras.size(); ++i) {
            if (i + 1 == paras.size() && paras[i].isEmpty() && i > 0)
                break;  // a final line break adds no line
            if (flags & DT_WORDBREAK)
                WrapParagraph(paras[i], r.Width(), width, lines);
            else
                lines.push_back({paras[i]});
        }
    }
    const int lineH = fi.Tm.tmHeight;
    const int height = lineH * int(lines.size());
    if (flags & DT_CALCRECT) {
        qreal maxW = 0;
        for (TTextLine& l : lines)
            maxW = std::max(maxW, lineWidth(l));
        int w = int(std::ceil(maxW));
        // With word breaking the given width stands unless a line is wider, as one long word can
        // be; otherwise the right edge follows the widest line, rounded up so that nothing is cut.
        if (!(flags & DT_WORDBREAK) || w > r.Width())
            r.Right = r.Left + w;
        r.Bottom = r.Top + height;
        return height;
    }
    int y = r.Top;
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER)
            y = r.Top + (r.Height() - lineH) / 2;
        else if (flags & DT_BOTTOM)
            y = r.Bottom - lineH;
    }
    QRect clip = ToQRect(r);
    for (TTextLine& l : lines) {
        int x = r.Left;
        if (flags & DT_CENTER)
            x = r.Left + (r.Width() - int(std::lround(lineWidth(l)))) / 2;
        else if (flags & DT_RIGHT)
            x = r.Right - int(std::lround(lineWidth(l)));
        if (!l.Text.isEmpty()) {
            if (expandTabs && l.Text.contains(u'\t')) {
                // Each piece between tabs is a run of its own, placed by the same rule as in
                // width, so that drawing and measuring agree.
                const QStringList parts = l.Text.split(u'\t');
                qreal at = 0;
                for (qsizetype i = 0; i < parts.size(); ++i) {
                    DrawRun(*this, x + int(std::lround(at)), y, parts[i], nullptr,
                            (flags & DT_NOCLIP) ? nullptr : &clip);
                    at += fm.horizontalAdvance(parts[i]);
                    if (i + 1 < parts.size())
                        at = (std::floor(at / tabStop) + 1) * tabStop;
                }
            } else {
                DrawRun(*this, x, y, l.Text, nullptr, (flags & DT_NOCLIP) ? nullptr : &clip);
            }
        }
        y += lineH;
    }
    return height;
}
