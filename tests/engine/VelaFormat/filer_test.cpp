#include "VelaFormat/Filer.h"
#include "VelaFormat/Keywords.h"
#include "VelaFormat/TextCoder.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

namespace {

struct ReadResult {
    std::vector<std::string> lines;
    std::vector<bool> oks;
};

// Collects the line of the failing last call too, because ReadLine returns false together with
// whatever text was left. Both vectors therefore have the same length, and the last flag is false.
ReadResult ReadAllLines(const std::string& bytes)
{
    TMemoryStream s(bytes);
    TVelaFiler f(&s);
    ReadResult r;
    std::string line;
    for (;;) {
        bool ok = f.ReadLine(line);
        r.lines.push_back(line);
        r.oks.push_back(ok);
        if (!ok)
            break;
    }
    return r;
}

}  // namespace

TEST(Filer, LineBreakRules)
{
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> lines;
        std::vector<bool> oks;
    } cases[] = {
        {"crlf", "a\r\nb\r\n", {"a", "b", ""}, {true, true, false}},
        {"lf", "a\nb\nc", {"a", "b", "c"}, {true, true, false}},
        {"lf cr is one break", "a\n\rb\r\n", {"a", "b", ""}, {true, true, false}},
        {"cr cr is two", "a\r\rb\r\n", {"a", "", "b", ""}, {true, true, true, false}},
        {"lf lf is two", "a\n\nb\r\n", {"a", "", "b", ""}, {true, true, true, false}},
        {"single lf at the end", "a\r\nend\n", {"a", "end", ""}, {true, true, false}},
        {"single cr at the end", "end\r", {"end", ""}, {true, false}},
        {"no break at the end", "x\r\nend", {"x", "end"}, {true, false}},
        {"leading spaces go, tabs and trailing spaces stay", "   a b  \r\n\tc\r\n", {"a b  ", "\tc", ""}, {true, true, false}},
        {"empty stream", "", {""}, {false}},
        {"only spaces", "    ", {""}, {false}},
        {"nul bytes are text", std::string("a\0b\r\n", 5), {std::string("a\0b", 3), ""}, {true, false}},
    };
    for (const auto& c : cases) {
        ReadResult r = ReadAllLines(c.input);
        EXPECT_EQ(r.lines, c.lines) << c.name;
        EXPECT_EQ(r.oks, c.oks) << c.name;
    }
}

// The stream's last line is read whatever break ends it: a value alone on its line once went
// unread unless another line followed it (CR LF was read, a single CR or LF was not). A last line
// without any break may have been cut short and is not taken.
TEST(Filer, AValueOnTheLastLineIsRead)
{
    for (const char* text : {"V = 5\n", "V = 5\r", "V = 5\r\n", "V = 'caf\xe9'\n"}) {
        TMemoryStream s(text);
        TVelaFiler f(&s);
        TVelaStatement st;
        ASSERT_TRUE(f.ReadStatement(st)) << text;
        EXPECT_EQ(st.Kind, skValue) << text;
        EXPECT_EQ(st.Name, "V") << text;
        EXPECT_FALSE(f.ReadStatement(st)) << text;
    }
    TMemoryStream cut("V = 5");
    TVelaFiler f(&cut);
    TVelaStatement st;
    EXPECT_FALSE(f.ReadStatement(st));
}

TEST(Filer, LongLinesAcrossBufferRefills)
{
    std::string big(1 << 20, 'x');
    // Different characters at both ends reveal a copy that has the right length but is shifted.
    big[0] = 'a';
    big.back() = 'z';
    // The break straddles a buffer boundary: CR is the last byte of the first buffer fill.
    std::string pad(TVelaFiler::kBufferSize - 3, 'p');
    // The two spaces in front are dropped by ReadLine, so the first line must equal the big string
    // exactly.
    ReadResult r = ReadAllLines("  " + big + "\r\n" + pad + "\r\nend\r\n");
    ASSERT_EQ(r.lines.size(), 4u);
    EXPECT_EQ(r.lines[0], big);
    EXPECT_EQ(r.lines[1], pad);
    EXPECT_EQ(r.lines[2], "end");
    EXPECT_EQ(r.oks, (std::vector<bool>{true, true, true, false}));
    // A stream that ends mid-line returns what it has with false.
    r = ReadAllLines(big);
    EXPECT_EQ(r.lines[0], big);
    EXPECT_FALSE(r.oks[0]);
}

// Line and keyword are compared over the length of the shorter one, with case. That is why "e" and
// even an empty line pass as "end", while "End" does not.
TEST(Filer, KeywordTestMatchesPrefixesBothWays)
{
    EXPECT_TRUE(MatchesKeyword("object Box1: TVelaBox", "object"));
    EXPECT_TRUE(MatchesKeyword("obj", "object"));
    EXPECT_TRUE(MatchesKeyword("", "end"));
    EXPECT_TRUE(MatchesKeyword("e", "end"));
    EXPECT_FALSE(MatchesKeyword("End", "end"));
    EXPECT_FALSE(MatchesKeyword("Width = 5", "end"));
}

TEST(Filer, SkipBlockCountsOnlyBlockKeywords)
{
    // The depth runs 1 at A, 2 at Brush, 1 at its end, 2 at B, 1 at its end and 0 at the last end.
    // The list item stays out of the count because its line starts with a quote, not with the word
    // object.
    TMemoryStream s(
        "object A: TX\r\n"
        "  property Brush\r\n    Color = 1\r\n  end\r\n"
        "  Hint = (\r\n    'object' )\r\n"
        "  object B: TX\r\n  end\r\n"
        "end\r\n"
        "after\r\n");
    TVelaFiler f(&s);
    std::string line;
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_TRUE(f.SkipIfBlock(line));
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, "after");
    EXPECT_FALSE(f.SkipIfBlock("Width = 1"));
}

TEST(Filer, DecodesValues)
{
    // The value text is what stands after the "=" of a statement, and the stream holds the lines
    // after it. Reading one more line afterwards shows that the value took its own lines and
    // nothing beyond its closing bracket.
    struct Case {
        const char* name;
        std::string valueText;
        std::string following;
        TVariant want;
        std::string nextLine;  // what the filer reads after the value
    } cases[] = {
        {"empty", "", "", TVariant(), ""},
        {"plain", "a=b", "", TVariant("a=b"), ""},
        {"quoted keeps spaces", "' padded '", "", TVariant(" padded "), ""},
        {"single quote", "'", "", TVariant(""), ""},
        {"three quotes", "'''", "", TVariant("'"), ""},
        {"empty list", "( )", "", TVariant(), ""},
        {"list", "(", "'a'\r\n'b c' )\r\nnext\r\n", TVariant(std::vector<std::string>{"a", "b c"}), "next"},
        {"list closed by a lone paren", "(", "'a'\r\n)\r\nnext\r\n", TVariant(std::vector<std::string>{"a"}), "next"},
        {"unquoted list lines add nothing", "(", "a\r\n\r\n'x' )\r\n", TVariant(std::vector<std::string>{"x"}), ""},
        {"unterminated list ends with the stream", "(", "'a'\r\n'b'", TVariant(std::vector<std::string>{"a"}), ""},
        {"data", "{", "0102FF }\r\nnext\r\n", TVariant(std::vector<uint8_t>{1, 2, 255}), "next"},
        {"data over lines, odd digit ignored", "{", "0A0\r\nff1 }\r\n", TVariant(std::vector<uint8_t>{10, 255}), ""},
        {"empty data", "{ }", "", TVariant(), ""},
        {"unterminated data", "{", "0102", TVariant(), ""},
    };
    // Hex digits pair up within a line. From "0A0" comes 0A and the last 0 is dropped; from "ff1"
    // comes FF, giving 10 and 255. A list that runs out of stream keeps the lines read so far,
    // except one without a break at its end, so 'b' is missing; unfinished data gives no value at
    // all.
    for (const auto& c : cases) {
        TMemoryStream s(c.following);
        TVelaFiler f(&s);
        TVelaStatement st;
        st.Kind = skValue;
        st.ValueText = c.valueText;
        EXPECT_EQ(f.ReadValue(st).Value, c.want) << c.name;
        std::string line;
        f.ReadLine(line);
        EXPECT_EQ(line, c.nextLine) << c.name;
    }
}

TEST(Filer, WritesStatementsWithCrLfAndTwoSpacesALevel)
{
    TMemoryStream s;
    TVelaFiler f(&s);
    f.BeginObject("A", "TX");
    f.WriteValue("Width", TVariant(int32_t(40000)));
    f.WriteValue("Hint", TVariant(std::vector<std::string>{"Click to sort", "by this column"}), vfStrList);
    f.WriteValue("Empty", TVariant(), vfStrList);
    f.BeginProperty("P");
    f.WriteValue("Points", TVariant(std::vector<uint8_t>{0x01, 0x02, 0xFF}), vfData);
    f.WriteValue("Styles", TVariant("fsBold,fsItalic"), vfSet);
    f.WriteEnd();
    f.WriteValue("None", TVariant(), vfData);
    f.WriteValue("Ratio", TVariant(0.25));
    f.WriteValue("On", TVariant(true));
    // The leading space makes the writer add quotes, as an unquoted value is trimmed when it is
    // read.
    f.WriteValue("Text", TVariant(" padded"));
    f.WriteValue("Blank", TVariant(""));
    f.WriteEnd();
    EXPECT_EQ(s.Data(),
              "object A: TX\r\n"
              "  Width = 40000\r\n"
              "  Hint = (\r\n    'Click to sort'\r\n    'by this column' )\r\n"
              "  Empty = ( )\r\n"
              "  property P\r\n"
              "    Points = {\r\n      0102FF }\r\n"
              "    Styles = [fsBold,fsItalic]\r\n"
              "  end\r\n"
              "  None = { }\r\n"
              "  Ratio = 0.25\r\n"
              "  On = True\r\n"
              "  Text = ' padded'\r\n"
              "  Blank = \r\n"
              "end\r\n");

    // Seventy bytes fill two lines of 32 and leave 6 for a third, so reading them back has to join
    // lines.
    std::vector<uint8_t> many(70);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = uint8_t(i);
    TMemoryStream s2;
    TVelaFiler f2(&s2);
    f2.WriteValue("D", TVariant(many), vfData);
    TVelaFiler r(&s2);
    s2.SetPosition(0);
    std::string line;
    r.ReadLine(line);
    EXPECT_EQ(line, "D = {");
    r.ReadLine(line);
    EXPECT_EQ(line.size(), 64u);  // 32 bytes a line
    s2.SetPosition(0);
    // The first reader may have buffered bytes already, so a new one starts on the rewound stream.
    TVelaFiler r2(&s2);
    TVelaStatement st;
    ASSERT_TRUE(r2.ReadStatement(st));
    TVelaValue v = r2.ReadValue(st);
    EXPECT_EQ(v.Value.AsByteArray(), many);
    EXPECT_EQ(v.Form, vfData);
}

TEST(Filer, LinesOfEveryShapeAreCopiedWhole)
{
    // Parts of a line are copied in words of several sizes, with the test for characters beyond
    // ASCII folded in: every length, every split into parts, every place of such a character.
    TMemoryStream s;
    TVelaFiler f(&s);
    // Returns just the bytes added by this call. It relies on lines written outside a scope being
    // in the stream as soon as the call returns.
    auto written = [&](std::initializer_list<std::string_view> parts) {
        size_t before = s.Data().size();
        f.WriteLineParts(parts);
        return s.Data().substr(before);
    };
    std::string ascii;
    // Upper and lower case are mixed ("aBCdEF..."), so neighbouring characters differ and a
    // swapped or repeated one shows.
    for (int i = 0; i < 40; ++i)
        ascii += char('A' + i % 26 + (i % 3 == 0 ? 32 : 0));
    for (size_t n = 0; n <= ascii.size(); ++n) {
        std::string_view t(ascii.data(), n);
        // The two cuts i and j run over each pair with i <= j, which includes empty parts at the
        // front, in the middle and at the end.
        for (size_t i = 0; i <= n; ++i)
            for (size_t j = i; j <= n; ++j)
                ASSERT_EQ(written({t.substr(0, i), t.substr(i, j - i), t.substr(j)}), std::string(t) + "\r\n")
                    << n << " " << i << " " << j;
        for (size_t at = 0; at < n; ++at) {
            // "\xC3\xA9" (e acute) is one byte on disk.
            std::string utf8 = std::string(t.substr(0, at)) + "\xC3\xA9" + std::string(t.substr(at + 1));
            std::string ansi = std::string(t.substr(0, at)) + "\xE9" + std::string(t.substr(at + 1)) + "\r\n";
            std::string_view u(utf8);
            // One of the cuts falls between the two bytes of the character, leaving C3 in one part
            // and A9 in the next. They must still be joined into the single byte E9.
            for (size_t k = 0; k <= u.size(); ++k)
                ASSERT_EQ(written({u.substr(0, k), u.substr(k)}), ansi) << n << " " << at << " " << k;
        }
    }
}

TEST(Filer, TextIsWindows1252OnDisk)
{
    const std::string text = "Caf\xC3\xA9 \xE2\x82\xAC 5 \xC3\xBC \xE6\x97\xA5";  // "Café € 5 ü 日"
    TMemoryStream s;
    TVelaFiler w(&s);
    w.WriteLine(text);
    EXPECT_EQ(s.Data(), "Caf\xE9 \x80 5 \xFC ?\r\n");  // no Windows-1252 code for 日
    s.SetPosition(0);
    TVelaFiler r(&s);
    std::string line;
    EXPECT_TRUE(r.ReadLine(line));
    // The conversion loses what the code page lacks: the question mark written in its place is
    // what comes back.
    EXPECT_EQ(line, "Caf\xC3\xA9 \xE2\x82\xAC 5 \xC3\xBC ?");
}

TEST(Filer, BinarySignatureSwitchesToRecords)
{
    // The signature line, then a document record named "D" and an end record.
    TMemoryStream s(std::string("velabinary\r\n\x01\x00\x01\x00\x0B\x00\x00\x00\x01\x01" "D"
                                "\x07\x00\x00\x00\x08\x00\x00\x00",
                                31));
    TVelaFiler f(&s);
    TVelaStatement st;
    f.ReadHeader(st);
    EXPECT_TRUE(f.Binary());
    EXPECT_EQ(st.Kind, skDocument);
    EXPECT_EQ(st.Name, "D");
    ASSERT_TRUE(f.ReadStatement(st));
    EXPECT_EQ(st.Kind, skEnd);
    EXPECT_FALSE(f.ReadStatement(st));  // the stream ends: as good as an end-of-data record
}

TEST(Filer, ReportsProgressOncePerPercent)
{
    std::string doc;
    for (int i = 0; i < 1000; ++i)
        doc += "Line = " + std::to_string(i) + "\r\n";
    TMemoryStream s(doc);
    TVelaFiler f(&s);
    std::vector<int> seen;
    f.OnProgress = [&](void*, int p, TVelaFilerProcess proc) {
        EXPECT_EQ(proc, fpLoading);
        seen.push_back(p);
    };
    std::string line;
    while (f.ReadLine(line)) {
    }
    ASSERT_FALSE(seen.empty());
    // Percentages may be skipped while loading, but they must rise strictly and finish at 100.
    EXPECT_EQ(seen.back(), 100);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i], seen[i - 1]);

    TMemoryStream out;
    TVelaFiler w(&out);
    w.SetTotal(3);
    std::vector<int> saved;
    w.OnProgress = [&](void*, int p, TVelaFilerProcess proc) {
        EXPECT_EQ(proc, fpSaving);
        saved.push_back(p);
    };
    for (int i = 1; i <= 3; ++i)
        w.SetSaved(i);
    // One of three is 33.3 and rounds to 33, two of three is 66.7 and rounds to 67.
    EXPECT_EQ(saved, (std::vector<int>{33, 67, 100}));

    // A new count starts again from 0; each percentage comes once, at the control where it is
    // reached (halves to even: 5 of 1000 is still 0 %, 15 of 1000 already 2 %).
    w.SetTotal(1000);
    saved.clear();
    std::vector<int> at;
    w.OnProgress = [&](void*, int p, TVelaFilerProcess) {
        saved.push_back(p);
        // The callback sees the new count already in Saved, which makes it possible to note where
        // each percentage was reached.
        at.push_back(int(w.Saved()));
    };
    for (int i = 0; i <= 1000; ++i)
        w.SetSaved(i);
    ASSERT_EQ(saved.size(), 101u);
    for (int p = 0; p <= 100; ++p)
        EXPECT_EQ(saved[size_t(p)], p);
    // With 1000 controls one is 0.1 %. Five give 0.5, which rounds to 0, so 1 % comes at 6; 15
    // give 1.5, rounded to 2; 25 give 2.5, again 2, so 3 % waits for 26. At 995 the value 99.5
    // rounds to 100.
    EXPECT_EQ(at[1], 6);
    EXPECT_EQ(at[2], 15);
    EXPECT_EQ(at[3], 26);
    EXPECT_EQ(at[100], 995);
}

TEST(Filer, StreamErrorsCarryTheirMessages)
{
    // Two bytes are there and four are asked for: ReadBuffer raises an error and does not settle
    // for a part.
    TMemoryStream s("ab");
    TVelaFiler f(&s);
    char buf[4];
    try {
        f.ReadBuffer(buf, 4);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
    // A filer without a stream can be created; the error comes with the first write.
    TVelaFiler none(nullptr);
    EXPECT_THROW(none.WriteLine("x"), EWriteError);
}

TEST(Filer, ViewsOfLinesSurviveBufferRefillsAndConversion)
{
    // Lines that straddle a refill of the read buffer, end at its last byte, or hold Windows-1252
    // characters come out whole as views too, and each stays valid until the next read.
    std::string doc;
    std::vector<std::string> want;
    for (size_t i = 0; doc.size() < 3 * TVelaFiler::kBufferSize; ++i) {
        // The padding grows from 0 to 96 characters and starts again, so line ends fall at
        // shifting places relative to the buffer's end. Each thirteenth line, starting with the
        // first, ends in E9 and must come back as the two bytes C3 A9.
        std::string line = "line " + std::to_string(i) + std::string(i % 97, 'x') + (i % 13 == 0 ? "\xE9" : "");
        doc += "  " + line + (i % 2 ? "\r\n" : "\n");
        want.push_back(i % 13 == 0 ? line.substr(0, line.size() - 1) + "\xC3\xA9" : line);
    }
    TMemoryStream s(doc);
    TVelaFiler f(&s);
    std::string_view v;
    size_t n = 0;
    while (f.ReadLineView(v)) {
        ASSERT_LT(n, want.size());
        ASSERT_EQ(v, want[n]) << n;
        ++n;
    }
    EXPECT_EQ(n, want.size());
}

TEST(Filer, WritesInsideAScopeReachTheStreamWhenItEnds)
{
    TMemoryStream s;
    TVelaFiler f(&s);
    {
        TVelaFiler::TWriteScope outer(f);
        f.WriteLine("a");
        {
            TVelaFiler::TWriteScope inner(f);
            f.WriteValue("Name", TVariant("x y"));
        }
        // The end of the inner scope hands nothing on; the lines of both scopes wait for the outer
        // one.
        EXPECT_EQ(s.Data(), "");
        // A direct stream write keeps the order of everything written before it.
        f.WriteStream("B", 1);
        EXPECT_EQ(s.Data(), "a\r\nName = 'x y'\r\nB");
        f.WriteLine("\xC3\xA9");
    }
    EXPECT_EQ(s.Data(), "a\r\nName = 'x y'\r\nB\xE9\r\n");
    // An error inside a scope still hands on what was written before it.
    try {
        TVelaFiler::TWriteScope scope(f);
        f.WriteLine("c");
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(s.Data(), "a\r\nName = 'x y'\r\nB\xE9\r\nc\r\n");
    // Outside a scope a line goes at once; Rewind hands on what is pending before it reads.
    f.WriteLine("d");
    EXPECT_EQ(s.Data().substr(s.Data().size() - 3), "d\r\n");
}
