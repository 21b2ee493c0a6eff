/*
 * Converts a variant's stored value to the type a caller asks for, and turns numbers into text and
 * back. Each conversion switches on the stored type: simple values convert by fixed rules, text
 * goes through the two parsers, and a type with no conversion ends in an error that names both
 * types. The parsers report failure by their result, so that a caller can try another form before
 * it raises. Array access converts nothing: it checks the type and hands out the shared contents.
 */
#include "VelaUtils/Variant.h"

#include "VelaUtils/Units.h"
#include "platform/SysUtils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

const char* TypeName(TVarType t)
{
    switch (t) {
    case TVarType::varEmpty: return "Empty";
    case TVarType::varNull: return "Null";
    case TVarType::varInteger: return "Integer";
    case TVarType::varDouble: return "Double";
    case TVarType::varBoolean: return "Boolean";
    case TVarType::varString: return "String";
    case TVarType::varStrArray: return "Array of String";
    case TVarType::varByteArray: return "Array of Byte";
    }
    return "?";
}

// Never returns, so the switches below can end in a call to it without a return value of their
// own.
[[noreturn]] void ConvertError(TVarType from, const char* to)
{
    throw EConvertError(std::string("Could not convert variant of type (") + TypeName(from) +
                        ") into type (" + to + ")");
}

// Trims blanks, tabs and line breaks from both ends.
std::string_view Trim(std::string_view s)
{
    // The result is a view into the caller's characters and is valid only as long as they are.
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool EqualsNoCase(std::string_view a, const char* b)
{
    size_t n = std::char_traits<char>::length(b);
    if (a.size() != n)
        return false;
    // The casts matter: tolower is undefined for a negative char, which bytes above 127 are where
    // char is signed.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// Reads a whole decimal integer; false means the text is something else or too large. v counts
// only on true: "12.5" returns false but leaves 12 in it.
bool TextToInt64(std::string_view text, int64_t& v)
{
    // The form documents write first: an optional "-" and up to 18 digits, which cannot overflow.
    const char* p = text.data();
    const char* const e = p + text.size();
    const bool negative = p != e && *p == '-';
    const ptrdiff_t digits = e - p - negative;
    if (digits > 0 && digits <= 18) {
        uint64_t x = 0;
        const char* q = p + negative;
        for (; q < e; ++q) {
            // A character below '0' wraps to a huge unsigned value, so one comparison rejects
            // everything that is not a digit.
            const unsigned d = unsigned(*q - '0');
            if (d > 9)
                break;
            x = x * 10 + d;
        }
        if (q == e) {
            v = negative ? -int64_t(x) : int64_t(x);
            return true;
        }
    }
    // Reached by padded text, a leading "+" and 19 digits or more; from_chars reports overflow
    // itself, but does not accept a "+", hence the skip.
    std::string_view s = Trim(text);
    const char* b = s.data();
    const char* end = b + s.size();
    if (b != end && *b == '+')
        ++b;
    if (b == end)
        return false;
    auto r = std::from_chars(b, end, v);
    return r.ec == std::errc() && r.ptr == end;
}

bool TextToFloat(std::string_view text, double& v)
{
    std::string_view s = Trim(text);
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+')
        ++b;
    if (b == e)
        return false;
    auto r = std::from_chars(b, e, v, std::chars_format::general);
    // from_chars also reads "inf" and "nan"; the last test refuses them, so the "INF" and "NAN"
    // that FloatToText writes do not read back.
    return r.ec == std::errc() && r.ptr == e && std::isfinite(v);
}

// Keeps 15 significant digits, so 0.1 + 0.2 gives "0.3" and reading the text back may not give the
// identical double.
std::string FloatToText(double v)
{
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v > 0 ? "INF" : "-INF";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15G", v);
    std::string s(buf);
    // "%G" writes "1E+20" / "1E-05"; the document form is "1E20" / "1E-5".
    size_t ep = s.find('E');
    if (ep != std::string::npos) {
        std::string mant = s.substr(0, ep);
        std::string exp = s.substr(ep + 1);
        bool neg = !exp.empty() && exp[0] == '-';
        size_t k = (exp[0] == '+' || exp[0] == '-') ? 1 : 0;
        // Stops at the last digit, so an exponent never becomes empty: "-05" starts at k = 1,
        // skips one zero and leaves "5".
        while (k + 1 < exp.size() && exp[k] == '0')
            ++k;
        s = mant + "E" + (neg ? "-" : "") + exp.substr(k);
    }
    return s;
}

int64_t TVariant::ConvertToInt64() const
{
    switch (Type()) {
    case TVarType::varEmpty: return 0;
    case TVarType::varInteger: return std::get<int64_t>(FValue);
    // True is -1 as a number, here and in AsDouble.
    case TVarType::varBoolean: return std::get<bool>(FValue) ? -1 : 0;
    case TVarType::varDouble: {
        double d = std::get<double>(FValue);
        // The limit lies a little below 2^63 (about 9.223e18), so a value that passes is rounded
        // and never clamped.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            ConvertError(Type(), "Int64");
        return RoundHalfEven64(d);
    }
    case TVarType::varString: {
        const std::string& s = std::get<std::string>(FValue);
        int64_t v;
        // Integer text is tried first because it stays exact over all 64 bits, while a double is
        // exact only up to 2^53. "2.5" fails here and then rounds to 2, "3.5" to 4.
        if (TextToInt64(s, v))
            return v;
        double d;
        if (TextToFloat(s, d) && std::fabs(d) < 9.2e18)
            return RoundHalfEven64(d);  // a number with a fraction rounds halves to even
        throw EConvertError("Could not convert variant of type (String) into type (Integer): '" +
                            s.substr(0, 64) + "' is not a valid number");
    }
    default: ConvertError(Type(), "Integer");
    }
}

int32_t TVariant::ConvertToInteger() const
{
    int64_t v = AsInt64();
    // Out of range raises instead of saturating, so a wrong number is not stored unnoticed.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw EConvertError("Could not convert variant: " + std::to_string(v) + " is out of the integer range");
    return int32_t(v);
}

uint32_t TVariant::ConvertToLongWord() const
{
    int64_t v = AsInt64();
    // Takes signed and unsigned 32-bit values alike, from -2^31 to 2^32 - 1; a negative one keeps
    // its bit pattern, so -1 becomes 4294967295.
    if (v < std::numeric_limits<int32_t>::min() || v > int64_t(std::numeric_limits<uint32_t>::max()))
        throw EConvertError("Could not convert variant: " + std::to_string(v) + " is out of the 32-bit range");
    return uint32_t(v);
}

double TVariant::AsDouble() const
{
    switch (Type()) {
    case TVarType::varEmpty: return 0;
    case TVarType::varInteger: return double(std::get<int64_t>(FValue));
    case TVarType::varBoolean: return std::get<bool>(FValue) ? -1 : 0;
    case TVarType::varDouble: return std::get<double>(FValue);
    case TVarType::varString: {
        double d;
        if (TextToFloat(std::get<std::string>(FValue), d))
            return d;
        throw EConvertError("Could not convert variant of type (String) into type (Double): '" +
                            std::get<std::string>(FValue).substr(0, 64) + "' is not a valid number");
    }
    default: ConvertError(Type(), "Double");
    }
}

bool TVariant::AsBoolean() const
{
    switch (Type()) {
    case TVarType::varEmpty: return false;
    case TVarType::varInteger: return std::get<int64_t>(FValue) != 0;
    case TVarType::varBoolean: return std::get<bool>(FValue);
    case TVarType::varDouble: return std::get<double>(FValue) != 0;
    case TVarType::varString: {
        std::string_view s = Trim(std::get<std::string>(FValue));
        if (EqualsNoCase(s, "true"))
            return true;
        if (EqualsNoCase(s, "false"))
            return false;
        int64_t v;
        // Only whole numbers count as text: "0.5" raises, although a stored double 0.5 is true.
        if (TextToInt64(s, v))
            return v != 0;
        throw EConvertError("Could not convert variant of type (String) into type (Boolean)");
    }
    default: ConvertError(Type(), "Boolean");
    }
}

// Null gives empty text here, while the numeric and Boolean conversions raise on it; arrays raise.
std::string TVariant::AsString() const
{
    switch (Type()) {
    case TVarType::varEmpty:
    case TVarType::varNull: return {};
    case TVarType::varInteger: return std::to_string(std::get<int64_t>(FValue));
    case TVarType::varBoolean: return std::get<bool>(FValue) ? "True" : "False";
    case TVarType::varDouble: return FloatToText(std::get<double>(FValue));
    case TVarType::varString: return std::get<std::string>(FValue);
    default: ConvertError(Type(), "String");
    }
}

// Unlike AsString, converts nothing and copies nothing; the reference lasts only while the variant
// keeps this string.
const std::string& TVariant::StringRef() const
{
    if (Type() != TVarType::varString)
        ConvertError(Type(), "String");
    return std::get<std::string>(FValue);
}

const std::vector<std::string>& TVariant::AsStrArray() const
{
    if (Type() != TVarType::varStrArray)
        ConvertError(Type(), "Array of String");
    return *std::get<std::shared_ptr<const std::vector<std::string>>>(FValue);
}

// The caller becomes a co-owner, so the array outlives a change or the end of the variant, which
// the reference from AsStrArray does not ensure.
std::shared_ptr<const std::vector<std::string>> TVariant::SharedStrArray() const
{
    if (Type() != TVarType::varStrArray)
        ConvertError(Type(), "Array of String");
    return std::get<std::shared_ptr<const std::vector<std::string>>>(FValue);
}

const std::vector<uint8_t>& TVariant::AsByteArray() const
{
    if (Type() != TVarType::varByteArray)
        ConvertError(Type(), "Array of Byte");
    return *std::get<std::shared_ptr<const std::vector<uint8_t>>>(FValue);
}

size_t TVariant::ArrayCount() const
{
    if (Type() == TVarType::varStrArray)
        return AsStrArray().size();
    if (Type() == TVarType::varByteArray)
        return AsByteArray().size();
    return 0;
}

// No conversion takes place: integer 1 and double 1.0 differ.
bool operator==(const TVariant& a, const TVariant& b)
{
    if (a.Type() != b.Type())
        return false;
    switch (a.Type()) {
    // Arrays are compared by content; comparing FValue would compare the shared pointers, and
    // equal arrays held separately would differ.
    case TVarType::varStrArray: return a.AsStrArray() == b.AsStrArray();
    case TVarType::varByteArray: return a.AsByteArray() == b.AsByteArray();
    default: return a.FValue == b.FValue;
    }
}
