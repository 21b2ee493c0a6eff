// Finding text in a table: every field's value as the window shows it, without regard to case.
#include "platform/db/Table.h"

#include "platform/db/DbError.h"

#include <algorithm>
#include <cstring>

namespace {

// Lower case of a two-byte UTF-8 letter's code point, or the point itself.
char32_t LowerOf(char32_t c)
{
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    // Latin Extended-A pairs its letters upper, lower.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        const bool evenUpper = (c < 0x139) || (c > 0x148 && c < 0x179);
        if (evenUpper ? c % 2 == 0 : c % 2 == 1)
            return c + 1;
    }
    return c;
}

}  // namespace

void FoldCase(const std::string& text, std::string& folded)
{
    folded.resize(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    char* o = folded.data();
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        if (c < 0x80) {
            *o++ = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
            ++i;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            // The letters folded here all keep a two-byte form.
            char32_t cp = LowerOf(char32_t(c & 0x1F) << 6 | (s[i + 1] & 0x3F));
            *o++ = char(0xC0 | (cp >> 6));
            *o++ = char(0x80 | (cp & 0x3F));
            i += 2;
        } else {
            *o++ = char(c);
            ++i;
        }
    }
    folded.resize(size_t(o - folded.data()));
}

TFindHit FindInTable(TTable& table, const std::string& text, int fromRecNo, const TTableProgress& progress)
{
    TFindHit hit;
    if (!table.Active() || text.empty() || table.IsEmpty())
        return hit;
    std::string needle;
    FoldCase(text, needle);
    const int keep = table.RecNo();
    const bool bof = table.BOF(), eof = table.EOF();
    const int count = table.RecordCount();
    const int fields = table.Fields().Count();
    const int step = 4096;
    std::string folded;
    for (int r = std::max(1, fromRecNo); r <= count; ++r) {
        if (progress && (r - fromRecNo) % step == 0 && !progress(r - 1, count)) {
            hit.Cancelled = true;
            break;
        }
        table.SetRecNo(r);
        for (int f = 0; f < fields; ++f) {
            std::string value;
            try {
                value = table.Fields()[f].AsString();
            } catch (const EDatabaseError&) {
                continue;  // a value that cannot be read holds nothing to find
            }
            FoldCase(value, folded);
            if (folded.find(needle) != std::string::npos) {
                hit.RecNo = r;
                hit.Field = f;
                if (r == 1)
                    table.First();
                return hit;
            }
        }
    }
    // Back where the search started, with the same begin and end marks.
    table.SetRecNo(keep);
    if (bof && keep == 1)
        table.First();
    if (eof && keep == count)
        table.Last();
    return hit;
}
