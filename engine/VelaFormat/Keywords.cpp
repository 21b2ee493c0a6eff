/*
 * Decides when written strings need quotes and turns bytes into hexadecimal digits and back.
 */
#include "VelaFormat/Keywords.h"

#include <algorithm>
#include <cstring>

bool NeedsQuotes(std::string_view s)
{
    if (s.empty())
        return false;
    if (s.front() == '(' || s.front() == '{')
        return true;
    // Unsigned, so that bytes from 0x80 up do not compare below '!' as negative values.
    for (unsigned char c : s)
        if (c < '!' || c == '\'')
            return true;
    return false;
}

std::string QuoteIfNeeded(const std::string& s)
{
    if (!NeedsQuotes(s))
        return s;
    std::string q;
    q.reserve(s.size() + 2);
    q += '\'';
    // A ' inside is not doubled: the text coder's ReadValue strips just the outer pair.
    q += s;
    q += '\'';
    return q;
}

void AppendHexByte(std::string& out, unsigned char b)
{
    static const char digits[] = "0123456789ABCDEF";
    // High digit first, as ReadData expects: 0x3C gives "3C".
    out += digits[b >> 4];
    out += digits[b & 15];
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}
