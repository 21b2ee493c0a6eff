/*
 * Converts strings between UTF-8 and single-byte code pages, where bytes below 0x80 pass unchanged
 * and the rest go through a 128-entry table of Unicode values. Reading a page indexes the table
 * and encodes the result with AppendUtf8; writing one decodes with DecodeUtf8 and searches the
 * same table backwards. Both directions pick their table through TableFor, which falls back to
 * Windows-1252. The tables are constant, so calls share no changing state.
 */
#include "platform/CodePage.h"

#include <array>
#include <map>

namespace {

using UpperHalf = std::array<char16_t, 128>;

// Windows-1252: 0x80..0x9F hold typographic characters; five codes are unassigned and map to
// the C1 control of the same number, so every byte round-trips.
constexpr UpperHalf kCp1252 = [] {
    UpperHalf t{};
    const char16_t c1[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                             0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                             0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    for (int i = 0; i < 32; ++i)
        t[i] = c1[i];
    // From 0xA0 up the page equals Unicode: byte 0xE9 is t[0x69], which holds 0x00E9.
    for (int i = 32; i < 128; ++i)
        t[i] = char16_t(0x80 + i);
    return t;
}();

const std::map<int, const UpperHalf*>& Tables()
{
    static const std::map<int, const UpperHalf*> tables = {{1252, &kCp1252}};
    return tables;
}

const UpperHalf& TableFor(int codePage)
{
    auto it = Tables().find(codePage);
    return it == Tables().end() ? kCp1252 : *it->second;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp)
{
    // The lead byte marks the length and each further byte carries six bits: 0x20AC becomes E2 82
    // AC.
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

long DecodeUtf8(const std::string& s, size_t& i)
{
    // The caller must pass i below s.size(). The cast keeps bytes from 0x80 up from turning
    // negative.
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // A stray continuation byte has length 0; the second test keeps the loop below from reading
    // past the end.
    if (len == 0 || i + len > s.size()) {
        ++i;
        return -1;
    }
    // Strips the length marker from the lead byte: for length 3 the mask is 0x7F >> 3 = 0x0F.
    long cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Smallest value for each length, so overlong forms fail: C0 80 decodes to 0, below 0x80.
    // Surrogates and values above 0x10FFFF are refused too.
    static const long kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += len;
    return cp;
}

// Consults the map TableFor searches, so false means the conversions will use Windows-1252.
bool IsCodePageSupported(int codePage) { return Tables().count(codePage) != 0; }

std::string CodePageToUtf8(const std::string& bytes, int codePage)
{
    const UpperHalf& t = TableFor(codePage);
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c < 0x80)
            out += char(c);
        else
            AppendUtf8(out, t[c - 0x80]);
    }
    return out;
}

std::string Utf8ToCodePage(const std::string& utf8, int codePage)
{
    const UpperHalf& t = TableFor(codePage);
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += char(c);
            ++i;
            continue;
        }
        // Saved because DecodeUtf8 advances i even when it fails.
        size_t start = i;
        long cp = DecodeUtf8(utf8, i);
        if (cp < 0) {
            out += utf8[start];  // not UTF-8: keep the byte as it was
            continue;
        }
        char mapped = '?';
        // A match at k stands for byte 0x80 + k: 0x20AC is found at k = 0 and gives 0x80. Without
        // a match the question mark stays.
        for (int k = 0; k < 128; ++k)
            if (t[k] == cp) {
                mapped = char(0x80 + k);
                break;
            }
        out += mapped;
    }
    return out;
}
