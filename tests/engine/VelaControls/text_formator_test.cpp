// The precise formatter's tables and line breaking, in design units.
#include "VelaControls/TextFormator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class FormatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Bmp = std::make_unique<TBitmap>(64, 64);
        Bmp->Canvas().Font.Name = "Arial";
        Bmp->Canvas().Font.Height = -20;
        ASSERT_TRUE(F.Prepare(&Bmp->Canvas(), 20, true, true));
    }

    int32_t W(const std::string& s)
    {
        F.MeasureRun(s.data(), int32_t(s.size()));
        return F.RunWidth();
    }

    // The lines NextLine gives, each checked to report the width of its own text.
    std::vector<std::string> Break(const std::string& text, int32_t maxWidth, bool wrap)
    {
        std::vector<std::string> out;
        TTextCursor cur{text.data(), int32_t(text.size()), 0};
        int32_t ls = 0, le = 0;
        while (F.NextLine(cur, maxWidth, wrap, ls, le)) {
            std::string line = text.substr(size_t(ls), size_t(le - ls));
            if (!line.empty()) {
                const int32_t reported = F.RunWidth();
                EXPECT_EQ(reported, W(line)) << "line '" << line << "'";
            }
            out.push_back(line);
            if (out.size() > 100)
                break;
        }
        return out;
    }

    std::unique_ptr<TBitmap> Bmp;
    TTextFormator F;
};

using Lines = std::vector<std::string>;

TEST_F(FormatorTest, TablesAreDesignUnitsReadOncePerFontDescription)
{
    EXPECT_EQ(F.EmSquare(), 2048);  // the Liberation faces behind "Arial"
    EXPECT_NEAR(F.Scale(), 20.0 / 2048, 1e-12);
    EXPECT_GT(F.CharWidth('W'), F.CharWidth('i'));
    EXPECT_EQ(F.CharWidth('\t'), 0);
    EXPECT_EQ(F.TableLoads(), 1);

    TCanvas& c = Bmp->Canvas();
    c.Font.Color = clRed;  // colour does not change a width
    ASSERT_TRUE(F.Prepare(&c, 40, true, true));
    EXPECT_EQ(F.TableLoads(), 1);
    const int32_t w = F.CharWidth('W');
    c.Font.Height = -40;  // another description: read again, same design widths
    ASSERT_TRUE(F.Prepare(&c, 40, true, true));
    EXPECT_EQ(F.TableLoads(), 2);
    EXPECT_EQ(F.CharWidth('W'), w);
    c.Font.Style = fsBold;
    ASSERT_TRUE(F.Prepare(&c, 40, true, true));
    EXPECT_EQ(F.TableLoads(), 3);
    EXPECT_GT(F.CharWidth('W'), 0);
}

TEST_F(FormatorTest, PrepareFailsWithoutDeviceOrScale)
{
    EXPECT_FALSE(F.Prepare(nullptr, 20, true, true));
    EXPECT_EQ(F.DC(), nullptr);
    EXPECT_FALSE(F.Prepare(&Bmp->Canvas(), 0, true, true));
    EXPECT_FALSE(F.Prepare(&Bmp->Canvas(), -3, true, true));
    EXPECT_EQ(F.DC(), nullptr);
    TPoint size{5, 5};
    F.MeasureText("abc", size, nullptr, true, 0, false, true);
    EXPECT_EQ(size, (TPoint{0, 0}));
}

TEST_F(FormatorTest, RoundedHeightsAreWholePixelsAndDoNotRememberEarlierScales)
{
    auto heightsAt = [&](double px) {
        EXPECT_TRUE(F.Prepare(&Bmp->Canvas(), px, true, true));
        return std::pair{F.FontHeight(), F.LineStep()};
    };
    const auto at20 = heightsAt(20);
    const double pixels = at20.second * F.Scale();
    EXPECT_NEAR(pixels, std::round(pixels), 0.01);
    heightsAt(7);
    heightsAt(133);
    EXPECT_EQ(heightsAt(20), at20);

    ASSERT_TRUE(F.Prepare(&Bmp->Canvas(), 20, true, false));
    EXPECT_LE(F.LineStep(), at20.second);
    EXPECT_GE(F.LineStep(), F.FontHeight());
}

TEST_F(FormatorTest, RunWidthAddsTheLastOverhangAndIgnoresControlCodes)
{
    const std::string s = "Wolf";
    int32_t sum = 0;
    for (char c : s)
        sum += F.CharWidth(static_cast<unsigned char>(c));
    F.MeasureRun(s.data(), 4);
    EXPECT_EQ(F.RunWidth(), sum + F.CharABC('f').abcC);
    EXPECT_EQ(F.RunFirstA(), F.CharABC('W').abcA);
    EXPECT_EQ(F.RunLastC(), F.CharABC('f').abcC);
    EXPECT_EQ(F.RunHeight(), F.LineStep());
    EXPECT_EQ(W("a\tb"), W("ab"));
    EXPECT_EQ(W("\t\r"), 0);
}

TEST_F(FormatorTest, LineBreaksCountOnceEachInBothModes)
{
    struct Case {
        const char* Text;
        Lines Plain;    // without word wrap
        Lines Wrapped;  // with word wrap and room enough
    };
    const Case cases[] = {
        {"a\r\nb", {"a", "b"}, {"a", "b"}},
        {"a\n\rb", {"a", "b"}, {"a", "b"}},
        {"a\rb", {"a", "b"}, {"a", "b"}},
        {"a\nb", {"a", "b"}, {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}, {"a", "", "b"}},
        {"a\n\nb", {"a", "", "b"}, {"a", "", "b"}},
        {"a\r\n\r\n\r\nb", {"a", "", "", "b"}, {"a", "", "", "b"}},
        {"a\r\n", {"a"}, {"a", ""}},
        {"a\n", {"a"}, {"a", ""}},
        {"\nb", {"", "b"}, {"", "b"}},
        {"\n", {""}, {"", ""}},
        {"", {}, {}},
        {"a  b \r\nc", {"a  b ", "c"}, {"a  b", "c"}},
        {"  a", {"  a"}, {"a"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Break(c.Text, 0, false), c.Plain) << "plain: " << testing::PrintToString(std::string(c.Text));
        EXPECT_EQ(Break(c.Text, 1 << 30, true), c.Wrapped) << "wrapped: " << testing::PrintToString(std::string(c.Text));
    }
    // Blanks alone make no line with word wrap.
    EXPECT_EQ(Break("   ", 1 << 30, true), Lines{});
}

TEST_F(FormatorTest, WordWrapBreaksAtBlanksAndHyphens)
{
    const int32_t two = W("aaa bbb");
    // Exactly as wide as the wrap width: not broken.
    EXPECT_EQ(Break("aaa bbb ccc", two, true), (Lines{"aaa bbb", "ccc"}));
    EXPECT_EQ(Break("aaa aaa aaa", W("aaa aaa") - 1, true), (Lines{"aaa", "aaa", "aaa"}));
    // A word wider than the wrap width stays whole on a line of its own.
    EXPECT_EQ(Break("xx extraordinarily yy", W("xx yy"), true), (Lines{"xx", "extraordinarily", "yy"}));
    EXPECT_EQ(Break("extraordinarily", 1, true), (Lines{"extraordinarily"}));
    // The hyphen ends the first line, the second part starts the next.
    EXPECT_EQ(Break("well-known", W("well-known") - 1, true), (Lines{"well-", "known"}));
    EXPECT_EQ(Break("a well-known", W("a well-"), true), (Lines{"a well-", "known"}));
    // Blanks at a wrap are dropped from both lines; a break after a full line adds no line.
    EXPECT_EQ(Break("aaa     bbb", W("aaa  "), true), (Lines{"aaa", "bbb"}));
    EXPECT_EQ(Break("aaa bbb\r\nccc", two, true), (Lines{"aaa bbb", "ccc"}));
    EXPECT_EQ(Break("aaa bbb  \r\n", two, true), (Lines{"aaa bbb", ""}));
    // A width of nothing still moves on, one word per line.
    EXPECT_EQ(Break("a b c", 0, true), (Lines{"a", "b", "c"}));
}

TEST_F(FormatorTest, RandomTextsKeepTheLineBreakerInvariants)
{
    // Texts of letters, blanks, hyphens and all kinds of line breaks, at many wrap widths: every
    // letter lands on exactly one line, in order; wrapped lines neither start nor end with a
    // blank; a line wider than the wrap width is a single word; with room enough each paragraph
    // is one line.
    const char alphabet[] = {'a', 'm', 'W', ' ', ' ', '-', '\t', '\r', '\n'};
    uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 1500; ++round) {
        std::string text;
        const int len = int(next() % 40);
        for (int i = 0; i < len; ++i)
            text += alphabet[next() % sizeof(alphabet)];
        const int32_t maxWidth = int32_t(next() % 6000);
        for (bool wrap : {false, true}) {
            for (int32_t mw : {maxWidth, 1 << 30}) {
                std::string letters, seen;
                for (char c : text)
                    if (static_cast<unsigned char>(c) > 32)
                        letters += c;
                TTextCursor cur{text.data(), int32_t(text.size()), 0};
                int32_t ls = 0, le = 0, prevEnd = 0, lines = 0;
                while (F.NextLine(cur, mw, wrap, ls, le)) {
                    ASSERT_LE(++lines, len + 1) << testing::PrintToString(text);
                    ASSERT_TRUE(prevEnd <= ls && ls <= le && le <= int32_t(text.size())) << testing::PrintToString(text);
                    prevEnd = le;
                    const std::string line = text.substr(size_t(ls), size_t(le - ls));
                    for (char c : line)
                        if (static_cast<unsigned char>(c) > 32)
                            seen += c;
                    if (!wrap || line.empty())
                        continue;
                    EXPECT_GT(static_cast<unsigned char>(line.front()), 32) << testing::PrintToString(text);
                    EXPECT_GT(static_cast<unsigned char>(line.back()), 32) << testing::PrintToString(text);
                    if (F.RunWidth() > mw) {
                        EXPECT_EQ(line.find_first_of(" \t"), std::string::npos) << testing::PrintToString(text);
                    }
                }
                EXPECT_EQ(seen, letters) << testing::PrintToString(text);
                if (mw == 1 << 30) {
                    int breaks = 0;
                    for (size_t i = 0; i < text.size(); ++i) {
                        const bool brk = text[i] == '\r' || text[i] == '\n';
                        if (brk && i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') &&
                            text[i + 1] != text[i])
                            ++i;  // a pair is one break
                        breaks += brk;
                    }
                    const bool blank = text.find_first_not_of(" \t") == std::string::npos;
                    const bool endsWithBreak = !text.empty() && (text.back() == '\r' || text.back() == '\n');
                    const int expected = wrap ? (blank ? 0 : breaks + 1) : (text.empty() ? 0 : breaks + !endsWithBreak);
                    EXPECT_EQ(lines, expected) << (wrap ? "wrapped " : "plain ") << testing::PrintToString(text);
                }
            }
        }
    }
}

TEST_F(FormatorTest, EmptyLinesKeepThePreviousWidth)
{
    const std::string text = "wide line\r\n\r\nx";
    TTextCursor cur{text.data(), int32_t(text.size()), 0};
    int32_t ls, le;
    ASSERT_TRUE(F.NextLine(cur, 1 << 30, true, ls, le));
    const int32_t first = F.RunWidth();
    ASSERT_TRUE(F.NextLine(cur, 1 << 30, true, ls, le));
    EXPECT_EQ(ls, le);
    EXPECT_EQ(F.RunWidth(), first);
}

TEST_F(FormatorTest, MeasureTextInDesignUnitsAndPixels)
{
    TPoint size;
    int32_t count = 0;
    F.MeasureText("ab\r\nabcd\r\n\r\nc", size, &count, true, 0, false, true);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(size, (TPoint{W("abcd"), 4 * F.LineStep()}));

    // A first empty line must not bring in the width of an earlier measurement.
    W("a very long run indeed");
    F.MeasureText("\r\nab", size, &count, true, 0, false, true);
    EXPECT_EQ(size.X, W("ab"));

    // Blanks only: no line, but one line high.
    F.MeasureText("   ", size, &count, true, 1 << 30, true, true);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(size, (TPoint{0, F.LineStep()}));

    F.MeasureText("", size, &count, true, 0, false, true);
    EXPECT_EQ(size, (TPoint{0, 0}));

    // Single line: the whole run, breaks included as blanks.
    F.MeasureText("ab\r\ncd", size, &count, true, 0, false, false);
    EXPECT_EQ(size, (TPoint{W("abcd"), F.LineStep()}));

    // Pixels: the wrap width comes in as pixels and the size goes out as pixels.
    const int32_t wrapPx = int32_t(std::ceil(W("aaa aaa") * F.Scale())) + 1;
    F.MeasureText("aaa aaa aaa aaa", size, &count, false, wrapPx, true, true);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(size.Y, int32_t(std::lround(2 * F.LineStep() * F.Scale())));
    EXPECT_NEAR(size.X, W("aaa aaa") * F.Scale(), 1.0);
}

TEST_F(FormatorTest, SplitWordsGivesOffsetsAndWidths)
{
    const std::string line = "  ab \tcd  e ";
    TTextWordInfoArray words;
    int32_t total = 0, count = 0;
    F.SplitWords(line.data(), int32_t(line.size()), total, count, words);
    ASSERT_EQ(count, 3);
    EXPECT_GE(words.size(), (line.size() + 1) / 2);
    EXPECT_EQ(words[0].WordStart, 2);
    EXPECT_EQ(words[0].WordEnd, 4);
    EXPECT_EQ(words[1].WordStart, 6);
    EXPECT_EQ(words[2].WordStart, 10);
    EXPECT_EQ(words[2].WordEnd, 11);
    EXPECT_EQ(words[1].Width, W("cd"));
    EXPECT_EQ(total, W("ab") + W("cd") + W("e"));

    total = count = 0;
    F.SplitWords("   ", 3, total, count, words);
    EXPECT_EQ(count, 0);
    F.SplitWords(" \r\nab", 5, total, count, words);
    EXPECT_EQ(count, 0);
}

TEST_F(FormatorTest, HugeInputsStayLinearAndBounded)
{
    // One hyphenated word of 200 000 characters, and a long paragraph of short words: a
    // quadratic line breaker would take minutes.
    std::string hyphens;
    for (int i = 0; i < 100000; ++i)
        hyphens += "a-";
    EXPECT_EQ(Break(hyphens, 1, true).size(), 1u);
    std::string words;
    for (int i = 0; i < 100000; ++i)
        words += "ab ";
    TPoint size;
    int32_t count = 0;
    F.MeasureText(words, size, &count, true, 1 << 30, true, true);
    EXPECT_EQ(count, 1);
    EXPECT_GT(size.X, 0);  // saturated, not wrapped round
    F.MeasureText(words, size, &count, true, W("ab ab"), true, true);
    EXPECT_EQ(count, 50000);
}

}  // namespace
