/*
 * Feeds short texts to TVelaFiler through a TMemoryStream and checks how they are split into
 * statements. Two tests run tables of cases, one for lines inside a block and one for headers; a
 * third writes a document and reads it back, and the last skips a block and looks at what follows.
 * ReadHeader takes the first line and ReadStatement the ones after it, and the two differ: an
 * empty line is skOther as a header but skEnd inside a block.
 */
#include "VelaFormat/Filer.h"
#include "VelaFormat/TextCoder.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

namespace {

// Filled by position, both in Parse and in the table rows. Three of the fields are strings, so
// swapping them would compile and compare the wrong parts.
struct TRead {
    TVelaStatementKind Kind;
    std::string Name;
    std::string ClassName;
    std::string ValueText;
};

// Reads one line as if already inside a block, so no header comes first. The strings are copied
// out because the stream and filer end with the call.
TRead Parse(std::string_view line)
{
    // The line break added here makes the empty row an empty line rather than an empty stream.
    TMemoryStream s(std::string(line) + "\r\n");
    TVelaFiler f(&s);
    TVelaStatement st;
    EXPECT_TRUE(f.ReadStatement(st));
    return {st.Kind, std::string(st.Name), std::string(st.ClassName), std::string(st.ValueText)};
}

}  // namespace

// The rows fit a comparison over the shorter of line and keyword: "e" agrees with "end" in its one
// character, "ending = 1" in three and the empty line in none, while "End = 1" differs at the
// first and is a value.
TEST(TextCoder, LinesInsideBlocksReadAsTheKeywordRuleSays)
{
    const struct {
        const char* line;
        TRead want;
    } cases[] = {
        {"end", {skEnd, "", "", ""}},
        {"", {skEnd, "", "", ""}},  // an empty line ends a block
        {"e", {skEnd, "", "", ""}},
        {"ending = 1", {skEnd, "", "", ""}},  // a line that starts with a keyword is that keyword
        {"End = 1", {skValue, "End", "", "1"}},  // keywords compare with case
        {"object Box1: TVelaBox", {skObject, "Box1", "TVelaBox", ""}},
        {"object   Spaced Name  :  tvelabox  ", {skObject, "Spaced Name", "tvelabox", ""}},
        {"object a:b: TVelaText", {skObject, "a:b", "TVelaText", ""}},  // the class follows the last colon
        {"object : TVelaBox", {skObject, "", "TVelaBox", ""}},
        {"object NoColon", {skObject, "", "", ""}},  // names no class: the block is skipped
        {"obj", {skObject, "", "", ""}},
        {"property Brush", {skProperty, "Brush", "", ""}},
        {"property   Pen extra", {skProperty, "Pen", "", ""}},
        {"Width = 40000", {skValue, "Width", "", "40000"}},
        {"Width=40000", {skValue, "Width", "", "40000"}},
        {"  Width \t=\t 40000 \t", {skValue, "Width", "", "40000"}},
        {"Text = a=b", {skValue, "Text", "", "a=b"}},  // the value is everything after the first "="
        {"Caption = ", {skValue, "Caption", "", ""}},
        {"Lonely", {skValue, "Lonely", "", ""}},
        {"Hint = (", {skValue, "Hint", "", "("}},
        // Names ending before, at and after the eighth byte, or holding characters beyond ASCII.
        {"AB=CDEFGHIJ", {skValue, "AB", "", "CDEFGHIJ"}},
        {"Abcdefg = 1", {skValue, "Abcdefg", "", "1"}},
        {"Abcdefgh = 2", {skValue, "Abcdefgh", "", "2"}},
        {"Transparency=40", {skValue, "Transparency", "", "40"}},
        {"\xC4nderung\x80 = 3", {skValue, "\xC3\x84nderung\xE2\x82\xAC", "", "3"}},
        {"Tabbed\tName = 4", {skValue, "Tabbed\tName", "", "4"}},
    };
    for (const auto& c : cases) {
        TRead r = Parse(c.line);
        EXPECT_EQ(r.Kind, c.want.Kind) << c.line;
        EXPECT_EQ(r.Name, c.want.Name) << c.line;
        EXPECT_EQ(r.ClassName, c.want.ClassName) << c.line;
        EXPECT_EQ(r.ValueText, c.want.ValueText) << c.line;
    }
}

// HasName tells an empty name from a missing one: "document " has a name of no characters,
// "document" has none.
TEST(TextCoder, HeadersNameTheirSection)
{
    const struct {
        // The whole stream, line breaks included, since two rows test a stream that ends without
        // one.
        std::string text;
        TVelaStatementKind kind;
        bool hasName;
        const char* name;
    } cases[] = {
        {"document My plan  \r\n", skDocument, true, "My plan"},
        {"document \r\n", skDocument, true, ""},
        {"document\r\n", skDocument, false, ""},
        {"document", skDocument, false, ""},  // the stream may end right after the header
        {"docu\r\n", skDocument, false, ""},
        {"clipboard\r\n", skClipboard, false, ""},
        {"library Parts\r\n", skLibrary, true, "Parts"},
        {"Document X\r\n", skOther, false, ""},
        {"\r\nend\r\n", skOther, false, ""},
        {"", skOther, false, ""},
    };
    for (const auto& c : cases) {
        TMemoryStream s(c.text);
        TVelaFiler f(&s);
        TVelaStatement st;
        f.ReadHeader(st);
        EXPECT_EQ(st.Kind, c.kind) << c.text;
        EXPECT_EQ(st.HasName, c.hasName) << c.text;
        EXPECT_EQ(st.Name, c.name) << c.text;
    }
}

TEST(TextCoder, StatementsWrittenReadBackWithTheirNesting)
{
    TMemoryStream s;
    {
        // The inner scope destroys the writer before the stream's text is compared.
        TVelaFiler w(&s);
        w.WriteHeader(skDocument, "Doc");
        w.BeginObject("Outer", "TVelaScheme");
        w.WriteValue("Left", TVariant(int32_t(-5)));
        w.BeginObject("", "TVelaBox");
        w.BeginProperty("Brush");
        w.WriteValue("Color", TVariant(int32_t(255)));
        w.WriteEnd();
        w.WriteEnd();
        w.WriteEnd();
        // The header opens a block too, so three Begin calls need four ends; this one closes the
        // document.
        w.WriteEnd();
    }
    // Each open block indents by two spaces: Color lies within four, hence eight.
    EXPECT_EQ(s.Data(),
              "document Doc\r\n"
              "  object Outer: TVelaScheme\r\n"
              "    Left = -5\r\n"
              "    object : TVelaBox\r\n"
              "      property Brush\r\n"
              "        Color = 255\r\n"
              "      end\r\n"
              "    end\r\n"
              "  end\r\n"
              "end\r\n");
    // Writing left the position at the end.
    s.SetPosition(0);
    TVelaFiler r(&s);
    TVelaStatement st;
    r.ReadHeader(st);
    EXPECT_EQ(st.Kind, skDocument);
    std::vector<TVelaStatementKind> kinds;
    while (r.ReadStatement(st))
        kinds.push_back(st.Kind);
    EXPECT_EQ(kinds, (std::vector<TVelaStatementKind>{skObject, skValue, skObject, skProperty, skValue, skEnd, skEnd,
                                                      skEnd, skEnd}));
}

TEST(TextCoder, SkipBlockPassesNestedBlocksAndMultiLineValues)
{
    // The text starts inside the block to skip, after its opening line. The first two ends close
    // Brush and B, and the third closes the block itself.
    TMemoryStream s(
        "  property Brush\r\n    Color = 1\r\n  end\r\n"
        "  Hint = (\r\n    'object' )\r\n"
        "  object B: TX\r\n  end\r\n"
        "end\r\n"
        "after = 1\r\n");
    TVelaFiler f(&s);
    f.SkipBlock();
    TVelaStatement st;
    ASSERT_TRUE(f.ReadStatement(st));
    EXPECT_EQ(st.Kind, skValue);
    EXPECT_EQ(st.Name, "after");
}
