// TVariant: the value type that property values travel in. It holds nothing (Empty), Null, an
// integer, a double, a Boolean, a string, or a one-dimensional array of strings or of bytes.
// Arrays are immutable once made and shared by the copies of a variant, so that handing a list
// of lines or a picture's bytes from a property to the filer or the history copies nothing.
#pragma once

#include "VelaUtils/PoolAllocator.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

enum class TVarType { varEmpty, varNull, varInteger, varDouble, varBoolean, varString, varStrArray, varByteArray };

class TVariant {
public:
    struct NullTag { friend bool operator==(NullTag, NullTag) { return true; } };

    TVariant() = default;
    TVariant(int32_t v) : FValue(int64_t(v)) {}
    TVariant(int64_t v) : FValue(v) {}
    TVariant(uint32_t v) : FValue(int64_t(v)) {}
    TVariant(double v) : FValue(v) {}
    TVariant(bool v) : FValue(v) {}
    TVariant(const char* v) : FValue(std::string(v)) {}
    TVariant(std::string v) : FValue(std::move(v)) {}
    TVariant(std::string_view v) : FValue(std::in_place_type<std::string>, v) {}
    TVariant(std::vector<std::string> v) : FValue(ShareArray(std::move(v))) {}
    TVariant(std::vector<uint8_t> v) : FValue(ShareArray(std::move(v))) {}
    // Arrays already shared.
    TVariant(std::shared_ptr<const std::vector<std::string>> v) : FValue(std::move(v)) {}
    TVariant(std::shared_ptr<const std::vector<uint8_t>> v) : FValue(std::move(v)) {}
    static TVariant Null() { TVariant v; v.FValue = NullTag{}; return v; }

    TVarType Type() const { return TVarType(FValue.index()); }
    bool IsEmpty() const { return Type() == TVarType::varEmpty; }
    bool IsNull() const { return Type() == TVarType::varNull; }
    bool IsEmptyOrNull() const { return IsEmpty() || IsNull(); }
    bool IsArray() const { return Type() == TVarType::varStrArray || Type() == TVarType::varByteArray; }

    // Conversions as the property classes need them; a value that cannot be converted raises
    // EConvertError ("Could not convert variant ...").
    int64_t AsInt64() const
    {
        if (const int64_t* v = std::get_if<int64_t>(&FValue))
            return *v;
        return ConvertToInt64();
    }
    // Range-checked. An integer that fits is answered here; everything else is converted by
    // AsInt64 and checked.
    int32_t AsInteger() const
    {
        if (const int64_t* v = std::get_if<int64_t>(&FValue); v && *v >= INT32_MIN && *v <= INT32_MAX)
            return int32_t(*v);
        return ConvertToInteger();
    }
    // The low 32 bits of the integer, read as unsigned.
    uint32_t AsLongWord() const
    {
        if (const int64_t* v = std::get_if<int64_t>(&FValue); v && *v >= INT32_MIN && *v <= int64_t(UINT32_MAX))
            return uint32_t(*v);
        return ConvertToLongWord();
    }
    double AsDouble() const;
    bool AsBoolean() const;
    std::string AsString() const;  // Empty and Null give ""; arrays raise

    const std::string& StringRef() const;                // raises unless a string
    const std::vector<std::string>& AsStrArray() const;  // raises unless a string array
    const std::vector<uint8_t>& AsByteArray() const;     // raises unless a byte array
    // The shared array itself, for a holder that keeps it; raises unless the array is one.
    std::shared_ptr<const std::vector<std::string>> SharedStrArray() const;
    // The same, or nullptr when the variant holds no string array.
    const std::shared_ptr<const std::vector<std::string>>* StrArrayIf() const
    {
        return std::get_if<std::shared_ptr<const std::vector<std::string>>>(&FValue);
    }
    // Number of elements of an array value, 0 otherwise.
    size_t ArrayCount() const;

    // Equal types and equal contents (arrays compare element by element).
    friend bool operator==(const TVariant& a, const TVariant& b);

private:
    int64_t ConvertToInt64() const;
    int32_t ConvertToInteger() const;
    uint32_t ConvertToLongWord() const;
    std::variant<std::monostate, NullTag, int64_t, double, bool, std::string,
                 std::shared_ptr<const std::vector<std::string>>, std::shared_ptr<const std::vector<uint8_t>>>
        FValue;
};

// Decimal text of a double in the document form: up to 15 significant digits, the shortest
// general form, "." as separator whatever the locale, exponent as "E" ("1E20", "1E-5").
std::string FloatToText(double v);
// Parses a decimal number with "." as separator; false when the whole text is not one.
bool TextToFloat(std::string_view s, double& v);
// Parses an optionally signed decimal integer (surrounding spaces allowed); false otherwise.
bool TextToInt64(std::string_view s, int64_t& v);
