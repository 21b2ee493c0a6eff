// TCustomProp: the base of every property class. A property holds one value (or a small group of
// published sub-values), shows it as text, gets and sets it as a variant, and announces every
// change to its list and its listeners before and after it happens.
#pragma once

#include "VelaProps/SubProps.h"
#include "VelaUtils/Variant.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class TPropList;
class TNotifyLink;
class TVelaFiler;
class TCanvas;

enum TPropValueKind : uint8_t { vkSimple, vkComplex, vkStrList, vkData };

// The name a property is created under. A string literal is kept by reference (every control of a
// class shares the same bytes); any other text is copied by the list that takes the property.
// Two words, so that it is passed in registers to the constructors that are not inline.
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
    // The owner's hooks only note a change of the property while nobody hears it: while its list
    // loads quietly (see TPropList::QuietLoading), a plain value read from a document is stored
    // straight, without the setter's announcements and hooks.
    poQuietLoad = 1 << 1,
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
    // Not inline: a control makes its properties by the dozen, and loading a document makes
    // controls by the thousand between reading their lines; one copy of this code stays in the
    // instruction cache where a copy in every constructor would crowd the rest out.
    TCustomProp(TPropList* list, TPropName name);
    virtual ~TCustomProp();

    // Properties made while a control builds its default set live in one block with the control
    // (see TPropArena); all others come from the heap. Deleting a property frees only the latter.
    static inline void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t) = delete;
    static void operator delete(void* p);
    static void operator delete(TCustomProp* p, std::destroying_delete_t);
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
    // The name under which the list holds the property; empty without a list.
    std::string_view Name() const { return std::string_view(FName, FNameLength); }
    TNotifyLink* GetNotifyLink();
    TNotifyLink* NotifyLink() const { return FHasLink ? FindNotifyLink() : nullptr; }

    TPropOptions Options = 0;
    bool HasOption(TPropOption o) const { return (Options & o) != 0; }
    TPropValueKind ValueKind = vkSimple;
    bool HasValueList = false;
    bool NoHistory = false;

    // Loading fast path: sets the own value from the plain value text of a document line (not a
    // list, data or quoted value) and returns true, exactly as SetPropValue with that text as a
    // string would. False when the class has no such path or the text needs the general one;
    // nothing has happened then. A class that overrides SetPropValue overrides this as well.
    virtual bool SetValueText(std::string_view text);
    // Loading fast path of a deferred property: applies the plain value text at once and returns
    // true where that ends as applying it with the load's other deferred values would, unheard
    // by anyone. False queues the value as usual; nothing has happened then.
    virtual bool TakeDeferredNow(std::string_view text);
    // Sets the own value from a loaded value the caller gives up (a list moves its lines in).
    virtual void TakePropValue(TVariant&& value);
    // Loading fast path of a string list: reads the lines of a list value whose value text was
    // "(" alone and takes them, exactly as TakePropValue with the decoded value would, and returns
    // true. False when the class has no such path or wants the general one; nothing has been
    // read then.
    virtual bool ReadListValue(TVelaFiler& filer);
    // Saving fast path: writes the statement of the own value under name at indent, exactly as
    // the general path (GetPropValue and the list's conversion of the variant) would, without a
    // variant, and returns true. False when the class has no such path; nothing has been written
    // then. A class that changes what GetPropValue gives overrides this as well.
    virtual bool SaveValue(TVelaFiler& filer, std::string_view indent, std::string_view name);
    // Whether a loaded value may be stored straight now: the property has poQuietLoad, its list
    // loads quietly, no link listens and the value is not read-only. The setter then counts the
    // change with CountQuietValue instead of announcing it.
    inline bool TakesQuietValue();
    inline void CountQuietValue();

protected:
    // Whether the list forbids a change now (the setter protocol's second step).
    inline bool IsReadOnlyNow();

private:
    friend class TPropList;
    // A link is made for few properties: it is kept aside (see GetNotifyLink) and marked here.
    TNotifyLink* FindNotifyLink() const;
    // Beside the public flags above, so that a property takes four words.
    bool FInArena = false;
    bool FHasLink = false;
    uint16_t FNameLength = 0;
    TPropList* FPropList = nullptr;
    const char* FName = "";
};

// The block of memory in which a control's default properties are made, right behind the control
// itself: one allocation per control instead of one per property. A scope makes an arena current
// while the control builds its properties; properties (and property-list storage) allocated then
// come from it. An arena never frees single allocations: its block goes with the control.
class TPropArena {
public:
    TPropArena() = default;
    TPropArena(char* begin, size_t capacity, uint32_t propCount = 0)
        : FBegin(begin), FPos(begin), FEnd(begin + capacity), FPropCount(propCount)
    {
    }
    // How many properties the last list built in such an arena took (0: not known yet).
    uint32_t PropCount() const { return FPropCount; }

    // Memory from the current arena, or nullptr when there is none or it is full (the bytes are
    // counted all the same, so that the next block of the class can be made large enough).
    static void* Allocate(size_t size)
    {
        TPropArena* a = FCurrent;
        if (!a)
            return nullptr;
        size = (size + 7) & ~size_t(7);
        a->FWanted += size;
        if (size_t(a->FEnd - a->FPos) < size)
            return nullptr;
        void* p = a->FPos;
        a->FPos += size;
        return p;
    }
    static bool Owns(const void* p)
    {
        const TPropArena* a = FCurrent;
        return a && p >= a->FBegin && p < a->FEnd;
    }
    static TPropArena* Current() { return FCurrent; }
    size_t Wanted() const { return FWanted; }

    class TScope {
    public:
        explicit TScope(TPropArena* arena) : FSaved(FCurrent) { FCurrent = arena; }
        ~TScope() { FCurrent = FSaved; }
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;

    private:
        TPropArena* FSaved;
    };

private:
    char* FBegin = nullptr;
    char* FPos = nullptr;
    char* FEnd = nullptr;
    size_t FWanted = 0;
    uint32_t FPropCount = 0;
    static inline thread_local TPropArena* FCurrent = nullptr;
};

inline void* TCustomProp::operator new(std::size_t size)
{
    static_assert(alignof(std::max_align_t) >= 8);
    if (void* p = TPropArena::Allocate(size))
        return p;
    return ::operator new(size);
}

// The inline members of TCustomProp that need the whole list are defined at the end of
// PropList.h; whichever of the two headers comes first, both are complete then.
#include "VelaProps/PropList.h"
