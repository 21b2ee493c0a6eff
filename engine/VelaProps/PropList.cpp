#include "VelaProps/PropList.h"

#include "VelaProps/PropRefList.h"
#include "VelaUtils/Filer.h"
#include "VelaUtils/TextFormat.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <cstring>

namespace {

inline unsigned char Fold(unsigned char c) { return unsigned(c - 'A') < 26u ? c + 32 : c; }

uint32_t FoldHash(const std::string& name)
{
    uint32_t h = 2166136261u;
    for (char c : name)
        h = (h ^ Fold(static_cast<unsigned char>(c))) * 16777619u;
    return h;
}

bool SameFolded(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Runs EndLoadSave when it goes out of scope, on every path.
struct TLoadSaveGuard {
    TPropList& List;
    ~TLoadSaveGuard() { List.EndLoadSave(); }
};

const char* const kReservedNames[] = {"document", "clipboard", "library", "object", "property", "end", "velabinary"};

std::string SecondWord(const std::string& line)
{
    size_t a = line.find(' ');
    if (a == std::string::npos)
        return {};
    while (a < line.size() && line[a] == ' ')
        ++a;
    size_t b = line.find(' ', a);
    return line.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

}  // namespace

int CompareText(const std::string& a, const std::string& b)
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

TPropList::TPropList(TVelaControl* owner) : FOwner(owner) { FItems.reserve(16); }

TPropList::~TPropList() { Clear(); }

size_t TPropList::LowerBound(const std::string& name) const
{
    size_t lo = 0, hi = FItems.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (CompareText(FItems[mid].Name, name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void TPropList::RebuildIndex() const
{
    FIndexDirty = false;
    size_t size = 8;
    while (size < FItems.size() * 2)
        size *= 2;
    FIndex.assign(size, -1);
    for (size_t i = 0; i < FItems.size(); ++i) {
        size_t slot = FoldHash(FItems[i].Name) & (size - 1);
        while (FIndex[slot] >= 0)
            slot = (slot + 1) & (size - 1);
        FIndex[slot] = int32_t(i);
    }
}

TCustomProp* TPropList::ByName(const std::string& name) const
{
    if (FIndexDirty)
        RebuildIndex();
    size_t mask = FIndex.size() - 1;
    for (size_t slot = FoldHash(name) & mask; FIndex[slot] >= 0; slot = (slot + 1) & mask) {
        const TItem& it = FItems[size_t(FIndex[slot])];
        if (SameFolded(it.Name, name))
            return it.Prop;
    }
    return nullptr;
}

int TPropList::IndexOf(const TCustomProp* prop) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Prop == prop)
            return int(i);
    return -1;
}

// Reserved words compare with case; most names are told apart by their first letter alone.
static bool IsReservedName(const std::string& name)
{
    if (name.empty() || !std::strchr("dclopev", name[0]))
        return false;
    for (const char* r : kReservedNames)
        if (name == r)
            return true;
    return false;
}

bool TPropList::IsNameAvailable(const std::string& name) const
{
    if (IsReservedName(name))
        return false;
    size_t i = LowerBound(name);
    return i >= FItems.size() || CompareText(FItems[i].Name, name) != 0;
}

void TPropList::Add(TCustomProp* prop, const std::string& name)
{
    size_t pos = IsReservedName(name) ? FItems.size() : LowerBound(name);
    // A property belongs to one list from its construction on, so "already listed" is a field test.
    bool taken = IsReservedName(name) || (pos < FItems.size() && CompareText(FItems[pos].Name, name) == 0) ||
                 prop->FPropList == this;
    if (taken)
        throw Exception("Property " + name + " already exist");
    FItems.insert(FItems.begin() + long(pos), TItem{name, prop});
    FIndexDirty = true;
    prop->FPropList = this;
}

void TPropList::Delete(int index)
{
    TCustomProp* p = FItems.at(size_t(index)).Prop;
    FItems.erase(FItems.begin() + index);
    FIndexDirty = true;
    delete p;
}

void TPropList::Clear()
{
    while (!FItems.empty())
        Delete(int(FItems.size()) - 1);
}

bool TPropList::IsReadOnly(TCustomProp* prop)
{
    if (LoadingValue && (HistoryState == hsUndo || HistoryState == hsRedo) && History)
        return false;  // a history action may always restore a value
    bool result = prop->HasOption(poReadOnly);
    if (!result && OnPropReadOnly)
        OnPropReadOnly(this, prop, result);
    return result;
}

bool TPropList::IsStored(TCustomProp* prop, const std::string& propName)
{
    bool result = true;
    if (OnPropStored)
        OnPropStored(this, prop, propName, result);
    return result;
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

void TPropList::SaveProps(TVelaFiler& filer, const std::string& indent, bool saveAll)
{
    BeginSaving();
    TLoadSaveGuard guard{*this};
    for (size_t i = 0; i < FItems.size(); ++i)
        SaveProp(filer, FItems[i].Prop, saveAll, FItems[i].Name, indent);
}

bool TPropList::SaveProp(TVelaFiler& filer, TCustomProp* prop, bool saveAll, std::string name, const std::string& indent)
{
    BeginSaving();
    TLoadSaveGuard guard{*this};
    bool stored = saveAll || (!prop->HasOption(poNotStored) && IsStored(prop, ""));
    if (!stored)
        return false;
    if (name.empty())
        name = prop->GetName();
    if (prop->ValueKind == vkComplex)
        WriteComplex(filer, prop, saveAll, name, indent);
    else
        WriteValue(filer, prop, "", name, indent);
    return true;
}

void TPropList::WriteComplex(TVelaFiler& filer, TCustomProp* prop, bool saveAll, const std::string& name,
                             const std::string& indent)
{
    std::vector<std::string> names;
    prop->GetPublishedNames(names);
    bool started = false;
    for (const std::string& sub : names) {
        if (!saveAll && !IsStored(prop, sub))
            continue;
        if (!started)
            filer.WriteLine(indent + kwProperty + " " + name);
        WriteValue(filer, prop, sub, sub, indent + "  ");
        started = true;
    }
    if (started)
        filer.WriteLine(indent + kwEnd);
}

void TPropList::WriteValue(TVelaFiler& filer, TCustomProp* prop, const std::string& sub, const std::string& name,
                           const std::string& indent)
{
    TPropValueKind kind = prop->GetPropKind(sub);
    if (kind == vkComplex) {
        if (TCustomProp* subProp = GetSubProp(prop, sub))
            WriteComplex(filer, subProp, false, sub, indent);
        return;
    }
    TVariant value = prop->GetPropValue(sub);
    switch (kind) {
    case vkStrList:
        if (value.Type() == TVarType::varStrArray)
            filer.WriteStrList(indent, name, value.AsStrArray());
        else if (value.IsEmptyOrNull())
            filer.WriteStrList(indent, name, {});
        else
            filer.WriteStrList(indent, name, {value.AsString()});
        return;
    case vkData:
        if (value.Type() == TVarType::varByteArray)
            filer.WriteData(indent, name, value.AsByteArray().data(), value.AsByteArray().size());
        else
            filer.WriteData(indent, name, nullptr, 0);
        return;
    default:
        break;
    }
    if (value.IsEmptyOrNull())
        return;
    std::string text = value.AsString();
    const TSubProp* s = sub.empty() ? nullptr : FindSubProp(prop->GetSubPropTable(), sub);
    if (s && s->Type == sptSet)
        text = "[" + text + "]";
    else if (value.Type() == TVarType::varString)
        text = QuoteIfNeeded(text);
    filer.WriteValueLine(indent, name, text);
}

TCustomProp* TPropList::LoadProp(TVelaFiler& filer, const std::string& line, bool inLoad)
{
    if (!inLoad)
        BeginLoading();
    struct Guard {
        TPropList& L;
        bool Active;
        ~Guard() { if (Active) L.EndLoadSave(); }
    } guard{*this, !inLoad};

    if (MatchesKeyword(line, kwProperty) && !line.empty()) {
        TCustomProp* prop = ByName(SecondWord(line));
        if (!prop) {
            filer.SkipBlock();
            return nullptr;
        }
        ReadBlock(filer, prop);
        return prop;
    }
    return LoadValue(filer, nullptr, line);
}

void TPropList::ReadBlock(TVelaFiler& filer, TCustomProp* prop)
{
    std::string line;
    while (filer.ReadLine(line)) {
        if (MatchesKeyword(line, kwEnd))
            break;
        if (MatchesKeyword(line, kwProperty) || MatchesKeyword(line, kwObject))
            LoadSubBlock(filer, line, prop);
        else
            LoadValue(filer, prop, line);
    }
}

void TPropList::LoadSubBlock(TVelaFiler& filer, const std::string& line, TCustomProp* owner)
{
    TCustomProp* sub = owner->ValueKind == vkComplex ? GetSubProp(owner, SecondWord(line)) : nullptr;
    if (sub)
        ReadBlock(filer, sub);
    else
        filer.SkipBlock();
}

TCustomProp* TPropList::LoadValue(TVelaFiler& filer, TCustomProp* owner, const std::string& line)
{
    std::string name, valueText;
    SplitValueLine(line, name, valueText);
    TCustomProp* target;
    std::string subName;
    if (owner) {
        target = owner;
        subName = name;
    } else {
        target = ByName(name);
    }
    if (!target) {
        // Unknown property: its value is still consumed, so a multi-line value does not leak
        // its lines into the enclosing block.
        filer.DecodeValue(valueText);
        return nullptr;
    }
    TVariant value = filer.DecodeValue(valueText);
    if (owner && value.Type() == TVarType::varString) {
        const TSubProp* s = FindSubProp(target->GetSubPropTable(), subName);
        if (s && s->Type == sptFloat)
            value = TVariant(value.AsDouble());
    }
    LoadingValue = true;
    struct Reset {
        bool& Flag;
        ~Reset() { Flag = false; }
    } reset{LoadingValue};
    if (!IsResolving() && target->HasOption(poDeferred) && RefList)
        RefList->Add(target, subName, std::move(value));
    else
        target->SetPropValue(subName, value);
    return target;
}

void TPropList::LoadPropDeferred(TVelaFiler& filer, const std::string& line, TPropRefList* refList)
{
    TPropRefList* saved = RefList;
    RefList = refList;
    struct Restore {
        TPropRefList*& Ref;
        TPropRefList* Saved;
        ~Restore() { Ref = Saved; }
    } restore{RefList, saved};
    LoadProp(filer, line, false);
}

bool TPropList::AddTranslation(TVelaControl* source, TVelaControl* target)
{
    return RefList ? RefList->AddTranslation(source, target) : false;
}

bool TPropList::AddIDTranslation(uint32_t readID, uint32_t givenID)
{
    return RefList ? RefList->AddIDTranslation(readID, givenID) : false;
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
