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
#include <unordered_map>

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

// --- the table of names ------------------------------------------------------------------------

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

int TPropTable::Find(std::string_view name, uint32_t* next) const
{
    if (next && *next < FSorted.size() && SameFolded(FNames[FSorted[*next]], name))
        return int(FSorted[(*next)++]);
    if (FIndex.empty())
        return -1;
    const int i = FindName(FIndex, name, [this](size_t k) { return FNames[k]; });
    if (next && i >= 0)
        *next = FPlaces[size_t(i)] + 1;
    return i;
}

size_t TPropTable::LowerBound(std::string_view name) const
{
    size_t lo = 0, hi = FSorted.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (CompareText(FNames[FSorted[mid]], name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void TPropTable::BuildIndex()
{
    BuildNameIndex(FIndex, FNames.size(), [this](size_t i) { return FNames[i]; });
    BuildPlaces();
}

void TPropTable::BuildPlaces()
{
    FPlaces.resize(FSorted.size());
    for (size_t k = 0; k < FSorted.size(); ++k)
        FPlaces[FSorted[k]] = uint32_t(k);
}

void TPropTable::Append(std::string_view name)
{
    const uint32_t i = uint32_t(FNames.size());
    const size_t place = LowerBound(name);
    FNames.push_back(name);
    FSorted.insert(FSorted.begin() + long(place), i);
    // Four slots to a name; past two the index is made anew, twice the size.
    if (FIndex.size() < FNames.size() * 2) {
        BuildIndex();
        return;
    }
    BuildPlaces();
    const size_t mask = FIndex.size() - 1;
    const uint32_t h = FoldHash(name);
    size_t slot = h & mask;
    while (FIndex[slot] != 0)
        slot = (slot + 1) & mask;
    FIndex[slot] = uint64_t(h) << 32 | uint64_t(i + 1);
}

void TPropTable::Remove(int index)
{
    FNames.erase(FNames.begin() + index);
    FSorted.erase(std::find(FSorted.begin(), FSorted.end(), uint32_t(index)));
    for (uint32_t& k : FSorted)
        if (k > uint32_t(index))
            --k;
    BuildIndex();
}

void TPropTable::Share(const TPropList& made, const std::vector<uint32_t>& sizes)
{
    const TPropTable& t = made.FOwn->Table;
    FNames = t.FNames;
    FSorted = t.FSorted;
    FIndex = t.FIndex;
    FPlaces = t.FPlaces;
    FSizes = sizes;
    FOffsets.clear();
    uint32_t at = sizeof(TPropList*);  // the block starts with its list
    for (uint32_t size : sizes) {
        FOffsets.push_back(at);
        at += (size + 7) & ~7u;
    }
    FBlockSize = at;
    FState = tsShared;
}

namespace {

const TPropTable& NoProps()
{
    static const TPropTable* table = new TPropTable;
    return *table;
}

}  // namespace

// --- the list ----------------------------------------------------------------------------------

TPropList* TPropList::FMade = nullptr;

namespace {

// The events of the lists that have any (see TPropList::Events), by list. The engine runs on one
// thread, as every document object does.
std::unordered_map<const TPropList*, TPropListEvents>& ListEvents()
{
    // Never destroyed: lists may still go while static objects are destroyed.
    static auto* events = new std::unordered_map<const TPropList*, TPropListEvents>;
    return *events;
}

}  // namespace

TPropList::TPropList(TPropListSink* sink) : FSink(sink), FTable(&NoProps()) {}

TPropList::~TPropList()
{
    Clear();
    if (FHasEvents)
        ListEvents().erase(this);
}

TPropListEvents& TPropList::Events()
{
    FHasEvents = true;
    return ListEvents()[this];
}

const TPropListEvents* TPropList::EventsAside() const { return &ListEvents().find(this)->second; }

TPropList::TClassScope::TClassScope(TPropList& list, TPropTable& table)
    : FList(list), FTable(table), FSaved(FMade), FMaking(false)
{
    FMade = &list;
    if (list.FCount != 0 || list.FOwn)
        return;
    if (table.FState == TPropTable::tsShared) {
        list.FTable = &table;
        list.FBlock = static_cast<char*>(BlockPool::Allocate(table.FBlockSize));
        *reinterpret_cast<TPropList**>(list.FBlock) = &list;
    } else if (table.FState == TPropTable::tsNew) {
        table.FState = TPropTable::tsMaking;
        FMaking = true;
        list.MakeOwn();
        list.FOwn->Making = true;
    }
}

TPropList::TClassScope::~TClassScope()
{
    FMade = FSaved;
    if (!FMaking)
        return;
    // The class's first control made its properties: every later one takes them in the same
    // places, unless one of them could not be placed (a name that is not a literal, a property
    // made elsewhere, a deletion, or an error on the way).
    TOwn* own = FList.FOwn.get();
    uint32_t blockSize = sizeof(TPropList*);
    if (own)
        for (uint32_t size : own->Sizes)
            blockSize += (size + 7) & ~7u;
    const bool sharable = std::uncaught_exceptions() == 0 && own && own->AllLiteral && blockSize <= UINT16_MAX &&
                          own->Sizes.size() == FList.FCount && FList.FCount > 0 &&
                          std::find(own->Sizes.begin(), own->Sizes.end(), 0u) == own->Sizes.end();
    if (sharable)
        FTable.Share(FList, own->Sizes);
    else
        FTable.FState = std::uncaught_exceptions() == 0 ? TPropTable::tsOwn : TPropTable::tsNew;
    if (own) {
        own->Making = false;
        own->Sizes = {};
    }
}

int TPropList::CheckIndex(int index) const
{
    if (index < 0 || uint32_t(index) >= FCount)
        throw std::out_of_range("TPropList: index " + std::to_string(index) + " out of range");
    return index;
}

int TPropList::IndexOf(const TCustomProp* prop) const
{
    if (!prop || prop->PropList() != this)
        return -1;
    // Names are unique in a list: the property stands where its name sorts.
    return int(Table().FPlaces[prop->FIndex]);
}

bool TPropList::IsNameAvailable(std::string_view name) const { return !IsReservedName(name) && Table().Find(name) < 0; }

void TPropList::MakeOwn()
{
    if (FOwn)
        return;
    auto own = std::make_unique<TOwn>();
    if (FCount > 0) {
        own->Table.FNames = FTable->FNames;
        own->Table.FNames.resize(FCount);
        for (uint32_t i = 0; i < FCount; ++i)
            own->Items.push_back(Item(int(i)));
        own->Table.FSorted.reserve(FCount);
        for (uint32_t k : FTable->FSorted)
            if (k < FCount)
                own->Table.FSorted.push_back(k);
        own->Table.BuildIndex();
    }
    FOwn = std::move(own);
}

void TPropList::AddOwn(TCustomProp* prop, TPropName name)
{
    std::string_view text = name.Text();
    if (prop->PropList() == this)
        throw Exception("Property " + std::string(text) + " already exist");
    if (text.size() > UINT16_MAX)
        throw Exception("Property name too long: " + std::string(text.substr(0, 64)) + "...");
    if (FCount >= UINT16_MAX)
        throw Exception("Too many properties");
    if (IsReservedName(text) || Table().Find(text) >= 0)
        throw Exception("Property " + std::string(text) + " already exist");
    // A property whose place in the block was taken before the list left its class's way.
    const bool inBlock = FBlock && reinterpret_cast<char*>(prop) >= FBlock &&
                         reinterpret_cast<char*>(prop) < FBlock + FTable->FBlockSize;
    MakeOwn();
    std::string_view stored = text;
    if (!name.IsLiteral()) {
        stored = FOwn->Table.FOwnedNames.emplace_back(text);
        FOwn->AllLiteral = false;
    }
    FOwn->Items.push_back(prop);
    FOwn->Table.Append(stored);
    if (FOwn->Making)
        FOwn->Sizes.push_back(TCustomProp::AllocatedSize(prop));
    prop->FIndex = uint16_t(FCount++);
    prop->FInBlock = inBlock;
    if (inBlock)
        prop->FHome = uint16_t(reinterpret_cast<char*>(prop) - FBlock);
    else if (prop->FHome == TCustomProp::kHeader)
        *reinterpret_cast<TPropList**>(reinterpret_cast<char*>(prop) - TCustomProp::kHeader) = this;
    else
        prop->SetListAside(this);
}

void TPropList::Destroy(TCustomProp* prop)
{
    if (prop->FInBlock)
        prop->~TCustomProp();
    else
        delete prop;
}

void TPropList::Delete(int index)
{
    const int i = Table().Sorted(CheckIndex(index));
    MakeOwn();
    TCustomProp* p = FOwn->Items[size_t(i)];
    FOwn->Items.erase(FOwn->Items.begin() + i);
    FOwn->Table.Remove(i);
    FOwn->AllLiteral = false;
    --FCount;
    for (size_t k = size_t(i); k < FOwn->Items.size(); ++k)
        FOwn->Items[k]->FIndex = uint16_t(k);
    Destroy(p);
}

void TPropList::Clear()
{
    // The last added first; the names stay until all are gone.
    while (FCount > 0) {
        TCustomProp* p = Item(int(FCount - 1));
        --FCount;
        if (FOwn)
            FOwn->Items.pop_back();
        Destroy(p);
    }
    if (FBlock)
        BlockPool::Free(FBlock, FTable->FBlockSize);
    FBlock = nullptr;
    FTable = &NoProps();
    FOwn.reset();
}

bool TPropList::AskReadOnly(TCustomProp* prop)
{
    bool result = false;
    if (const TPropListEvents* e = FindEvents(); e && e->OnPropReadOnly)
        e->OnPropReadOnly(this, prop, result);
    else if (FSink)
        FSink->QueryPropReadOnly(this, prop, result);
    return result;
}

bool TPropList::IsStored(TCustomProp* prop, const std::string& propName)
{
    bool result = true;
    if (const TPropListEvents* e = FindEvents(); e && e->OnPropStored)
        e->OnPropStored(this, prop, propName, result);
    else if (FSink)
        FSink->QueryPropStored(this, prop, propName, result);
    return result;
}

void TPropList::QueryHistoryAction(TCustomProp* prop, THistoryActionClass& actionClass)
{
    if (const TPropListEvents* e = FindEvents(); e && e->OnPropHistoryAction)
        e->OnPropHistoryAction(this, prop, actionClass);
    else if (FSink && FSink->OverridesHistoryAction())
        FSink->QueryPropHistoryAction(this, prop, actionClass);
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
    // In the order of the names.
    TModeScope saving(*this, lmSaving);
    TVelaFiler::TWriteScope batch(filer);
    const TPropTable& t = Table();
    for (uint32_t i = 0; i < FCount; ++i) {
        const int k = t.Sorted(int(i));
        WriteProp(filer, Item(k), saveAll, t.Name(k));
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
    if (kind == vkComplex)
        return;  // sub-values are plain values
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
        return LoadPropBlock(filer, st, nullptr);
    case skValue:
        return LoadValue(filer, st, nullptr);
    case skObject:
        filer.SkipBlock();  // objects are not properties: the block goes with everything in it
        return nullptr;
    default:
        return nullptr;
    }
}

void TPropList::ReadStatements(TVelaFiler& filer, TObjectReader* objects)
{
    // A block lists its properties in the order of their names: each is looked for first where
    // the one before it was found.
    uint32_t next = 0;
    TVelaStatement st;
    while (filer.ReadStatement(st)) {
        switch (st.Kind) {
        case skEnd:
            return;
        case skValue:
            LoadValue(filer, st, &next);
            break;
        case skProperty:
            LoadPropBlock(filer, st, &next);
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

TCustomProp* TPropList::LoadPropBlock(TVelaFiler& filer, const TVelaStatement& st, uint32_t* next)
{
    TCustomProp* prop = Find(st.Name, next);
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
            filer.SkipBlock();  // sub-values are plain values: a block among them is passed by whole
            break;
        case skValue:
            LoadSubValue(filer, prop, st);
            break;
        default:
            break;
        }
    }
}

[[gnu::always_inline]] inline TCustomProp* TPropList::LoadValue(TVelaFiler& filer, const TVelaStatement& st, uint32_t* next)
{
    // The statement's texts lie in the filer's buffer: what is needed of them is taken before the
    // value is read (a list or data value reads further lines).
    TCustomProp* target = Find(st.Name, next);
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
        if (!(FQuietLoading && subName.empty() && FSink && FSink->TakeDeferredValue(this, target, value)))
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
