// Published sub-properties: the small reflection table through which a complex property (brush,
// pen, font, picture ...) exposes its values by name, for documents and for generic editors.
#pragma once

#include "platform/SysUtils.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TCustomProp;

enum TSubPropType {
    sptInteger,  // a number clamped into [MinValue, MaxValue]
    sptColor,    // a colour: an integer
    sptBoolean,  // shown as "False" / "True"
    sptEnum,     // one of Members, shown by name
    sptSet,      // a bit set over Members (bit i = Members[i]), shown as "a,b"
    sptString,
    sptFloat,    // read with "." as decimal separator
    sptObject,   // a bitmap or graphic: the class handles the value itself
};

enum TSubPropStored { spsAlways, spsNever, spsTest };

struct TSubProp {
    std::string Name;
    TSubPropType Type = sptInteger;
    std::vector<std::string> Members;  // enumeration or set members
    int64_t MinValue = INT32_MIN;
    int64_t MaxValue = INT32_MAX;
    std::optional<int64_t> Default;  // ordinal types only; none means "never holds its default"
    TSubPropStored Stored = spsAlways;

    // Ordinal access (integer, colour, boolean, enumeration, set as a bit mask).
    std::function<int64_t(const TCustomProp&)> GetOrd;
    std::function<void(TCustomProp&, int64_t)> SetOrd;
    std::function<std::string(const TCustomProp&)> GetStr;
    std::function<void(TCustomProp&, const std::string&)> SetStr;
    std::function<double(const TCustomProp&)> GetFloat;
    std::function<void(TCustomProp&, double)> SetFloat;
    std::function<bool(const TCustomProp&)> StoredTest;  // with spsTest
};

using TSubPropTable = std::vector<TSubProp>;

// Builders for table entries over a concrete property class P.
template <class P>
TSubProp OrdSubProp(std::string name, TSubPropType type, int64_t (P::*get)() const, void (P::*set)(int64_t),
                    std::optional<int64_t> def = std::nullopt, std::vector<std::string> members = {})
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
    s.GetOrd = [get](const TCustomProp& p) { return (static_cast<const P&>(p).*get)(); };
    s.SetOrd = [set](TCustomProp& p, int64_t v) { (static_cast<P&>(p).*set)(v); };
    return s;
}

template <class P>
TSubProp StrSubProp(std::string name, std::string (P::*get)() const, void (P::*set)(const std::string&))
{
    TSubProp s;
    s.Name = std::move(name);
    s.Type = sptString;
    s.GetStr = [get](const TCustomProp& p) { return (static_cast<const P&>(p).*get)(); };
    s.SetStr = [set](TCustomProp& p, const std::string& v) { (static_cast<P&>(p).*set)(v); };
    return s;
}

template <class P>
TSubProp FloatSubProp(std::string name, double (P::*get)() const, void (P::*set)(double))
{
    TSubProp s;
    s.Name = std::move(name);
    s.Type = sptFloat;
    s.GetFloat = [get](const TCustomProp& p) { return (static_cast<const P&>(p).*get)(); };
    s.SetFloat = [set](TCustomProp& p, double v) { (static_cast<P&>(p).*set)(v); };
    return s;
}

inline TSubProp ObjectSubProp(std::string name, TSubPropStored stored = spsAlways)
{
    TSubProp s;
    s.Name = std::move(name);
    s.Type = sptObject;
    s.Stored = stored;
    return s;
}

// Finds an entry by name without regard to case; nullptr when there is none.
const TSubProp* FindSubProp(const TSubPropTable* table, const std::string& name);
