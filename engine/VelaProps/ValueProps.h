// Property classes that hold one plain value: a name out of a list, a Boolean, a signed or
// unsigned 32-bit integer, a string, a list of strings, or bytes that the owner provides.
#pragma once

#include "VelaProps/Prop.h"
#include "VelaUtils/CompactString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TEnumProp : public TCustomProp {
public:
    TEnumProp(TPropList* list, TPropName name) : TEnumProp(list, name, &NoNames) {}
    const char* ClassName() const override { return "TEnumProp"; }

    void AddName(const std::string& name);
    const std::vector<std::string>& Names() const { return *FNames; }
    int32_t EnumIndex() const { return FEnumIndex; }
    void SetEnumIndex(int32_t index);

    std::string GetDisplayValue() override;
    void SetDisplayValue(const std::string& text) override;
    TVariant GetPropValue(const std::string& propName) override;
    void SetPropValue(const std::string& propName, const TVariant& value) override;
    void GetEnumList(std::vector<std::string>& strings) override;

protected:
    // With names shared by every property of a class, not copied per instance.
    TEnumProp(TPropList* list, TPropName name, const std::vector<std::string>* names)
        : TCustomProp(list, name), FNames(names)
    {
        HasValueList = true;
    }
    static const std::vector<std::string> NoNames;
    void SetByName(const std::string& name);

public:
    ~TEnumProp() override;

private:
    int32_t FEnumIndex = 0;
    bool FOwnsNames = false;  // FNames was made by AddName and is freed with the property
    const std::vector<std::string>* FNames;
};

// A Boolean shown as the names False and True, held in one byte (in the tail of the header).
class TBoolProp : public TCustomProp {
public:
    TBoolProp(TPropList* list, TPropName name) : TCustomProp(list, name) { HasValueList = true; }
    const char* ClassName() const override { return "TBoolProp"; }
    bool Value() const { return FValue; }
    void SetValue(bool v) { Assign(FValue, v); }

    std::string GetDisplayValue() override { return Value() ? "True" : "False"; }
    // A name other than False or True (in any case) changes nothing.
    void SetDisplayValue(const std::string& text) override;
    TVariant GetPropValue(const std::string& propName) override;
    void SetPropValue(const std::string& propName, const TVariant& value) override;
    void GetEnumList(std::vector<std::string>& strings) override;

private:
    bool FValue = false;
};

class TIntProp : public TCustomProp {
public:
    using TGetValueEvent = std::function<void(TIntProp* sender, int32_t& value)>;
    TIntProp(TPropList* list, TPropName name) : TCustomProp(list, name) {}
    const char* ClassName() const override { return "TIntProp"; }

    int32_t Value() const { return HasOnGetValue() ? ComputedValue() : FValue; }
    void SetValue(int32_t v);
    int32_t StoredValue() const { return FValue; }
    // The owner's computation of the value that Value answers instead of the stored one (few
    // properties have one, kept aside); an empty function takes it away.
    void SetOnGetValue(TGetValueEvent fn) { SetAsideEvent(std::move(fn)); }
    bool HasOnGetValue() const { return HasAsideEvent(); }

    std::string GetDisplayValue() override;
    void SetDisplayValue(const std::string& text) override;
    TVariant GetPropValue(const std::string& propName) override;
    void SetPropValue(const std::string& propName, const TVariant& value) override;

private:
    int32_t ComputedValue() const;
    int32_t FValue = 0;
};

class TLongWordProp : public TCustomProp {
public:
    TLongWordProp(TPropList* list, TPropName name) : TCustomProp(list, name) {}
    const char* ClassName() const override { return "TLongWordProp"; }

    uint32_t Value() const { return FValue; }
    void SetValue(uint32_t v);

    std::string GetDisplayValue() override;
    void SetDisplayValue(const std::string& text) override;
    TVariant GetPropValue(const std::string& propName) override;
    void SetPropValue(const std::string& propName, const TVariant& value) override;

private:
    uint32_t FValue = 0;
};

class TStrProp : public TCustomProp {
public:
    using TGetValueEvent = std::function<void(TStrProp* sender, std::string& value)>;
    TStrProp(TPropList* list, TPropName name) : TCustomProp(list, name) {}
    const char* ClassName() const override { return "TStrProp"; }

    virtual void SetValue(const std::string& s);
    virtual std::string GetValue() const;
    std::string_view StoredValue() const { return FValue; }
    // The owner's computation of the text that GetValue answers instead of the stored one (few
    // properties have one, kept aside); an empty function takes it away.
    void SetOnGetValue(TGetValueEvent fn) { SetAsideEvent(std::move(fn)); }
    bool HasOnGetValue() const { return HasAsideEvent(); }

    std::string GetDisplayValue() override { return GetValue(); }
    TVariant GetPropValue(const std::string& propName) override;
    void SetPropValue(const std::string& propName, const TVariant& value) override;

private:
    TCompactString FValue;
};

class TStrListProp : public TCustomProp {
public:
    TStrListProp(TPropList* list, TPropName name) : TCustomProp(list, name) { ValueKind = vkStrList; }
    const char* ClassName() const override { return "TStrListProp"; }

    const std::vector<std::string>& Lines() const { return FLines ? *FLines : NoLines(); }
    int Count() const { return FLines ? int(FLines->size()) : 0; }
    // The lines joined with CR LF, no break after the last one.
    std::string Text() const;
    // Replaces the lines by s split at its line breaks; no comparison with the old text.
    void SetText(const std::string& s);

    std::string GetDisplayValue() override { return "(" + Text() + ")"; }
    TVariant GetPropValue(const std::string& propName) override;
    void SetPropValue(const std::string& propName, const TVariant& value) override;

private:
    static const std::vector<std::string>& NoLines();
    // SetPropValue for a value other than a string list.
    [[gnu::noinline]] void SetOtherValue(const TVariant& value);
    // Shared with the variants that carry the lines (see TVariant); nullptr: no lines.
    std::shared_ptr<const std::vector<std::string>> FLines;
};

// The control's user data: a string list of its own class so that it can be told apart.
class TUserDataProp : public TStrListProp {
public:
    using TStrListProp::TStrListProp;
    const char* ClassName() const override { return "TUserDataProp"; }
};

class TDataProp : public TCustomProp {
public:
    using TGetDataEvent = std::function<void(TDataProp* sender, TVariant& value)>;
    using TSetDataEvent = std::function<void(TDataProp* sender, const TVariant& value)>;
    TDataProp(TPropList* list, TPropName name);
    const char* ClassName() const override { return "TDataProp"; }

    std::string GetDisplayValue() override { return "(Data)"; }
    TVariant GetPropValue(const std::string& propName) override;
    void SetPropValue(const std::string& propName, const TVariant& value) override;

    TEventSlot<TGetDataEvent> OnGetData;
    TEventSlot<TSetDataEvent> OnSetData;
};

// Display text of a length in document units: value / 1000 with exactly three decimals.
std::string DocUnitsToText(int64_t value);
// Display text to document units: the number times 1000, rounded halves to even.
int32_t TextToDocUnits(const std::string& text);
