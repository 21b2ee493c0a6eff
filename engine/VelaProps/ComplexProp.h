// What the graphic property classes share: a complex value written as a property block, a fixed
// display text, the setter protocol over a plain field, and table entries built from lambdas.
#pragma once

#include "VelaProps/Prop.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TComplexProp : public TCustomProp {
public:
    TComplexProp(TPropList* list, TPropName name) : TCustomProp(list, name) { ValueKind = vkComplex; }

protected:
    // The setter protocol: equal value or read-only -> nothing; else before, store, after.
    // Returns whether the value changed.
    template <class T>
    bool StoreValue(T& field, const T& value)
    {
        if (field == value || IsReadOnlyNow())
            return false;
        DoBeforeChanged();
        field = value;
        DoChanged();
        return true;
    }
};


// An ordinal table entry over a property class P, with its access given as lambdas.
template <class P>
TSubProp OrdSubPropFn(std::string name, TSubPropType type, std::function<int64_t(const P&)> get,
                      std::function<void(P&, int64_t)> set, std::optional<int64_t> def = std::nullopt,
                      std::vector<std::string> members = {})
{
    TSubProp s;
    s.Name = std::move(name);
    s.Type = type;
    s.Default = def;
    s.Members = std::move(members);
    if (type == sptBoolean) {
        s.MinValue = 0;
        s.MaxValue = 1;
    }
    s.GetOrd = [get](const TCustomProp& p) { return get(static_cast<const P&>(p)); };
    s.SetOrd = [set](TCustomProp& p, int64_t v) { set(static_cast<P&>(p), v); };
    return s;
}

template <class P>
TSubProp StrSubPropFn(std::string name, std::function<std::string(const P&)> get,
                      std::function<void(P&, const std::string&)> set, TSubPropStored stored = spsAlways)
{
    TSubProp s;
    s.Name = std::move(name);
    s.Type = sptString;
    s.Stored = stored;
    s.GetStr = [get](const TCustomProp& p) { return get(static_cast<const P&>(p)); };
    s.SetStr = [set](TCustomProp& p, const std::string& v) { set(static_cast<P&>(p), v); };
    return s;
}

// A linked file name as a full path: relative names are taken from the program's own folder.
std::string ExpandLinkName(const std::string& linkName);
