#include "VelaProps/ValueProps.h"

#include "VelaProps/PropList.h"
#include "VelaUtils/Filer.h"
#include "VelaUtils/Units.h"
#include "platform/SysUtils.h"

#include <charconv>
#include <climits>
#include <cstdlib>

std::string DocUnitsToText(int64_t value)
{
    int64_t a = value < 0 ? -value : value;
    std::string frac = std::to_string(a % 1000);
    frac.insert(0, 3 - frac.size(), '0');
    return (value < 0 ? "-" : "") + std::to_string(a / 1000) + "." + frac;
}

int32_t TextToDocUnits(const std::string& text)
{
    double d;
    if (!TextToFloat(text, d))
        throw EConvertError("'" + text.substr(0, 64) + "' is not a valid floating point value");
    return RoundHalfEven(d * 1000.0);
}

// --- TEnumProp -----------------------------------------------------------------------------

const std::vector<std::string> TEnumProp::NoNames;
const std::vector<std::string> TEnumProp::BoolNames = {"False", "True"};

TEnumProp::~TEnumProp()
{
    if (FOwnsNames)
        delete FNames;
}

void TEnumProp::AddName(const std::string& name)
{
    if (!FOwnsNames) {
        FNames = new std::vector<std::string>(*FNames);
        FOwnsNames = true;
    }
    const_cast<std::vector<std::string>*>(FNames)->push_back(name);
}

void TEnumProp::SetEnumIndex(int32_t index)
{
    if (index == FEnumIndex || IsReadOnlyNow())
        return;
    DoBeforeChanged();
    FEnumIndex = index;
    DoChanged();
}

std::string TEnumProp::GetDisplayValue()
{
    if (FEnumIndex < 0 || size_t(FEnumIndex) >= FNames->size())
        throw EListError("List index out of bounds (" + std::to_string(FEnumIndex) + ")");
    return (*FNames)[size_t(FEnumIndex)];
}

void TEnumProp::SetByName(const std::string& name)
{
    for (size_t i = 0; i < FNames->size(); ++i)
        if (SameText((*FNames)[i], name)) {
            SetEnumIndex(int32_t(i));
            return;
        }
    // An unknown name changes nothing.
}

void TEnumProp::SetDisplayValue(const std::string& text) { SetByName(text); }

TVariant TEnumProp::GetPropValue(const std::string&) { return TVariant(GetDisplayValue()); }

void TEnumProp::SetPropValue(const std::string&, const TVariant& value) { SetByName(value.AsString()); }

bool TEnumProp::SetValueText(std::string_view text)
{
    SetByName(std::string(text));
    return true;
}

// The general path writes the display value as a string (and raises as it does for an index
// outside the names).
bool TEnumProp::SaveValue(TVelaFiler& filer, std::string_view indent, std::string_view name)
{
    filer.WriteStringLine(indent, name, GetDisplayValue());
    return true;
}

void TEnumProp::GetEnumList(std::vector<std::string>& strings) { strings = *FNames; }

// --- TBoolProp -----------------------------------------------------------------------------

TVariant TBoolProp::GetPropValue(const std::string&) { return TVariant(Value()); }

void TBoolProp::SetPropValue(const std::string& propName, const TVariant& value)
{
    if (value.Type() == TVarType::varBoolean)
        SetEnumIndex(value.AsBoolean() ? 1 : 0);
    else
        TEnumProp::SetPropValue(propName, value);
}

bool TBoolProp::SaveValue(TVelaFiler& filer, std::string_view indent, std::string_view name)
{
    filer.WriteValueLine(indent, name, Value() ? "True" : "False");
    return true;
}

// --- TIntProp ------------------------------------------------------------------------------

int32_t TIntProp::ComputedValue() const
{
    int32_t v = FValue;
    if (OnGetValue)
        OnGetValue(const_cast<TIntProp*>(this), v);
    return v;
}

void TIntProp::SetValue(int32_t v)
{
    if (v == FValue || IsReadOnlyNow())
        return;
    DoBeforeChanged();
    FValue = v;
    DoChanged();
}

std::string TIntProp::GetDisplayValue()
{
    return HasOption(poDocUnits) ? DocUnitsToText(Value()) : std::to_string(Value());
}

void TIntProp::SetDisplayValue(const std::string& text)
{
    if (HasOption(poDocUnits))
        SetPropValue("", TVariant(TextToDocUnits(text)));
    else
        TCustomProp::SetDisplayValue(text);
}

TVariant TIntProp::GetPropValue(const std::string&) { return TVariant(Value()); }

void TIntProp::SetPropValue(const std::string&, const TVariant& value) { SetValue(value.AsInteger()); }

namespace {
// A plain decimal integer, as the variant's conversion reads it; anything else (a sign of "+",
// a fraction, a value out of range) takes the general path with its rounding and its errors.
[[gnu::always_inline]] inline bool PlainInteger(std::string_view text, int64_t lo, int64_t hi, int64_t& v)
{
    const char* p = text.data();
    const char* e = p + text.size();
    bool negative = p != e && *p == '-';
    ptrdiff_t digits = e - p - negative;
    if (digits <= 0 || digits > 18) {  // nothing to read, or enough digits to overflow
        auto r = std::from_chars(text.data(), e, v);
        return r.ec == std::errc() && r.ptr == e && v >= lo && v <= hi;
    }
    uint64_t x = 0;
    for (p += negative; p < e; ++p) {
        unsigned d = unsigned(*p - '0');
        if (d > 9)
            return false;
        x = x * 10 + d;
    }
    v = negative ? -int64_t(x) : int64_t(x);
    return v >= lo && v <= hi;
}
}  // namespace

bool TIntProp::SetValueText(std::string_view text)
{
    int64_t v;
    if (!PlainInteger(text, INT32_MIN, INT32_MAX, v))
        return false;
    if (v == FValue)
        return true;
    if (v >= FQuietLeast && TakesQuietValue()) {
        FValue = int32_t(v);
        CountQuietValue();
    } else {
        SetValue(int32_t(v));
    }
    return true;
}

bool TIntProp::SaveValue(TVelaFiler& filer, std::string_view indent, std::string_view name)
{
    filer.WriteIntegerLine(indent, name, Value());
    return true;
}

// --- TLongWordProp -------------------------------------------------------------------------

void TLongWordProp::SetValue(uint32_t v)
{
    if (v == FValue || IsReadOnlyNow())
        return;
    DoBeforeChanged();
    FValue = v;
    DoChanged();
}

std::string TLongWordProp::GetDisplayValue()
{
    return HasOption(poDocUnits) ? DocUnitsToText(FValue) : std::to_string(FValue);
}

void TLongWordProp::SetDisplayValue(const std::string& text)
{
    if (HasOption(poDocUnits))
        SetPropValue("", TVariant(TextToDocUnits(text)));
    else
        TCustomProp::SetDisplayValue(text);
}

// Documents hold the same 32 bits as a signed integer: 4294967295 is written as -1.
TVariant TLongWordProp::GetPropValue(const std::string&) { return TVariant(int32_t(FValue)); }

void TLongWordProp::SetPropValue(const std::string&, const TVariant& value) { SetValue(value.AsLongWord()); }

bool TLongWordProp::SetValueText(std::string_view text)
{
    int64_t v;
    if (!PlainInteger(text, INT32_MIN, UINT32_MAX, v))
        return false;
    SetValue(uint32_t(v));
    return true;
}

bool TLongWordProp::SaveValue(TVelaFiler& filer, std::string_view indent, std::string_view name)
{
    filer.WriteIntegerLine(indent, name, int32_t(FValue));
    return true;
}

// --- TStrProp ------------------------------------------------------------------------------

std::string TStrProp::GetValue() const
{
    if (OnGetValue) {
        std::string v;
        OnGetValue(const_cast<TStrProp*>(this), v);
        return v;
    }
    return FValue;
}

void TStrProp::SetValue(const std::string& s)
{
    if (s == FValue || IsReadOnlyNow())
        return;
    DoBeforeChanged();
    FValue = s;
    DoChanged();
}

TVariant TStrProp::GetPropValue(const std::string&) { return TVariant(GetValue()); }

void TStrProp::SetPropValue(const std::string&, const TVariant& value) { SetValue(value.AsString()); }

bool TStrProp::SetValueText(std::string_view text)
{
    SetValue(std::string(text));
    return true;
}

bool TStrProp::SaveValue(TVelaFiler& filer, std::string_view indent, std::string_view name)
{
    filer.WriteStringLine(indent, name, GetValue());
    return true;
}

// --- TStrListProp --------------------------------------------------------------------------

std::string TStrListProp::Text() const
{
    std::string s;
    for (size_t i = 0; i < FLines.size(); ++i) {
        if (i)
            s += "\r\n";
        s += FLines[i];
    }
    return s;
}

void TStrListProp::SetText(const std::string& s)
{
    if (IsReadOnlyNow())
        return;
    DoBeforeChanged();
    FLines.clear();
    // Split at CR LF, LF or CR; a break at the very end adds no empty line.
    size_t start = 0;
    while (start < s.size()) {
        size_t brk = s.find_first_of("\r\n", start);
        if (brk == std::string::npos) {
            FLines.push_back(s.substr(start));
            break;
        }
        FLines.push_back(s.substr(start, brk - start));
        start = brk + 1;
        if (s[brk] == '\r' && start < s.size() && s[start] == '\n')
            ++start;
    }
    DoChanged();
}

TVariant TStrListProp::GetPropValue(const std::string&)
{
    if (FLines.empty())
        return {};
    return TVariant(FLines);
}

void TStrListProp::SetPropValue(const std::string&, const TVariant& value)
{
    if (IsReadOnlyNow())
        return;
    if (value.IsEmpty()) {
        SetText("");
        return;
    }
    if (value.Type() == TVarType::varStrArray) {
        DoBeforeChanged();
        FLines = value.AsStrArray();
        DoChanged();
    } else if (value.Type() == TVarType::varByteArray) {
        DoBeforeChanged();
        FLines.clear();
        for (uint8_t b : value.AsByteArray())
            FLines.push_back(std::to_string(b));
        DoChanged();
    }
    // Any other value (a plain string, a number) is ignored.
}

void TStrListProp::TakePropValue(TVariant&& value)
{
    if (value.Type() != TVarType::varStrArray) {
        SetPropValue("", value);
        return;
    }
    if (TakesQuietValue()) {
        FLines = value.TakeStrArray();
        CountQuietValue();
        return;
    }
    if (IsReadOnlyNow())
        return;
    DoBeforeChanged();
    FLines = value.TakeStrArray();
    DoChanged();
}

// Only where the lines are stored straight: the general path is no slower for the others.
bool TStrListProp::ReadListValue(TVelaFiler& filer)
{
    if (!TakesQuietValue())
        return false;
    std::vector<std::string> lines;
    filer.DecodeStrList(lines);
    if (lines.empty()) {
        TakePropValue(TVariant());  // no lines decode as no value
        return true;
    }
    FLines = std::move(lines);
    CountQuietValue();
    return true;
}

// No lines are written as an empty list, as the general path writes an empty value.
bool TStrListProp::SaveValue(TVelaFiler& filer, std::string_view indent, std::string_view name)
{
    filer.WriteStrList(indent, name, FLines);
    return true;
}

// --- TDataProp -----------------------------------------------------------------------------

TDataProp::TDataProp(TPropList* list, TPropName name) : TCustomProp(list, name)
{
    ValueKind = vkData;
}

TVariant TDataProp::GetPropValue(const std::string&)
{
    TVariant v;
    if (OnGetData)
        OnGetData(this, v);
    return v;
}

void TDataProp::SetPropValue(const std::string&, const TVariant& value)
{
    if (OnSetData)
        OnSetData(this, value);
}
