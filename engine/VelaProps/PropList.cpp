#include "VelaProps/PropList.h"

#include "VelaFormat/Filer.h"
#include "VelaFormat/Keywords.h"
#include "VelaProps/PropRefList.h"
#include "VelaUtils/FlagScope.h"
#include "VelaUtils/WordEnds.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace {

inline unsigned char Fold(unsigned char c) { return unsigned(c - 'A') < 26u ? c + 32 : c; }

// A hash of a name that ignores case: its length and up to sixteen of its bytes (the first and
// the last eight, overlapping in short names), read a word at a time. Setting bit 5 of every
// byte folds the letters; the few other characters it pairs only collide.
[[gnu::always_inline]] inline uint32_t FoldHash(std::string_view name)
{
    const char* p = name.data();
    size_t n = name.size();
    uint64_t a = 0, b = 0;
    if (n >= 8) {
        auto w = LoadWordEnds<uint64_t>(p, n);
        a = w.First;
        b = w.Last;
    } else if (n >= 4) {
        auto w = LoadWordEnds<uint32_t>(p, n);
        a = w.First;
        b = w.Last;
    } else if (n > 0) {
        a = uint64_t(static_cast<unsigned char>(p[0])) | uint64_t(static_cast<unsigned char>(p[n / 2])) << 8 |
            uint64_t(static_cast<unsigned char>(p[n - 1])) << 16;
    }
    const uint64_t fold = 0x2020202020202020ull;
    uint64_t h = ((a | fold) * 0x9E3779B97F4A7C15ull) ^ ((b | fold) * 0xC2B2AE3D27D4EB4Full) ^ n;
    return uint32_t(h >> 32) ^ uint32_t(h);
}

[[gnu::always_inline]] inline bool SameFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Names are mostly written as they were declared: equal bytes are seen a word at a time.
    size_t n = a.size();
    auto same = [&](auto word) {
        using T = decltype(word);
        auto x = LoadWordEnds<T>(a.data(), n), y = LoadWordEnds<T>(b.data(), n);
        return x.First == y.First && x.Last == y.Last;
    };
    if ((n >= 8 && n <= 16 && same(uint64_t())) || (n >= 4 && n < 8 && same(uint32_t())))
        return true;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The name of a property's own value, as against one of its sub-values.
const std::string kOwnValue;

const char* const kReservedNames[] = {kwDocument, kwClipboard, kwLibrary, kwObject, kwProperty, kwEnd,
                                     kwBinarySignature};

// Open-addressed hash of folded names: each used slot holds the name's hash in its high half and
// its index + 1 in the low half; 0 is a free slot. Four slots to a name keep the probes short.
template <class NameAt>
void BuildNameIndex(std::vector<uint64_t>& index, size_t count, NameAt nameAt)
{
    size_t size = 8;
    while (size < count * 4)
        size *= 2;
    index.assign(size, 0);
    for (size_t i = 0; i < count; ++i) {
        uint32_t h = FoldHash(nameAt(i));
        size_t slot = h & (size - 1);
        while (index[slot] != 0)
            slot = (slot + 1) & (size - 1);
        index[slot] = uint64_t(h) << 32 | uint64_t(i + 1);
    }
}

template <class NameAt>
int FindName(const std::vector<uint64_t>& index, std::string_view name, NameAt nameAt)
{
    size_t mask = index.size() - 1;
    uint32_t h = FoldHash(name);
    for (size_t slot = h & mask; index[slot] != 0; slot = (slot + 1) & mask) {
        uint64_t e = index[slot];
        if (uint32_t(e >> 32) == h) {
            size_t i = size_t(uint32_t(e)) - 1;
            if (SameFolded(nameAt(i), name))
                return int(i);
        }
    }
    return -1;
}

// Reserved words compare with case; most names are told apart by their first letter alone.
bool IsReservedName(std::string_view name)
{
    if (name.empty() || !std::strchr("dclopev", name[0]))
        return false;
    for (const char* r : kReservedNames)
        if (name == r)
            return true;
    return false;
}

}  // namespace

const TPropLayout* TPropLayout::Empty()
{
    static const TPropLayout* empty = new TPropLayout;
    return empty;
}

int TPropLayout::Find(std::string_view name) const
{
    auto at = [this](size_t i) { return Names[i]; };
    if (Index.empty())
        BuildNameIndex(Index, Names.size(), at);
    return FindName(Index, name, at);
}

int CompareText(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = Fold(static_cast<unsigned char>(a[i]));
        unsigned char y = Fold(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

TPropList::TPropList(TVelaControl* owner, TPropListSink* sink)
    : FOwner(owner), FSink(sink), FLayout(TPropLayout::Empty())
{
}

TPropList::~TPropList()
{
    Clear();
    if (FItems != FInline)
        BlockPool::Free(FItems, FCapacity * sizeof(TCustomProp*));
}

void TPropList::Settle() const
{
    // Lists built along a layout take their properties in the order of the adds; the layout
    // knows where each belongs.
    FUnsorted = false;
    TCustomProp* buffer[64];
    std::unique_ptr<TCustomProp*[]> heap;
    TCustomProp** added = buffer;
    if (FCount > 64) {
        heap.reset(new TCustomProp*[FCount]);
        added = heap.get();
    }
    std::memcpy(added, FItems, FCount * sizeof(TCustomProp*));
    const std::vector<uint32_t>& order = FLayout->Order;
    for (uint32_t i = 0; i < FCount; ++i)
        FItems[i] = added[order[i]];
}

size_t TPropList::CheckIndex(int index) const
{
    if (FUnsorted)
        Settle();
    if (index < 0 || uint32_t(index) >= FCount)
        throw std::out_of_range("TPropList: index " + std::to_string(index) + " out of range");
    return size_t(index);
}

size_t TPropList::LowerBound(std::string_view name) const
{
    if (FUnsorted)
        Settle();
    size_t lo = 0, hi = FCount;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (CompareText(FItems[mid]->Name(), name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

TCustomProp* TPropList::ByName(std::string_view name) const { return FindProp(name); }

// The names are looked for in the layout, which every list of the class shares, so that a lookup
// reads no property and a list still in the order of its adds needs no sorting. A document lists
// a control's stored properties in the order of their names: the one after the property found
// last is looked at first, every other name is found through the hash.
[[gnu::always_inline]] inline TCustomProp* TPropList::FindProp(std::string_view name) const
{
    if (FLayout && FNextGuess < FCount && SameFolded(FLayout->Names[FNextGuess], name))
        return SortedItem(FNextGuess++);
    return FindPropHashed(name);
}

TCustomProp* TPropList::FindPropHashed(std::string_view name) const
{
    if (!FLayout)
        return ByOwnIndex(name);
    const int i = FLayout->Find(name);
    if (i < 0)
        return nullptr;
    FNextGuess = uint32_t(i) + 1;
    return SortedItem(uint32_t(i));
}

TCustomProp* TPropList::ByOwnIndex(std::string_view name) const
{
    // Only a list that left the layouts gets here: it is always in order.
    auto at = [this](size_t k) { return FItems[k]->Name(); };
    if (!FOwnIndex) {
        FOwnIndex = std::make_unique<std::vector<uint64_t>>();
        BuildNameIndex(*FOwnIndex, FCount, at);
    }
    const int i = FindName(*FOwnIndex, name, at);
    if (i < 0)
        return nullptr;
    FNextGuess = uint32_t(i) + 1;
    return FItems[i];
}

int TPropList::IndexOf(const TCustomProp* prop) const
{
    if (!prop || prop->FPropList != this)
        return -1;
    // Names are unique in a list: the property stands where its name sorts.
    size_t i = LowerBound(prop->Name());
    for (; i < FCount && CompareText(FItems[i]->Name(), prop->Name()) == 0; ++i)
        if (FItems[i] == prop)
            return int(i);
    for (uint32_t k = 0; k < FCount; ++k)
        if (FItems[k] == prop)
            return int(k);
    return -1;
}

bool TPropList::IsNameAvailable(std::string_view name) const
{
    if (IsReservedName(name))
        return false;
    size_t i = LowerBound(name);
    return i >= FCount || CompareText(FItems[i]->Name(), name) != 0;
}

void TPropList::Grow(uint32_t cap)
{
    auto** items = static_cast<TCustomProp**>(BlockPool::Allocate(cap * sizeof(TCustomProp*)));
    if (FCount)
        std::memcpy(items, FItems, FCount * sizeof(TCustomProp*));
    if (FItems != FInline)
        BlockPool::Free(FItems, FCapacity * sizeof(TCustomProp*));
    FItems = items;
    FCapacity = cap;
}

void TPropList::Insert(size_t pos, TCustomProp* prop)
{
    if (FCount == FCapacity)
        Grow(FCapacity * 2);
    for (size_t i = FCount; i > pos; --i)
        FItems[i] = FItems[i - 1];
    FItems[pos] = prop;
    ++FCount;
}

const TPropLayout::TStep* TPropLayout::StepFor(std::string_view name) const
{
    // Literal names are shared: the step taken last mostly holds the very same bytes.
    if (LastTaken && LastTaken->Name.data() == name.data() && LastTaken->Name.size() == name.size())
        return LastTaken;
    for (const TStep& st : Steps)
        if (st.Name.size() == name.size() &&
            (st.Name.data() == name.data() || std::memcmp(st.Name.data(), name.data(), name.size()) == 0))
            return &st;
    return nullptr;
}

void TPropList::AddAlong(TCustomProp* prop, TPropName name)
{
    // A property belongs to one list from its construction on, so "already listed" is a field test.
    const TPropLayout::TStep* st =
        prop->FPropList != this && FLayout && name.IsLiteral() ? FLayout->StepFor(name.Text()) : nullptr;
    if (!st) {
        AddNew(prop, name);
        return;
    }
    // The way every control of a class goes: the place is known, and so is that the name is
    // free (the layout was reached by the same adds before). A list that has only ever grown
    // along layouts takes the property at its end and is put in order when it is next read.
    if (FUnsorted || FCount == 0) {
        Insert(FCount, prop);
        FUnsorted = true;
    } else {
        Insert(st->Pos, prop);
    }
    prop->FName = st->Name.data();
    prop->FNameLength = uint16_t(st->Name.size());
    prop->FPropList = this;
    FLayout->LastTaken = st;
    FLayout = st->Next;
}

void TPropList::AddNew(TCustomProp* prop, TPropName name)
{
    std::string_view text = name.Text();
    if (prop->FPropList == this)
        throw Exception("Property " + std::string(text) + " already exist");
    if (FUnsorted)
        Settle();
    if (text.size() > UINT16_MAX)
        throw Exception("Property name too long: " + std::string(text.substr(0, 64)) + "...");
    bool reserved = IsReservedName(text);
    size_t pos = reserved ? FCount : LowerBound(text);
    if (reserved || (pos < FCount && CompareText(FItems[pos]->Name(), text) == 0))
        throw Exception("Property " + std::string(text) + " already exist");
    std::string_view stored = text;
    if (!name.IsLiteral()) {
        if (!FOwnedNames)
            FOwnedNames = std::make_unique<std::deque<std::string>>();
        stored = FOwnedNames->emplace_back(text);
    }
    Insert(pos, prop);
    prop->FName = stored.data();
    prop->FNameLength = uint16_t(stored.size());
    prop->FPropList = this;
    FOwnIndex.reset();
    if (FLayout && name.IsLiteral()) {
        auto* next = new TPropLayout;
        next->Names = FLayout->Names;
        next->Names.insert(next->Names.begin() + long(pos), text);
        next->Order = FLayout->Order;
        next->Order.insert(next->Order.begin() + long(pos), uint32_t(FLayout->Names.size()));
        FLayout->Steps.push_back({text, next, uint32_t(pos)});
        FLayout->LastTaken = &FLayout->Steps.back();
        FLayout = next;
    } else {
        FLayout = nullptr;
    }
}

void TPropList::Delete(int index)
{
    size_t i = CheckIndex(index);
    TCustomProp* p = FItems[i];
    std::memmove(FItems + i, FItems + i + 1, (FCount - i - 1) * sizeof(TCustomProp*));
    --FCount;
    FLayout = FCount == 0 ? TPropLayout::Empty() : nullptr;
    FOwnIndex.reset();
    delete p;
}

void TPropList::Clear()
{
    if (FUnsorted)
        Settle();
    FOwnIndex.reset();
    while (FCount > 0) {
        TCustomProp* p = FItems[--FCount];
        FLayout = FCount == 0 ? TPropLayout::Empty() : nullptr;
        delete p;
    }
}

bool TPropList::AskReadOnly(TCustomProp* prop)
{
    bool result = false;
    OnPropReadOnly(this, prop, result);
    return result;
}

bool TPropList::IsStored(TCustomProp* prop, const std::string& propName)
{
    bool result = true;
    if (OnPropStored)
        OnPropStored(this, prop, propName, result);
    else if (FSink)
        FSink->QueryPropStored(this, prop, propName, result);
    return result;
}

void TPropList::QueryHistoryAction(TCustomProp* prop, THistoryActionClass& actionClass)
{
    if (OnPropHistoryAction)
        OnPropHistoryAction(this, prop, actionClass);
    else if (FSink && FSink->OverridesHistoryAction())
        FSink->QueryPropHistoryAction(this, prop, actionClass);
}

TCustomProp* TPropList::GetSubProp(TCustomProp* prop, const std::string& propName)
{
    // No property class reports a sub-property that is itself a property object.
    (void)prop;
    (void)propName;
    return nullptr;
}

void TPropList::BeginLoading()
{
    if (FMode == lmSaving)
        throw Exception("Can't switch to loading mode");
    FMode = lmLoading;
    ++FModeCount;
}

void TPropList::BeginSaving()
{
    if (FMode == lmLoading)
        throw Exception("Can't switch to saving mode");
    FMode = lmSaving;
    ++FModeCount;
}

void TPropList::EndLoadSave()
{
    if (FModeCount > 0 && --FModeCount == 0)
        FMode = lmNone;
}

// --- saving ------------------------------------------------------------------------------------

// Holds the list in a mode for a scope (when open is true).
class TPropList::TModeScope {
public:
    TModeScope(TPropList& list, TPropListMode mode, bool open = true) : FList(list), FOpen(open)
    {
        if (!FOpen)
            return;
        if (mode == lmSaving)
            list.BeginSaving();
        else
            list.BeginLoading();
    }
    ~TModeScope()
    {
        if (FOpen)
            FList.EndLoadSave();
    }
    TModeScope(const TModeScope&) = delete;
    TModeScope& operator=(const TModeScope&) = delete;

private:
    TPropList& FList;
    bool FOpen;
};

void TPropList::SaveProps(TVelaFiler& filer, bool saveAll)
{
    // In the order of the names, read through the layout while the list is still in the order
    // of its adds (saving does not put it in order).
    TModeScope saving(*this, lmSaving);
    TVelaFiler::TWriteScope batch(filer);
    for (uint32_t i = 0; i < FCount; ++i) {
        TCustomProp* prop = SortedItem(i);
        WriteProp(filer, prop, saveAll, prop->Name());
    }
}

bool TPropList::SaveProp(TVelaFiler& filer, TCustomProp* prop, bool saveAll, std::string_view name)
{
    TModeScope saving(*this, lmSaving);
    return WriteProp(filer, prop, saveAll, name);
}

bool TPropList::WriteProp(TVelaFiler& filer, TCustomProp* prop, bool saveAll, std::string_view name)
{
    bool stored = saveAll || (prop->HasOption(poNotStored) ? filer.SaveUnstoredProps : IsStored(prop, kOwnValue));
    if (!stored)
        return false;
    if (name.empty())
        name = prop->Name();
    if (prop->ValueKind == vkComplex)
        WriteComplex(filer, prop, saveAll, name);
    else
        WriteValue(filer, prop, kOwnValue, name);
    return true;
}

void TPropList::WriteComplex(TVelaFiler& filer, TCustomProp* prop, bool saveAll, std::string_view name)
{
    std::vector<std::string> names;
    prop->GetPublishedNames(names);
    bool started = false;
    for (const std::string& sub : names) {
        if (!saveAll && !IsStored(prop, sub))
            continue;
        if (!started)
            filer.BeginProperty(name);
        WriteValue(filer, prop, sub, sub);
        started = true;
    }
    if (started)
        filer.WriteEnd();
}

void TPropList::WriteValue(TVelaFiler& filer, TCustomProp* prop, const std::string& sub, std::string_view name)
{
    TPropValueKind kind = prop->GetPropKind(sub);
    if (kind == vkComplex) {
        if (TCustomProp* subProp = GetSubProp(prop, sub))
            WriteComplex(filer, subProp, false, sub);
        return;
    }
    TVariant value = prop->GetPropValue(sub);
    switch (kind) {
    case vkStrList:
        // A single string stands for a list of one.
        if (value.Type() != TVarType::varStrArray && !value.IsEmptyOrNull())
            value = TVariant(std::vector<std::string>{value.AsString()});
        filer.WriteValue(name, value, vfStrList);
        return;
    case vkData:
        filer.WriteValue(name, value, vfData);
        return;
    default:
        break;
    }
    if (value.IsEmptyOrNull())
        return;
    const TSubProp* s = sub.empty() ? nullptr : FindSubProp(prop->GetSubPropTable(), sub);
    filer.WriteValue(name, value, s && s->Type == sptSet ? vfSet : vfSimple);
}

// --- loading -----------------------------------------------------------------------------------

TCustomProp* TPropList::LoadProp(TVelaFiler& filer, const TVelaStatement& st, bool inLoad)
{
    TModeScope loading(*this, lmLoading, !inLoad);
    switch (st.Kind) {
    case skProperty:
        return LoadPropBlock(filer, st);
    case skValue:
        return LoadValue(filer, nullptr, st);
    case skObject:
        filer.SkipBlock();  // objects are not properties: the block goes with everything in it
        return nullptr;
    default:
        return nullptr;
    }
}

void TPropList::ReadStatements(TVelaFiler& filer, TObjectReader* objects)
{
    TVelaStatement st;
    while (filer.ReadStatement(st)) {
        switch (st.Kind) {
        case skEnd:
            return;
        case skValue:
            LoadValue(filer, nullptr, st);
            break;
        case skProperty:
            LoadPropBlock(filer, st);
            break;
        case skObject:
            if (objects)
                objects->ReadObject(filer, st);
            else
                filer.SkipBlock();
            break;
        default:
            break;
        }
    }
}

TCustomProp* TPropList::LoadPropBlock(TVelaFiler& filer, const TVelaStatement& st)
{
    TCustomProp* prop = ByName(st.Name);
    if (!prop) {
        filer.SkipBlock();
        return nullptr;
    }
    ReadBlock(filer, prop);
    return prop;
}

void TPropList::ReadBlock(TVelaFiler& filer, TCustomProp* prop)
{
    TVelaStatement st;
    while (filer.ReadStatement(st)) {
        switch (st.Kind) {
        case skEnd:
            return;
        case skObject:
        case skProperty:
            LoadSubBlock(filer, st, prop);
            break;
        case skValue:
            LoadValue(filer, prop, st);
            break;
        default:
            break;
        }
    }
}

void TPropList::LoadSubBlock(TVelaFiler& filer, const TVelaStatement& st, TCustomProp* owner)
{
    TCustomProp* sub = owner->ValueKind == vkComplex && st.Kind == skProperty ? GetSubProp(owner, std::string(st.Name))
                                                                               : nullptr;
    if (sub)
        ReadBlock(filer, sub);
    else
        filer.SkipBlock();
}

[[gnu::always_inline]] inline TCustomProp* TPropList::LoadValue(TVelaFiler& filer, TCustomProp* owner, const TVelaStatement& st)
{
    // The statement's texts lie in the filer's buffer: what is needed of them is taken before the
    // value is read (a list or data value reads further lines).
    if (owner)
        return LoadSubValue(filer, owner, st);
    TCustomProp* target = FindProp(st.Name);
    if (!target) {
        filer.ReadValue(st);  // an unknown property's value is passed by whole
        return nullptr;
    }
    // An own value converts an integer as its text: the filer may hand it over as an integer
    // (see TVelaCoder::ReadValue).
    TakeLoadedValue(target, kOwnValue, filer.ReadValue(st, true).Value);
    return target;
}

TCustomProp* TPropList::LoadSubValue(TVelaFiler& filer, TCustomProp* owner, const TVelaStatement& st)
{
    const std::string subName(st.Name);
    const TSubProp* sub = FindSubProp(owner->GetSubPropTable(), subName);
    // Sub-values of integer types convert an integer as its text, as own values do.
    const bool integers = sub && (sub->Type == sptInteger || sub->Type == sptColor);
    TVelaValue v = filer.ReadValue(st, integers);
    if (sub && sub->Type == sptFloat && v.Value.Type() == TVarType::varString && !filer.Binary())
        v.Value = TVariant(v.Value.AsDouble());
    TakeLoadedValue(owner, subName, std::move(v.Value));
    return owner;
}

[[gnu::always_inline]] inline void TPropList::TakeLoadedValue(TCustomProp* target, const std::string& subName, TVariant&& value)
{
    TFlagScope loading(LoadingValue);
    if (!IsResolving() && target->HasOption(poDeferred) && RefList) {
        RefList->Add(target, subName, std::move(value));
    } else {
        target->SetPropValue(subName, value);
    }
}

void TPropList::LoadPropDeferred(TVelaFiler& filer, const TVelaStatement& st, TPropRefList* refList)
{
    TDeferredLoading loading(*this, refList);
    LoadProp(filer, st, true);
}

bool TPropList::AddTranslation(TVelaControl* source, TVelaControl* target)
{
    return RefList ? RefList->AddTranslation(source, target) : false;
}

void TPropList::BeginResolve(TPropRefList* refList)
{
    ++FResolveCount;
    RefList = refList;
}

void TPropList::EndResolve()
{
    if (FResolveCount > 0 && --FResolveCount == 0)
        RefList = nullptr;
}
