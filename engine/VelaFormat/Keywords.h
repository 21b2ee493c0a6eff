// The small rules of the text form that more than its coder needs: the keywords and how a line
// matches one, the quoting of strings, trimming, hexadecimal bytes.
#pragma once

#include <string>
#include <string_view>

// The document format's block keywords.
inline constexpr const char* kwDocument = "document";
inline constexpr const char* kwClipboard = "clipboard";
inline constexpr const char* kwLibrary = "library";
inline constexpr const char* kwObject = "object";
inline constexpr const char* kwProperty = "property";
inline constexpr const char* kwEnd = "end";
inline constexpr const char* kwBinarySignature = "velabinary";

// A line matches a keyword when their first min(length) characters are equal, with case: a line
// that starts with the keyword matches, so does a beginning of it, and so does an empty line.
inline bool MatchesKeyword(std::string_view line, std::string_view keyword)
{
    size_t n = line.size() < keyword.size() ? line.size() : keyword.size();
    for (size_t i = 0; i < n; ++i)
        if (line[i] != keyword[i])
            return false;
    return true;
}

// A non-empty string is quoted when it starts with "(" or "{", or holds a character below "!"
// or a "'".
bool NeedsQuotes(std::string_view s);
// The value text as written after " = ".
std::string QuoteIfNeeded(const std::string& s);

// Trims characters up to the space from both ends.
inline std::string_view TrimBlank(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

// Two upper-case hexadecimal digits of a byte.
void AppendHexByte(std::string& out, unsigned char b);
// Value of a hexadecimal digit; characters other than 0-9, A-F (and a-f) give 0.
int HexDigitValue(char c);
