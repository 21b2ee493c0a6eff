/*
 * Keeps an action's source as two small numbers: a control ID and an index into one table of
 * property names that all actions share. SetSource turns a name into its index, adding it on first
 * meeting, and SourcePropName reads it back. Names are not removed, so an index stays valid.
 */
#include "VelaActions/IdAction.h"

#include "VelaBase/Control.h"

#include <deque>
#include <unordered_map>

namespace {

constexpr THistoryActionKind kIdAction = MakeActionKind<TIdHistoryAction>("TIdHistoryAction", &THistoryStreamAction::Class);

// The property names actions have met; 0 stands for none.
struct TPropNames {
    // A deque, because growing at the end leaves the stored strings in place: the keys of Index
    // are views into them.
    std::deque<std::string> Names{std::string()};
    std::unordered_map<std::string_view, uint32_t> Index{{std::string_view(), 0}};
};

TPropNames& PropNames()
{
    static TPropNames names;
    return names;
}

}  // namespace

THistoryActionClass TIdHistoryAction::Class() { return &kIdAction; }

const std::string& TIdHistoryAction::SourcePropName() const { return PropNames().Names[FPropName]; }

uint32_t TIdHistoryAction::PropNameIndex(std::string_view propName)
{
    if (propName.empty())
        return 0;  // a control's own action: asked for each of thousands
    TPropNames& n = PropNames();
    auto it = n.Index.find(propName);
    if (it != n.Index.end())
        return it->second;
    const uint32_t index = uint32_t(n.Names.size());
    n.Names.emplace_back(propName);
    // The key views the stored copy, as the caller's characters may not outlive the call.
    n.Index.emplace(n.Names.back(), index);
    return index;
}

void TIdHistoryAction::SetSource(uint32_t id, std::string_view propName)
{
    FSourceID = id;
    FPropName = PropNameIndex(propName);
}

bool TIdHistoryAction::Names(uint32_t id) const
{
    for (int i = 0, n = SourceCount(); i < n; ++i)
        if (SourceIdAt(i) == id)
            return true;
    return false;
}

void TIdHistoryAction::BeginRecord(const THistorySource& source)
{
    // The base goes first; a source ID still 0 when it returns ends the recording.
    THistoryStreamAction::BeginRecord(source);
    if (State() == hsRecording && FSourceID == 0)
        EndState();
}

TVelaControl* SourceControl(const THistorySource& source)
{
    if (auto* c = SourceAs<TVelaControl>(source))
        return c;
    if (auto* p = SourceAs<TCustomProp>(source))
        return p->PropList() ? p->PropList()->Owner() : nullptr;
    return nullptr;
}
