// Code page tables that tables name: a few letters of each, and round trips.
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

// Each row is checked in both directions, so a wrong entry in either the decoding or the encoding
// fails. The expected letters are plain UTF-8 literals, so this file has to stay saved as UTF-8.
TEST(CodePage, TablesMapTheirLetters)
{
    struct Case {
        int codePage;
        std::string bytes;
        const char* utf8;
    };
    const Case cases[] = {
        {437, "\x80\x81\x9C\xE1", "Çü£ß"},
        {850, "\x90\xA5\xD0\xE8", "ÉÑðÞ"},
        {852, "\x9D\xA5\xE3\xFD", "ŁąŃř"},
        {866, "\x80\x9F\xA0\xEF\xF0", "АЯаяЁ"},
        {1250, "\x8A\xA3\xB9\xF8", "ŠŁąř"},
        {1251, "\xC0\xDF\xE0\xFF\xA8", "АЯаяЁ"},
        {1253, "\xC1\xE1\xF9", "Ααω"},
        {620, "\x86\x8D\x92\x98\x9E\xA7", "ąćłŚśż"},
        {1252, "\x80\xE9", "€é"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(IsCodePageSupported(c.codePage)) << c.codePage;
        EXPECT_EQ(CodePageToUtf8(c.bytes, c.codePage), c.utf8) << c.codePage;
        EXPECT_EQ(Utf8ToCodePage(c.utf8, c.codePage), c.bytes) << c.codePage;
    }
}

TEST(CodePage, EveryDefinedByteRoundTrips)
{
    for (int cp : {437, 737, 775, 850, 852, 855, 857, 860, 861, 862, 863, 865, 866, 869, 874, 620, 1250, 1251,
                   1252, 1253, 1254, 1255, 1256, 1257, 1258, 10000, 10006, 10007, 10029}) {
        // Starts at 0 as well: the string is built with a length of one, so the NUL byte is kept.
        // In 1251, byte 0xC0 becomes the two bytes D0 90 and must come back as 0xC0.
        for (int b = 0; b < 256; ++b) {
            std::string byte(1, char(b));
            std::string utf8 = CodePageToUtf8(byte, cp);
            // These three bytes are U+FFFD, the replacement character. Several undefined bytes can
            // share it, so there is no single byte to return to.
            if (utf8 == "\xEF\xBF\xBD")
                continue;  // undefined in this page
            EXPECT_EQ(Utf8ToCodePage(utf8, cp), byte) << cp << " byte " << b;
        }
    }
    EXPECT_FALSE(IsCodePageSupported(12345));
    // One question mark for each character that the page lacks, not for each of the six UTF-8
    // bytes.
    EXPECT_EQ(Utf8ToCodePage("日本", 1251), "??");
}

TEST(CodePage, DoubleBytePagesDecodeWholeCharacters)
{
    struct Case {
        int codePage;
        std::string bytes;
        const char* utf8;
    };
    // In 932 the last trail byte, 0x7B, is also ASCII "{", so a trail byte must be read together
    // with its lead byte. The 936 row mixes two-byte characters with single ASCII bytes.
    const Case cases[] = {
        {936, "\xD6\xD0\xCE\xC4 ok", "中文 ok"},
        {950, "\xA4\xA4\xA4\xE5", "中文"},
        {932, "\x93\xFA\x96\x7B", "日本"},
        {949, "\xC7\xD1\xB1\xDB", "한글"},
        {65001, "\xD0\x96", "Ж"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(IsMultiByteCodePage(c.codePage)) << c.codePage;
        EXPECT_EQ(CodePageToUtf8(c.bytes, c.codePage), c.utf8) << c.codePage;
        EXPECT_EQ(Utf8ToCodePage(c.utf8, c.codePage), c.bytes) << c.codePage;
    }
    // A lead byte cut off at the end of a field, and a byte that starts nothing.
    EXPECT_EQ(CodePageToUtf8("a\xD6", 936), "a\xEF\xBF\xBD");
    // Only the bad byte is replaced; the "z" after it must not be swallowed as its trail byte.
    EXPECT_EQ(CodePageToUtf8("\xFFz", 936), "\xEF\xBF\xBD" "z");
    EXPECT_FALSE(IsMultiByteCodePage(866));
}

TEST(CodePage, NamesAPersonGives)
{
    // A known prefix is not enough: "cp99999" parses as a name but still gives -1.
    const std::pair<const char*, int> cases[] = {{"cp866", 866}, {"866", 866}, {"IBM866", 866}, {"windows-1251", 1251},
                                                 {"Big5", 950}, {"gbk", 936}, {"shift_jis", 932}, {"UTF-8", 65001},
                                                 {"mazovia", 620}, {"cp99999", -1}, {"klingon", -1}, {"", -1}};
    for (const auto& [name, cp] : cases)
        EXPECT_EQ(CodePageFromName(name), cp) << name;
    EXPECT_EQ(CodePageName(866), "CP866");
    EXPECT_EQ(CodePageName(1251), "Windows-1251");
}

}  // namespace
