/*
 * Gives properties their storage, their change announcements and their access to sub-values by
 * name. Memory comes from a place in a list's block or from a separate allocation with a small
 * header, and the constructor tells the two apart by the address operator new noted last. Things
 * few properties need, such as links, events and some list pointers, live in side tables keyed by
 * the property's address, with flags in the object saying whether to look there. Named values are
 * read and written through the class's sub-property table, whose accessors do the actual work.
 */
#include "VelaProps/Prop.h"

#include "VelaHistory/HistoryLink.h"
#include "VelaProps/PropList.h"
#include "VelaUtils/NotifyLink.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <unordered_map>
#include <utility>


namespace {

// The property allocated last, for the list that notes the sizes of a class's properties.
const void* g_lastNew = nullptr;
std::size_t g_lastNewSize = 0;

}  // namespace

void* TCustomProp::operator new(std::size_t size)
{
    // A list that is building its class's properties may have a place ready in its block. Such a
    // property has no header and is not noted in g_lastNew.
    if (void* p = TPropList::TakePlace(size))
        return p;
    // The header sits in front of the object: a 40-byte property takes 48 bytes and starts at
    // offset 8. Its list pointer is null until a list is written there.
    char* block = static_cast<char*>(BlockPool::Allocate(size + kHeader));
    *reinterpret_cast<TPropList**>(block) = nullptr;
    g_lastNew = block + kHeader;
    g_lastNewSize = size;
    return block + kHeader;
}

// The destructor is virtual, so size is that of the real class and the sum matches what operator
// new asked for.
void TCustomProp::operator delete(void* p, std::size_t size) noexcept
{
    // A property whose construction failed in its place in a block goes with the block.
    if (!TPropList::InMadeBlock(p))
        BlockPool::Free(static_cast<char*>(p) - kHeader, size + kHeader);
}

uint32_t TCustomProp::AllocatedSize(const TCustomProp* prop)
{
    return prop == g_lastNew ? uint32_t(g_lastNewSize) : 0;
}

TCustomProp::TCustomProp(TPropList* list, TPropName name)
{
    // A match means this object came from the separate allocation above, so the header lies
    // kHeader bytes in front of it. It is set before Add, so the list already finds it there.
    if (this == g_lastNew)
        FHome = kHeader;
    if (list)
        list->Add(this, name);
    // Forgotten once construction is done, so a later object at a reused address is not taken for
    // one with a header.
    g_lastNew = nullptr;
}

const TSubProp* FindSubProp(const TSubPropTable* table, const std::string& name)
{
    if (!table)
        return nullptr;
    // Names match without regard to case and the first match wins. The result points into the
    // table, so it lives as long as the table does.
    for (const TSubProp& s : *table)
        if (SameText(s.Name, name))
            return &s;
    return nullptr;
}

namespace {

int FindMember(const TSubProp& s, const std::string& name)
{
    for (size_t i = 0; i < s.Members.size(); ++i)
        if (SameText(s.Members[i], name))
            return int(i);
    return -1;
}

[[noreturn]] void UnknownMember(const TSubProp& s, const std::string& name)
{
    // The name is cut to 64 characters to keep the message short when a document holds a long,
    // wrong text.
    throw EConvertError("'" + name.substr(0, 64) + "' is not a valid value for " + s.Name);
}

std::string SetToText(const TSubProp& s, int64_t bits)
{
    std::string out;
    // Bit i stands for member i, so with members a, b and c the value 5 gives "a,c". Bits beyond
    // the members leave no trace in the text, and the limit of 64 keeps the shift within the type.
    for (size_t i = 0; i < s.Members.size() && i < 64; ++i)
        if (bits & (int64_t(1) << i)) {
            if (!out.empty())
                out += ',';
            out += s.Members[i];
        }
    return out;
}

int64_t TextToSet(const TSubProp& s, std::string text)
{
    auto trim = [](std::string t) {
        size_t b = t.find_first_not_of(' ');
        if (b == std::string::npos)
            return std::string();
        return t.substr(b, t.find_last_not_of(' ') - b + 1);
    };
    text = trim(text);
    // The brackets are optional: "[a, c]" and "a,c" both give 1 + 4 = 5, and "[]" gives 0. Empty
    // items are skipped, while an unknown one raises before the caller stores anything.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = trim(text.substr(1, text.size() - 2));
    int64_t bits = 0;
    size_t start = 0;
    // The start may equal the length: after the comma in "a," it is 2, where substr still yields
    // an empty item and the loop then ends.
    while (start <= text.size() && !text.empty()) {
        size_t comma = text.find(',', start);
        std::string item = trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!item.empty()) {
            int m = FindMember(s, item);
            if (m < 0 || m >= 64)
                UnknownMember(s, item);
            bits |= int64_t(1) << m;
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return bits;
}

}  // namespace

// --- property ------------------------------------------------------------------------------

namespace {

// The notify links of the properties that have one, by property. Most properties never get a
// link: they carry a flag instead of a pointer, a word less in every control. The engine runs on
// one thread, as every document object does.
using TLinkTable = std::unordered_map<const TCustomProp*, std::unique_ptr<TNotifyLink>>;

TLinkTable& LinkTable()
{
    // Never destroyed: properties may still go while static objects are destroyed.
    static TLinkTable* table = new TLinkTable;
    return *table;
}

// The lists of the properties made neither by the list's block nor by operator new (on the stack,
// as members): few, kept aside.
std::unordered_map<const TCustomProp*, TPropList*>& ListsAside()
{
    // Left undestroyed like the link table, since a property destroyed late still erases itself
    // from here.
    static auto* lists = new std::unordered_map<const TCustomProp*, TPropList*>;
    return *lists;
}

// The events kept aside (see TCustomProp::SetAsideEvent), by property.
std::unordered_map<const TCustomProp*, std::unique_ptr<TPropAsideEvent>>& EventsAside()
{
    static auto* events = new std::unordered_map<const TCustomProp*, std::unique_ptr<TPropAsideEvent>>;
    return *events;
}

}  // namespace

void TCustomProp::KeepAsideEvent(std::unique_ptr<TPropAsideEvent> event)
{
    auto& events = EventsAside();
    std::unique_ptr<TPropAsideEvent> old;  // freed once out of the table
    if (event) {
        // The subscript makes an empty slot for a first event, so old is then null. For a
        // replacement it takes the earlier event out, to be freed when the method returns.
        old = std::exchange(events[this], std::move(event));
        FHasEvent = true;
    } else if (FHasEvent) {
        auto it = events.find(this);
        old = std::move(it->second);
        events.erase(it);
        FHasEvent = false;
    }
}

// To be called only while FHasEvent is set, since the lookup result is used without a check.
const TPropAsideEvent* TCustomProp::FindAsideEvent() const { return EventsAside().find(this)->second.get(); }

void TCustomProp::SetListAside(TPropList* list)
{
    ListsAside()[this] = list;
    // The flag makes the destructor erase the entry. A leftover one would be found by another
    // property built at the same address.
    FAside = true;
}

TPropList* TCustomProp::ListAside() const
{
    auto& lists = ListsAside();
    auto it = lists.find(this);
    return it == lists.end() ? nullptr : it->second;
}

// The derived class's part is already gone here, so a partner that calls a virtual method on this
// property reaches TCustomProp's own version.
TCustomProp::~TCustomProp()
{
    if (FAside)
        ListsAside().erase(this);
    if (FHasEvent)
        KeepAsideEvent(nullptr);
    if (!FHasLink)
        return;
    // The link tells its partners before the property goes (it is still found then), and is
    // freed once it is out of the table (freeing it may reach other properties' links).
    if (TNotifyLink* link = FindNotifyLink())
        link->BeginDestroy();
    TLinkTable& t = LinkTable();
    std::unique_ptr<TNotifyLink> link;
    auto it = t.find(this);
    if (it != t.end()) {
        link = std::move(it->second);
        t.erase(it);
    }
    // Cleared before the local pointer frees the link at the end of the scope, so NotifyLink
    // answers nullptr from here on.
    FHasLink = false;
}

std::string TCustomProp::GetDisplayValue() { return std::string("(") + ClassName() + ")"; }

// The base SetPropValue ignores an empty name, so the text has an effect only in classes whose
// override accepts one.
void TCustomProp::SetDisplayValue(const std::string& text) { SetPropValue("", TVariant(text)); }

// Must run before the store: the history entry is made while the property still holds its old
// value. The list is told next, then the link.
void TCustomProp::DoBeforeChanged()
{
    if (TPropList* list = PropList()) {
        THistoryLink* history = NoHistory ? nullptr : list->History();
        if (history && history->IsRecording()) {
            THistoryActionClass actionClass = &kPropHistoryAction;
            // The list may replace the action or set it to null, which leaves this change out of
            // the history.
            list->QueryHistoryAction(this, actionClass);
            if (actionClass)
                history->RecordPropChange(this, actionClass);
        }
        list->PropChanging(this);
    }
    if (FHasLink)
        FindNotifyLink()->NotifyProp(this, true);
}

void TCustomProp::DoChanged()
{
    if (TPropList* list = PropList())
        list->PropChanged(this);
    if (FHasLink)
        FindNotifyLink()->NotifyProp(this, false);
}

void TCustomProp::SetPropValue(const std::string& propName, const TVariant& value)
{
    if (propName.empty())
        return;
    // A name the class does not publish is ignored without an error, unlike a bad value for a
    // known one.
    const TSubProp* s = FindSubProp(GetSubPropTable(), propName);
    if (!s)
        return;
    switch (s->Type) {
    case sptInteger:
    case sptColor:
        // Numbers outside the range are moved to its nearest end: with limits 0 and 100, 250 is
        // stored as 100. Booleans and enums raise instead.
        s->SetOrd(*this, std::clamp(value.AsInt64(), s->MinValue, s->MaxValue));
        break;
    case sptBoolean:
    case sptEnum: {
        if (value.Type() == TVarType::varString) {
            int m = s->Type == sptBoolean ? (SameText(value.AsString(), "True") ? 1
                                             : SameText(value.AsString(), "False") ? 0 : -1)
                                          : FindMember(*s, value.AsString());
            if (m < 0)
                UnknownMember(*s, value.AsString());
            s->SetOrd(*this, m);
        } else if (value.Type() == TVarType::varBoolean) {
            s->SetOrd(*this, value.AsBoolean() ? 1 : 0);
        } else {
            int64_t v = value.AsInt64();
            // The highest valid index: 2 for an enum of three members, so 3 raises, as does any
            // negative value.
            int64_t hi = s->Type == sptBoolean ? 1 : int64_t(s->Members.size()) - 1;
            if (v < 0 || v > hi)
                throw EConvertError("Value " + std::to_string(v) + " is out of range for " + s->Name);
            s->SetOrd(*this, v);
        }
        break;
    }
    case sptSet:
        // Text and an empty variant go through TextToSet. Anything else is taken as the bits
        // themselves.
        if (value.Type() == TVarType::varString || value.IsEmpty())
            s->SetOrd(*this, TextToSet(*s, value.AsString()));
        else
            s->SetOrd(*this, value.AsInt64());
        break;
    case sptString:
        s->SetStr(*this, value.AsString());
        break;
    case sptFloat:
        s->SetFloat(*this, value.AsDouble());
        break;
    case sptObject:
        break;  // the class handles its objects itself
    }
}

TVariant TCustomProp::GetPropValue(const std::string& propName)
{
    if (propName.empty())
        return {};
    const TSubProp* s = FindSubProp(GetSubPropTable(), propName);
    if (!s)
        return {};
    switch (s->Type) {
    case sptInteger:
    case sptColor:
        return TVariant(s->GetOrd(*this));
    case sptBoolean:
        // Given as words, which SetPropValue reads back in any letter case.
        return TVariant(std::string(s->GetOrd(*this) ? "True" : "False"));
    case sptEnum: {
        int64_t v = s->GetOrd(*this);
        // A value with no member name is handed out as a number rather than used as an index
        // outside Members.
        if (v < 0 || v >= int64_t(s->Members.size()))
            return TVariant(v);
        return TVariant(s->Members[size_t(v)]);
    }
    case sptSet:
        return TVariant(SetToText(*s, s->GetOrd(*this)));
    case sptString:
        return TVariant(s->GetStr(*this));
    case sptFloat:
        return TVariant(s->GetFloat(*this));
    case sptObject:
        return {};
    }
    return {};
}

TPropValueKind TCustomProp::GetPropKind(const std::string& propName)
{
    // ValueKind describes the property itself. A sub-property that holds anything but a simple
    // value needs an override.
    return propName.empty() ? ValueKind : vkSimple;
}

void TCustomProp::Setup(TCanvas*, int32_t) {}

bool TCustomProp::Edit() { return false; }

void TCustomProp::GetEnumList(std::vector<std::string>&) {}

bool TCustomProp::IsSubPropStored(const std::string& propName)
{
    const TSubProp* s = FindSubProp(GetSubPropTable(), propName);
    // A name not in the table counts as stored, so nothing is lost just because the table does not
    // know it.
    if (!s)
        return true;
    switch (s->Type) {
    case sptInteger:
    case sptColor:
    case sptBoolean:
    case sptEnum:
    case sptSet:
        // The default is checked before the Stored rule, so even a sub-property marked spsAlways
        // is left out while it equals its default.
        if (s->Default && s->GetOrd(*this) == *s->Default)
            return false;
        break;
    case sptString:
        if (s->GetStr(*this).empty())
            return false;
        break;
    case sptFloat:
    case sptObject:
        break;
    }
    switch (s->Stored) {
    case spsAlways: return true;
    case spsNever: return false;
    // Without a test function there is nothing to rule the value out, so it is stored.
    case spsTest: return s->StoredTest ? s->StoredTest(*this) : true;
    }
    return true;
}

void TCustomProp::GetPublishedNames(std::vector<std::string>& strings) const
{
    strings.clear();
    if (const TSubPropTable* t = GetSubPropTable())
        for (const TSubProp& s : *t)
            strings.push_back(s.Name);
}

std::string TCustomProp::GetName() const { return std::string(Name()); }

TNotifyLink* TCustomProp::GetNotifyLink()
{
    if (FHasLink)
        return FindNotifyLink();
    auto link = std::make_unique<TNotifyLink>(this);
    TNotifyLink* result = link.get();
    LinkTable()[this] = std::move(link);
    // Set once the table owns the link, so a failed insertion frees the link and leaves the
    // property marked as having none.
    FHasLink = true;
    return result;
}

TNotifyLink* TCustomProp::FindNotifyLink() const
{
    const TLinkTable& t = LinkTable();
    auto it = t.find(this);
    return it == t.end() ? nullptr : it->second.get();
}
