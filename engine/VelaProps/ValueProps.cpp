/*
 * Carries simple property values between three forms: the stored field, the text shown to a user
 * and the variant used by name-based access. Text setters parse and then take the same route as a
 * variant or a direct set, so a value ends up in one setter per class. Integer and string
 * properties may answer a computed value in place of the stored one, while data properties store
 * nothing and rely on their two events. String lists share one immutable array with variants and
 * replace it whole on a change.
 */
#include "VelaProps/ValueProps.h"

#include "VelaProps/PropList.h"
#include "VelaUtils/Units.h"
#include "platform/SysUtils.h"

#include <charconv>
#include <climits>
#include <cstdlib>

std::string DocUnitsToText(int64_t value)
{
    int64_t a = value < 0 ? -value : value;
    // The remainder needs its leading zeros back: 1050 leaves "50", padded to "050", giving
    // "1.050". The sign comes from value because -5 has a whole part of 0 and must still read
    // "-0.005".
    std::string frac = std::to_string(a % 1000);
    frac.insert(0, 3 - frac.size(), '0');
    return (value < 0 ? "-" : "") + std::to_string(a / 1000) + "." + frac;
}

int32_t TextToDocUnits(const std::string& text)
{
    double d;
    if (!TextToFloat(text, d))
        throw EConvertError("'" + text.substr(0, 64) + "' is not a valid floating point value");
    // Ties go to the even neighbour: 0.0625 gives 62.5 and becomes 62, while 0.1875 gives 187.5
    // and becomes 188.
    return RoundHalfEven(d * 1000.0);
}

// --- TEnumProp -----------------------------------------------------------------------------

const std::vector<std::string> TEnumProp::NoNames;

TEnumProp::~TEnumProp()
{
    // A list not made by AddName is shared with other properties and must survive this one.
    if (FOwnsNames)
        delete FNames;
}

void TEnumProp::AddName(const std::string& name)
{
    // The first added name makes a private copy, so the shared list stays as it is for the others.
    // The const_cast below is valid because the copy was created non-const.
    if (!FOwnsNames) {
        FNames = new std::vector<std::string>(*FNames);
        FOwnsNames = true;
    }
    const_cast<std::vector<std::string>*>(FNames)->push_back(name);
}

void TEnumProp::SetEnumIndex(int32_t index) { Assign(FEnumIndex, index); }

std::string TEnumProp::GetDisplayValue()
{
    // SetEnumIndex does not compare the index with the names, so one outside them surfaces here,
    // as it does for the default 0 while the list is empty.
    if (FEnumIndex < 0 || size_t(FEnumIndex) >= FNames->size())
        throw EListError("List index out of bounds (" + std::to_string(FEnumIndex) + ")");
    return (*FNames)[size_t(FEnumIndex)];
}

void TEnumProp::SetByName(const std::string& name)
{
    // Of names that differ only in case, the first one is taken.
    for (size_t i = 0; i < FNames->size(); ++i)
        if (SameText((*FNames)[i], name)) {
            SetEnumIndex(int32_t(i));
            return;
        }
    // An unknown name changes nothing.
}

void TEnumProp::SetDisplayValue(const std::string& text) { SetByName(text); }

// The variant holds the name, not the index, so reading it back depends on the name still being
// listed.
TVariant TEnumProp::GetPropValue(const std::string&) { return TVariant(GetDisplayValue()); }

void TEnumProp::SetPropValue(const std::string&, const TVariant& value) { SetByName(value.AsString()); }

void TEnumProp::GetEnumList(std::vector<std::string>& strings) { strings = *FNames; }

// --- TBoolProp -----------------------------------------------------------------------------

void TBoolProp::SetDisplayValue(const std::string& text)
{
    if (SameText(text, "True"))
        SetValue(true);
    else if (SameText(text, "False"))
        SetValue(false);
}

TVariant TBoolProp::GetPropValue(const std::string&) { return TVariant(Value()); }

void TBoolProp::SetPropValue(const std::string&, const TVariant& value)
{
    // Other types go through their text, so a string "true" sets the value and an unknown word
    // leaves it alone.
    if (value.Type() == TVarType::varBoolean)
        SetValue(value.AsBoolean());
    else
        SetDisplayValue(value.AsString());
}

void TBoolProp::GetEnumList(std::vector<std::string>& strings) { strings = {"False", "True"}; }


// --- TIntProp ------------------------------------------------------------------------------

int32_t TIntProp::ComputedValue() const
{
    // The handler starts from the stored value, so one that leaves v untouched answers that value.
    int32_t v = FValue;
    if (const TGetValueEvent* event = AsideEvent<TGetValueEvent>())
        (*event)(const_cast<TIntProp*>(this), v);
    return v;
}

void TIntProp::SetValue(int32_t v) { Assign(FValue, v); }

std::string TIntProp::GetDisplayValue()
{
    return HasOption(poDocUnits) ? DocUnitsToText(Value()) : std::to_string(Value());
}

void TIntProp::SetDisplayValue(const std::string& text)
{
    // "2.5" becomes 2500 here. Text that is no number throws before the property is touched.
    if (HasOption(poDocUnits))
        SetPropValue("", TVariant(TextToDocUnits(text)));
    else
        TCustomProp::SetDisplayValue(text);
}

TVariant TIntProp::GetPropValue(const std::string&) { return TVariant(Value()); }

void TIntProp::SetPropValue(const std::string&, const TVariant& value) { SetValue(value.AsInteger()); }

// --- TLongWordProp -------------------------------------------------------------------------

void TLongWordProp::SetValue(uint32_t v) { Assign(FValue, v); }

std::string TLongWordProp::GetDisplayValue()
{
    // The 64-bit parameter keeps large values positive: 3000000000 shows as "3000000.000".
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

// --- TStrProp ------------------------------------------------------------------------------

std::string TStrProp::GetValue() const
{
    if (const TGetValueEvent* event = AsideEvent<TGetValueEvent>()) {
        // Unlike in TIntProp, the handler starts from an empty text, not from the stored one.
        std::string v;
        (*event)(const_cast<TStrProp*>(this), v);
        return v;
    }
    return FValue.Str();
}

void TStrProp::SetValue(const std::string& s) { Assign(FValue, s); }

TVariant TStrProp::GetPropValue(const std::string&) { return TVariant(GetValue()); }

void TStrProp::SetPropValue(const std::string&, const TVariant& value)
{
    if (value.Type() == TVarType::varString)
        SetValue(value.StringRef());
    else
        SetValue(value.AsString());
}

// --- TStrListProp --------------------------------------------------------------------------

const std::vector<std::string>& TStrListProp::NoLines()
{
    // Lines returns a reference, so the empty list has to outlive the call.
    static const std::vector<std::string> none;
    return none;
}

std::string TStrListProp::Text() const
{
    std::string s;
    const std::vector<std::string>& lines = Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            s += "\r\n";
        s += lines[i];
    }
    return s;
}

void TStrListProp::SetText(const std::string& s)
{
    if (IsReadOnlyNow())
        return;
    // Split at CR LF, LF or CR; a break at the very end adds no empty line.
    std::vector<std::string> lines;
    size_t start = 0;
    // "a\r\n\nb" gives "a", then an empty line for the second break, then "b". An empty text never
    // enters the loop and gives no lines.
    while (start < s.size()) {
        size_t brk = s.find_first_of("\r\n", start);
        if (brk == std::string::npos) {
            lines.push_back(s.substr(start));
            break;
        }
        lines.push_back(s.substr(start, brk - start));
        start = brk + 1;
        // Only CR followed by LF counts as one break; LF followed by CR makes two.
        if (s[brk] == '\r' && start < s.size() && s[start] == '\n')
            ++start;
    }
    // No lines are held as nullptr, never as an empty array. The array is built before Change, so
    // a failure while building it leaves the old lines in place.
    auto shared = lines.empty() ? nullptr : ShareArray(std::move(lines));
    Change([&] { FLines = std::move(shared); });
}

TVariant TStrListProp::GetPropValue(const std::string&)
{
    // The empty variant returned here is read back by SetOtherValue as no lines.
    if (!FLines)
        return {};
    return TVariant(FLines);
}

void TStrListProp::SetPropValue(const std::string&, const TVariant& value)
{
    if (const auto* lines = value.StrArrayIf()) {
        if (IsReadOnlyNow())
            return;
        // The property shares the variant's lines; it keeps none for an empty list.
        Change([&] { FLines = (*lines)->empty() ? nullptr : *lines; });
        return;
    }
    SetOtherValue(value);
}

void TStrListProp::SetOtherValue(const TVariant& value)
{
    if (IsReadOnlyNow())
        return;
    if (value.IsEmpty()) {
        SetText("");
    } else if (value.Type() == TVarType::varByteArray) {
        // Each byte becomes a line with its decimal number: bytes 7 and 255 give "7" and "255".
        std::vector<std::string> lines;
        for (uint8_t b : value.AsByteArray())
            lines.push_back(std::to_string(b));
        auto shared = lines.empty() ? nullptr : ShareArray(std::move(lines));
        Change([&] { FLines = std::move(shared); });
    }
    // Any other value (a plain string, a number) is ignored.
}

// --- TDataProp -----------------------------------------------------------------------------

TDataProp::TDataProp(TPropList* list, TPropName name) : TCustomProp(list, name)
{
    ValueKind = vkData;
}

TVariant TDataProp::GetPropValue(const std::string&)
{
    TVariant v;
    // Without a handler the answer is an empty variant.
    if (OnGetData)
        OnGetData(this, v);
    return v;
}

void TDataProp::SetPropValue(const std::string&, const TVariant& value)
{
    // Without a handler the value is dropped, since the property has no field to keep it in.
    if (OnSetData)
        OnSetData(this, value);
}
