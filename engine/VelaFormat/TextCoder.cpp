#include "VelaFormat/TextCoder.h"

#include "VelaFormat/Filer.h"
#include "VelaFormat/FilerInput.h"
#include "VelaFormat/FilerOutput.h"
#include "VelaFormat/Keywords.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <iterator>

namespace {

bool EndsWith(std::string_view s, char c) { return !s.empty() && s.back() == c; }

// The place of the first blank, control character or "=" among the eight bytes at p (read as a
// little-endian word), 8 when there is none.
size_t NameEnd8(const char* p)
{
    uint64_t x;
    std::memcpy(&x, p, 8);
    const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    const uint64_t eq = x ^ (ones * '=');
    // The lowest byte flagged by each test is exact (a borrow only flags bytes above it).
    const uint64_t stops = (((eq - ones) & ~eq) | ((x - ones * 0x21) & ~x)) & highs;
    return stops ? size_t(std::countr_zero(stops)) / 8 : 8;
}

// The word after the first run of spaces: the name of "property Name" and the like.
std::string_view SecondWord(std::string_view line)
{
    size_t a = line.find(' ');
    if (a == std::string_view::npos)
        return {};
    while (a < line.size() && line[a] == ' ')
        ++a;
    size_t b = line.find(' ', a);
    return line.substr(a, b == std::string_view::npos ? std::string_view::npos : b - a);
}

}  // namespace

// --- reading -----------------------------------------------------------------------------------

[[gnu::always_inline]] inline void TVelaTextCoder::ParseValueLine(std::string_view line, TVelaStatement& st)
{
    // "Name = value": split at the first "=", both sides trimmed of blanks and control
    // characters; a line without "=" is a name without a value. A line as the writer makes it
    // (a name of one word, blanks, "=") is split in one pass over the name, which the byte after
    // the line ends (see TVelaFiler::ReadLineView).
    st.Kind = skValue;
    const char* const p = line.data();
    const size_t n = line.size();
    size_t word = 0;
    if (std::endian::native == std::endian::little && n >= 8)
        word = NameEnd8(p);  // most names end within the line's first word
    if (word == 0 || word == 8)
        while (static_cast<unsigned char>(p[word]) > ' ' && p[word] != '=')
            ++word;
    size_t eq = word;
    while (eq < n && static_cast<unsigned char>(p[eq]) <= ' ')
        ++eq;
    if (word > 0 && eq < n && p[eq] == '=') {
        st.Name = std::string_view(p, word);
    } else {
        while (eq < n && p[eq] != '=')
            ++eq;
        st.Name = TrimBlank(std::string_view(p, eq));
    }
    if (eq < n)
        st.ValueText = TrimBlank(std::string_view(p + eq + 1, n - eq - 1));
}

[[gnu::always_inline]] inline void TVelaTextCoder::ParseLine(std::string_view line, TVelaStatement& st)
{
    // Only an empty line or one that begins as a keyword can match one: most lines are values.
    const char first = line.empty() ? 'e' : line.front();
    if (first != 'e' && first != 'o' && first != 'p') {
        st.HasName = false;
        st.ClassName = {};
        st.ValueText = {};
        ParseValueLine(line, st);
    } else {
        ParseKeywordLine(line, st);
    }
}

void TVelaTextCoder::ParseKeywordLine(std::string_view line, TVelaStatement& st)
{
    st.HasName = false;
    st.ClassName = {};
    st.ValueText = {};
    if (MatchesKeyword(line, kwEnd)) {
        st.Kind = skEnd;
        st.Name = {};
    } else if (MatchesKeyword(line, kwObject)) {
        // "object Name: Class": the class after the last colon, the name between the keyword and
        // that colon. A header without a colon after its first character names no class.
        st.Kind = skObject;
        size_t colon = line.rfind(':');
        if (colon == std::string_view::npos || colon == 0) {
            st.Name = {};
        } else {
            st.ClassName = TrimBlank(line.substr(colon + 1));
            st.Name = colon > 6 ? TrimBlank(line.substr(6, colon - 6)) : std::string_view();
        }
    } else if (MatchesKeyword(line, kwProperty)) {
        st.Kind = skProperty;
        st.Name = SecondWord(line);
    } else {
        ParseValueLine(line, st);
    }
}

void TVelaTextCoder::ReadHeader(TVelaStatement& st)
{
    // The header line counts even when the stream ends right after it.
    std::string_view line;
    FFiler.ReadLineCore(line);
    st = TVelaStatement{};
    st.Kind = skOther;
    // The keyword rule lets a beginning of a keyword pass too; an empty first line (an empty or
    // foreign file) is no header.
    if (line.empty())
        return;
    if (MatchesKeyword(line, kwDocument))
        st.Kind = skDocument;
    else if (MatchesKeyword(line, kwClipboard))
        st.Kind = skClipboard;
    else if (MatchesKeyword(line, kwLibrary))
        st.Kind = skLibrary;
    else
        return;
    size_t blank = line.find(' ');
    if (blank != std::string_view::npos) {
        st.HasName = true;
        st.Name = TrimBlank(line.substr(blank + 1));
    }
}

bool TVelaTextCoder::ReadStatement(TVelaStatement& st)
{
    std::string_view line;
    if (!FFiler.ReadLineCore(line))
        return false;
    ParseLine(line, st);
    return true;
}

template <class Take>
void TVelaTextCoder::ReadValueBlock(char closing, Take&& take)
{
    std::string_view line;
    bool last = false;
    while (!last) {
        if (!FFiler.ReadLineCore(line))
            break;  // the stream ended before the closing line
        if (line.empty())
            continue;
        std::string_view s(line);
        if (EndsWith(s, closing)) {
            last = true;
            s.remove_suffix(1);
            while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
                s.remove_suffix(1);
        }
        take(s);
    }
}

void TVelaTextCoder::ReadStrList(std::vector<std::string>& items)
{
    ReadValueBlock(')', [&](std::string_view s) {
        if (s.size() >= 1 && s.front() == '\'' && s.back() == '\'')
            items.emplace_back(s.size() >= 2 ? s.substr(1, s.size() - 2) : std::string_view());
    });
}

void TVelaTextCoder::ReadData(std::vector<uint8_t>& bytes)
{
    ReadValueBlock('}', [&](std::string_view s) {
        for (size_t i = 0; i + 1 < s.size(); i += 2)
            bytes.push_back(uint8_t(HexDigitValue(s[i]) << 4 | HexDigitValue(s[i + 1])));
    });
}

TVelaValue TVelaTextCoder::ReadBlockValue(std::string_view v)
{
    if (v.front() == '(') {
        if (EndsWith(v, ')'))
            return {TVariant(), vfStrList};
        // The lines are read into the holder that the value and its property share.
        auto items = std::allocate_shared<std::vector<std::string>>(TPoolAllocator<std::vector<std::string>>());
        ReadStrList(*items);
        if (items->empty())
            return {TVariant(), vfStrList};
        return {TVariant(std::shared_ptr<const std::vector<std::string>>(std::move(items))), vfStrList};
    }
    if (EndsWith(v, '}'))
        return {TVariant(), vfData};
    std::vector<uint8_t> bytes;
    ReadData(bytes);
    return {bytes.empty() ? TVariant() : TVariant(std::move(bytes)), vfData};
}

void TVelaTextCoder::SkipBlock()
{
    // Only "end", "object" and "property" count: lines inside string lists and data start with
    // "'" or a hexadecimal digit.
    int level = 1;
    std::string_view line;
    while (level > 0 && FFiler.ReadLineCore(line)) {
        if (MatchesKeyword(line, kwEnd))
            --level;
        else if (MatchesKeyword(line, kwObject) || MatchesKeyword(line, kwProperty))
            ++level;
    }
}

// --- writing -----------------------------------------------------------------------------------

void TVelaTextCoder::GrowIndent(size_t n) { FIndent.assign(n + 16, ' '); }

void TVelaTextCoder::Reset() { FDepth = 0; }

void TVelaTextCoder::WriteHeader(TVelaStatementKind kind, std::string_view name)
{
    switch (kind) {
    case skDocument: {
        // The name follows the keyword and a blank, also when it is empty.
        const std::string_view parts[] = {kwDocument, " ", name};
        FFiler.WriteParts(parts, std::size(parts));
        break;
    }
    case skClipboard:
        FFiler.WriteLine(kwClipboard);
        break;
    default:
        FFiler.WriteError("");
    }
    ++FDepth;
}

void TVelaTextCoder::BeginObject(std::string_view name, std::string_view className)
{
    const std::string_view parts[] = {Indent(), kwObject, " ", name, ": ", className};
    FFiler.WriteParts(parts, std::size(parts));
    ++FDepth;
}

void TVelaTextCoder::BeginProperty(std::string_view name)
{
    const std::string_view parts[] = {Indent(), kwProperty, " ", name};
    FFiler.WriteParts(parts, std::size(parts));
    ++FDepth;
}

void TVelaTextCoder::WriteEnd()
{
    if (FDepth > 0)
        --FDepth;
    const std::string_view parts[] = {Indent(), kwEnd};
    FFiler.WriteParts(parts, std::size(parts));
}

void TVelaTextCoder::WriteValue(std::string_view name, const TVariant& value, TVelaValueForm form)
{
    const std::string_view indent = Indent();
    switch (form) {
    case vfStrList:
        WriteStrList(indent, name, value);
        return;
    case vfData:
        WriteData(indent, name, value);
        return;
    case vfSet: {
        // Never quoted: the brackets keep the names together.
        const std::string text = value.AsString();
        const std::string_view parts[] = {indent, name, " = [", text, "]"};
        FFiler.WriteParts(parts, std::size(parts));
        return;
    }
    case vfSimple:
        break;
    }
    switch (value.Type()) {
    case TVarType::varInteger: {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, value.AsInt64());
        const std::string_view parts[] = {indent, name, " = ", std::string_view(buf, size_t(r.ptr - buf))};
        FFiler.WriteParts(parts, std::size(parts));
        return;
    }
    case TVarType::varBoolean: {
        const std::string_view parts[] = {indent, name, " = ", value.AsBoolean() ? "True" : "False"};
        FFiler.WriteParts(parts, std::size(parts));
        return;
    }
    case TVarType::varString: {
        const std::string& s = value.StringRef();
        if (NeedsQuotes(s)) {
            const std::string_view parts[] = {indent, name, " = '", s, "'"};
            FFiler.WriteParts(parts, std::size(parts));
        } else {
            const std::string_view parts[] = {indent, name, " = ", s};
            FFiler.WriteParts(parts, std::size(parts));
        }
        return;
    }
    default: {
        // Reals in their document form; Empty and Null as an empty value.
        const std::string text = value.AsString();
        const std::string_view parts[] = {indent, name, " = ", text};
        FFiler.WriteParts(parts, std::size(parts));
        return;
    }
    }
}

void TVelaTextCoder::WriteStrList(std::string_view indent, std::string_view name, const TVariant& value)
{
    const std::vector<std::string>* items = value.Type() == TVarType::varStrArray ? &value.AsStrArray() : nullptr;
    if (!items || items->empty()) {
        const std::string_view parts[] = {indent, name, " = ( )"};
        FFiler.WriteParts(parts, std::size(parts));
        return;
    }
    const std::string_view open[] = {indent, name, " = ("};
    FFiler.WriteParts(open, std::size(open));
    for (size_t i = 0; i < items->size(); ++i) {
        const std::string_view parts[] = {indent, "  '", (*items)[i], i + 1 == items->size() ? "' )" : "'"};
        FFiler.WriteParts(parts, std::size(parts));
    }
}

void TVelaTextCoder::WriteData(std::string_view indent, std::string_view name, const TVariant& value)
{
    const std::vector<uint8_t>* bytes = value.Type() == TVarType::varByteArray ? &value.AsByteArray() : nullptr;
    if (!bytes || bytes->empty()) {
        const std::string_view parts[] = {indent, name, " = { }"};
        FFiler.WriteParts(parts, std::size(parts));
        return;
    }
    const std::string_view open[] = {indent, name, " = {"};
    FFiler.WriteParts(open, std::size(open));
    // The hexadecimal lines go as one block: 32 bytes to a line, the last closed by " }".
    const size_t count = bytes->size();
    std::string block;
    block.reserve(count * 2 + (count / 32 + 1) * (indent.size() + 4) + 4);
    for (size_t i = 0; i < count; i += 32) {
        if (i > 0)
            block += "\r\n";
        block += indent;
        block += "  ";
        for (size_t k = i; k < std::min(count, i + 32); ++k)
            AppendHexByte(block, (*bytes)[k]);
    }
    block += " }\r\n";
    FFiler.WriteRaw(block.data(), block.size());
}
