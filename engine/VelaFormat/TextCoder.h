// TVelaTextCoder: the text form of the document format. The one place that knows its lines: the
// keyword rule, the object and property headers, the value line and its value texts (plain,
// quoted, string lists, hexadecimal data), and the indentation of nested blocks.
#pragma once

#include "VelaFormat/Coder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TVelaFiler;

class TVelaTextCoder final : public TVelaCoder {
public:
    explicit TVelaTextCoder(TVelaFiler& filer) : FFiler(filer) {}

    void ReadHeader(TVelaStatement& st) override;
    bool ReadStatement(TVelaStatement& st) override;
    TVelaValue ReadValue(const TVelaStatement& st, bool integers) override;
    void SkipBlock() override;

    void WriteHeader(TVelaStatementKind kind, std::string_view name) override;
    void BeginObject(std::string_view name, std::string_view className) override;
    void BeginProperty(std::string_view name) override;
    void WriteValue(std::string_view name, const TVariant& value, TVelaValueForm form) override;
    void WriteEnd() override;
    void Reset() override;

private:
    // How a line inside a block reads: "end" first (so an empty line ends a block), then an
    // object or property header, else a value line.
    static void ParseLine(std::string_view line, TVelaStatement& st);
    static void ParseValueLine(std::string_view line, TVelaStatement& st);
    // A line that may be a keyword: an end, an object or property header, else a value line.
    [[gnu::noinline]] static void ParseKeywordLine(std::string_view line, TVelaStatement& st);
    // A string list or data value, whose lines follow (v is the value text on the statement's line).
    [[gnu::noinline]] TVelaValue ReadBlockValue(std::string_view v);
    // Whether text is an integer as integers are written (an optional "-", then "0" or up to 18
    // digits without a leading zero, so that the integer's decimal text is the text itself), and
    // which.
    static bool ReadWrittenInteger(std::string_view text, int64_t& v);
    // The indentation of the current nesting level.
    std::string_view Indent()
    {
        const size_t n = size_t(FDepth) * 2;
        if (FIndent.size() < n)
            GrowIndent(n);
        return std::string_view(FIndent.data(), n);
    }
    [[gnu::noinline]] void GrowIndent(size_t n);
    // Reads the lines of a multi-line value up to the one that ends with closing (which is taken
    // off with the blanks before it), handing each non-empty line to take.
    template <class Take>
    void ReadValueBlock(char closing, Take&& take);
    void ReadStrList(std::vector<std::string>& items);
    void ReadData(std::vector<uint8_t>& bytes);
    void WriteStrList(std::string_view indent, std::string_view name, const TVariant& value);
    void WriteData(std::string_view indent, std::string_view name, const TVariant& value);

    TVelaFiler& FFiler;
    int FDepth = 0;
    std::string FIndent;  // spaces, two per level, grown as blocks nest
};

// A value on the statement's own line is read where it is asked for (the value of almost every
// statement is); only string lists and data read further lines.
inline TVelaValue TVelaTextCoder::ReadValue(const TVelaStatement& st, bool integers)
{
    const std::string_view v = st.ValueText;
    if (v.empty())
        return {};
    switch (v.front()) {
    case '(':
    case '{':
        return ReadBlockValue(v);
    case '\'':
        if (v.back() == '\'')
            return {TVariant(v.size() >= 2 ? v.substr(1, v.size() - 2) : std::string_view()), vfSimple};
        break;
    default:
        break;
    }
    int64_t i;
    if (integers && ReadWrittenInteger(v, i))
        return {TVariant(i), vfSimple};
    return {TVariant(v), vfSimple};
}

inline bool TVelaTextCoder::ReadWrittenInteger(std::string_view text, int64_t& v)
{
    const char* p = text.data();
    const char* const e = p + text.size();
    const bool negative = p != e && *p == '-';
    p += negative;
    const ptrdiff_t digits = e - p;
    if (digits <= 0 || digits > 18 || (*p == '0' && (digits > 1 || negative)))
        return false;
    uint64_t x = 0;
    for (; p < e; ++p) {
        const unsigned d = unsigned(*p - '0');
        if (d > 9)
            return false;
        x = x * 10 + d;
    }
    v = negative ? -int64_t(x) : int64_t(x);
    return true;
}
