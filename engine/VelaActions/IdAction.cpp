#include "VelaActions/IdAction.h"

#include "VelaBase/Control.h"

#include <unordered_set>

namespace {

constexpr THistoryActionKind kIdAction = MakeActionKind<TIdHistoryAction>("TIdHistoryAction", &THistoryStreamAction::Class);

const std::string& Interned(std::string_view name)
{
    static std::unordered_set<std::string> names;
    return *names.emplace(name).first;
}

}  // namespace

THistoryActionClass TIdHistoryAction::Class() { return &kIdAction; }

const std::string& TIdHistoryAction::SourcePropName() const
{
    static const std::string none;
    return FPropName ? *FPropName : none;
}

void TIdHistoryAction::SetSource(uint32_t id, std::string_view propName)
{
    FSourceID = id;
    FPropName = propName.empty() ? nullptr : &Interned(propName);
}

void TIdHistoryAction::BeginRecord(const THistorySource& source)
{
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
