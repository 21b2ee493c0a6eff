// TCustomProp: the base of every property class. A property holds one value (or a small group of
// published sub-values), shows it as text, gets and sets it as a variant, and announces every
// change to its list and its listeners before and after it happens.
#pragma once

#include "VelaProps/SubProps.h"
#include "VelaUtils/Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TPropList;
class TNotifyLink;
class TCanvas;

enum TPropValueKind { vkSimple, vkComplex, vkStrList, vkData };

enum TPropOption : uint8_t {
    poReadOnly = 1 << 0,
    poNotStored = 1 << 2,
    poNoRepaint = 1 << 3,
    poHasEditor = 1 << 5,
    poDocUnits = 1 << 6,
    poDeferred = 1 << 7,
};
using TPropOptions = uint8_t;

class TCustomProp {
public:
    // With a list, the property adds itself under name (which may raise "Property %s already exist").
    TCustomProp(TPropList* list, const std::string& name);
    virtual ~TCustomProp();
    TCustomProp(const TCustomProp&) = delete;
    TCustomProp& operator=(const TCustomProp&) = delete;

    // The class name, as the display text of the base class shows it.
    virtual const char* ClassName() const { return "TCustomProp"; }

    virtual std::string GetDisplayValue();
    virtual void SetDisplayValue(const std::string& text);
    virtual void DoBeforeChanged();
    virtual void DoChanged();
    virtual void SetPropValue(const std::string& propName, const TVariant& value);
    virtual TVariant GetPropValue(const std::string& propName);
    virtual TPropValueKind GetPropKind(const std::string& propName);
    virtual void Setup(TCanvas* canvas, int32_t scale);
    virtual bool Edit();
    virtual void GetEnumList(std::vector<std::string>& strings);
    virtual bool IsSubPropStored(const std::string& propName);

    // The published sub-properties of the class, in declaration order; nullptr when it has none.
    virtual const TSubPropTable* GetSubPropTable() const { return nullptr; }
    void GetPublishedNames(std::vector<std::string>& strings) const;

    TPropList* PropList() const { return FPropList; }
    std::string GetName() const;
    TNotifyLink* GetNotifyLink();
    TNotifyLink* NotifyLink() const { return FNotifyLink.get(); }

    TPropOptions Options = 0;
    bool HasOption(TPropOption o) const { return (Options & o) != 0; }
    TPropValueKind ValueKind = vkSimple;
    bool HasValueList = false;
    bool NoHistory = false;

protected:
    // Whether the list forbids a change now (the setter protocol's second step).
    bool IsReadOnlyNow();

private:
    friend class TPropList;
    TPropList* FPropList = nullptr;
    std::unique_ptr<TNotifyLink> FNotifyLink;
};
