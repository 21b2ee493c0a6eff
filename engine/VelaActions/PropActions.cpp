/*
 * Writes a property's value to the action's stream as a statement and reads it back through the
 * property list that owns it. One method serves both directions, with isLoad choosing between
 * them.
 */
#include "VelaActions/PropActions.h"

#include "VelaFormat/Filer.h"
#include "VelaProps/PropList.h"

// Kept out of the unnamed namespace because the rectangle action looks for property actions by
// this address.
const THistoryActionKind kPropHistoryAction =
    MakeActionKind<TPropHistoryAction>("TPropHistoryAction", &TIdHistoryAction::Class);

namespace {
constexpr THistoryActionKind kPropGroup = MakeActionKind<TPropHistoryGroup>("TPropHistoryGroup", &THistoryGroup::Class);
}

THistoryActionClass TPropHistoryAction::Class() { return &kPropHistoryAction; }
THistoryActionClass TPropHistoryGroup::Class() { return &kPropGroup; }

bool TPropHistoryAction::ProcessStream(TStream& stream, const THistorySource& source, bool isLoad)
{
    auto* prop = SourceAs<TCustomProp>(source);
    TPropList* list = prop ? prop->PropList() : nullptr;
    if (!list)
        return false;
    // The list knows that the history restores: a read-only value may be put back.
    TValueScope<TVelaHistoryState> restoring(list->HistoryState, History().State());
    TVelaFiler filer(&stream);
    if (!isLoad) {
        list->SaveProp(filer, prop, true);

        return true;
    }
    TVelaStatement st;
    // Loading counts as done only if the statement was read into this very property.
    return filer.ReadStatement(st) && list->LoadProp(filer, st, false) == prop;
}
