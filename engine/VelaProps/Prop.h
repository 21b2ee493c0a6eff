// TCustomProp: the base of every property class. A property holds one value (or a small group of
// published sub-values), shows it as text, gets and sets it as a variant, and announces every
// change to its list and its listeners before and after it happens.
#pragma once

#include "VelaProps/SubProps.h"
#include "VelaUtils/BlockPool.h"
#include "VelaUtils/Variant.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class TPropList;
class TNotifyLink;
class TCanvas;

enum TPropValueKind { vkSimple, vkComplex, vkStrList, vkData };

// The name a property is created under. A string literal is kept by reference (every control of a
// class shares the same bytes); any other text is copied by the list that takes the property.
class TPropName {
public:
    // Arrays are taken for string literals, which live as long as the program.
    template <size_t N>
    TPropName(const char (&s)[N]) : FData(s), FSize(uint32_t(N - 1)), FLiteral(true)
    {
        static_assert(N - 1 <= UINT16_MAX);
    }
    template <class T, std::enable_if_t<std::is_same_v<T, const char*> || std::is_same_v<T, char*>, int> = 0>
    TPropName(T s) : TPropName(s ? std::string_view(s) : std::string_view())
    {
    }
    TPropName(const std::string& s) : TPropName(std::string_view(s)) {}
    // A text too long for a name keeps a length the list refuses.
    TPropName(std::string_view s) : FData(s.data()), FSize(s.size() > UINT32_MAX ? UINT32_MAX : uint32_t(s.size())) {}

    std::string_view Text() const { return std::string_view(FData, FSize); }
    bool IsLiteral() const { return FLiteral; }

private:
    const char* FData;
    uint32_t FSize;
    bool FLiteral = false;
};

// An event slot that costs one pointer until an event is assigned. Properties and lists carry
// several events that almost no instance uses.
template <class F>
class TEventSlot {
public:
    TEventSlot() = default;
    TEventSlot(std::nullptr_t) {}
    TEventSlot(const TEventSlot& o) : FFn(o.FFn ? std::make_unique<F>(*o.FFn) : nullptr) {}
    TEventSlot(TEventSlot&&) noexcept = default;
    TEventSlot& operator=(const TEventSlot& o)
    {
        FFn = o.FFn ? std::make_unique<F>(*o.FFn) : nullptr;
        return *this;
    }
    TEventSlot& operator=(TEventSlot&&) noexcept = default;
    TEventSlot& operator=(std::nullptr_t)
    {
        FFn.reset();
        return *this;
    }
    template <class G, std::enable_if_t<!std::is_same_v<std::decay_t<G>, TEventSlot> &&
                                            !std::is_same_v<std::decay_t<G>, std::nullptr_t>,
                                        int> = 0>
    TEventSlot& operator=(G&& g)
    {
        auto fn = std::make_unique<F>(std::forward<G>(g));
        if (*fn)
            FFn = std::move(fn);
        else
            FFn.reset();
        return *this;
    }
    explicit operator bool() const { return FFn != nullptr; }
    template <class... A>
    decltype(auto) operator()(A&&... a) const
    {
        return (*FFn)(std::forward<A>(a)...);
    }

private:
    std::unique_ptr<F> FFn;
};

enum TPropOption : uint8_t {
    poReadOnly = 1 << 0,
    // The owner's hooks only note a change of the property while nobody hears it, so a quiet load
    // (see TVelaControl::TQuietLoad) may store its values without them.
    poQuietLoad = 1 << 1,
    poNotStored = 1 << 2,
    poNoRepaint = 1 << 3,
    poHasEditor = 1 << 5,
    poDocUnits = 1 << 6,
    poDeferred = 1 << 7,
};
using TPropOptions = uint8_t;

// An event kept aside for a property (see TCustomProp::SetAsideEvent).
struct TPropAsideEvent {
    virtual ~TPropAsideEvent() = default;
};

class TCustomProp {
public:
    // With a list, the property adds itself under name (which may raise "Property %s already exist").
    TCustomProp(TPropList* list, TPropName name);
    virtual ~TCustomProp();
    TCustomProp(const TCustomProp&) = delete;
    TCustomProp& operator=(const TCustomProp&) = delete;

    // Properties come from the block pool, like the controls that own them; those a control makes
    // for its class lie together in one block of its list (see TPropList::TClassScope).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    // The size prop was allocated with, when it is the property allocated last; else 0.
    static uint32_t AllocatedSize(const TCustomProp* prop);
    // The header in front of a property allocated alone: the list it belongs to.
    static constexpr uint16_t kHeader = 8;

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

    // The list that holds the property; nullptr for none.
    inline TPropList* PropList() const;
    std::string GetName() const;
    // The name under which the list holds the property; empty without a list.
    inline std::string_view Name() const;
    TNotifyLink* GetNotifyLink();
    TNotifyLink* NotifyLink() const { return FHasLink ? FindNotifyLink() : nullptr; }

    TPropOptions Options = 0;
    bool HasOption(TPropOption o) const { return (Options & o) != 0; }
    // With the flags below in one byte: the header ends two bytes before its size, where a
    // class's own small value fits (TBoolProp's).
    TPropValueKind ValueKind : 2 = vkSimple;
    bool HasValueList : 1 = false;
    bool NoHistory : 1 = false;

protected:
    // Whether the list forbids a change now (the setter protocol's second step).
    inline bool IsReadOnlyNow();
    // The setter protocol, which every setter follows: nothing happens when the value is the same
    // or the list forbids the change; otherwise DoBeforeChanged, the store, DoChanged. Returns
    // whether the value changed.
    template <class T, class V>
    bool Assign(T& field, V&& value);
    // The protocol's last three steps for a setter that has made its own checks, around a store
    // of any kind. In a quiet load (see TVelaControl::TQuietLoad) a property marked poQuietLoad
    // that no link follows is stored without the two announcements.
    template <class Store>
    void Change(Store&& store);

    // An event that few properties carry (a value the owner computes): kept aside by property,
    // with a flag here instead of a slot in every instance, and freed with the property. F is the
    // event's type, the same for every call on one property class.
    template <class F>
    void SetAsideEvent(F fn)
    {
        if (fn)
            KeepAsideEvent(std::make_unique<TAsideEventOf<F>>(std::move(fn)));
        else
            KeepAsideEvent(nullptr);
    }
    template <class F>
    const F* AsideEvent() const
    {
        return FHasEvent ? &static_cast<const TAsideEventOf<F>*>(FindAsideEvent())->Fn : nullptr;
    }
    bool HasAsideEvent() const { return FHasEvent; }

private:
    template <class F>
    struct TAsideEventOf final : TPropAsideEvent {
        explicit TAsideEventOf(F fn) : Fn(std::move(fn)) {}
        F Fn;
    };
    void KeepAsideEvent(std::unique_ptr<TPropAsideEvent> event);
    const TPropAsideEvent* FindAsideEvent() const;
    friend class TPropList;
    // Whether a change of this property goes without announcements now (a quiet load).
    inline bool GoesUnheard() const;
    // A link is made for few properties: it is kept aside (see GetNotifyLink) and marked here.
    TNotifyLink* FindNotifyLink() const;
    // The list of a property that lies neither in a block nor behind a header of its own.
    TPropList* ListAside() const;
    void SetListAside(TPropList* list);
    bool FHasLink : 1 = false;
    bool FInBlock : 1 = false;  // lies in its list's block
    bool FAside : 1 = false;    // its list is kept aside (see ListAside)
    bool FHasEvent : 1 = false;  // an event is kept aside (see SetAsideEvent)
    uint16_t FIndex = 0;        // its place in the order of the list's adds
    // How far in front of the property its list is written: in the block that holds it, or in the
    // header in front of a property allocated alone; 0 when neither is there.
    uint16_t FHome = 0;
};

// The inline members of TCustomProp that need the whole list are defined at the end of
// PropList.h; whichever of the two headers comes first, both are complete then.
#include "VelaProps/PropList.h"
