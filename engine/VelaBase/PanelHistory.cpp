/*
 * Gives each kind of panel group its class identity and caption, makes a panel's history, and
 * opens and closes the group around a command. Tables built at compile time and indexed by kind
 * tie both lookups together. A command passes a class to BeginPanelGroup and hands the group it
 * got back to EndPanelGroup, which closes it only while it is still the current one.
 */
#include "VelaBase/PanelHistory.h"

#include <array>
#include <utility>

namespace {

// Indexed by TPanelGroupKind, so the order must follow the enum: pgPoints is 8 and picks
// "TPanelPointsHistoryGroup". A missing entry would compile and leave a null name.
constexpr std::array<const char*, kPanelGroupKinds> kGroupNames{
    "TPanelSizeMoveHistoryGroup", "TPanelAlignHistoryGroup",   "TPanelCreateControlsHistoryGroup",
    "TPanelDestroyControlsHistoryGroup", "TPanelUngroupControlsHistoryGroup", "TPanelDuplicateHistoryGroup",
    "TPanelCloneHistoryGroup", "TPanelOrderHistoryGroup",    "TPanelPointsHistoryGroup",
    "TPanelRerouteHistoryGroup", "TPanelColorHistoryGroup",   "TPanelPropsHistoryGroup"};

constexpr std::array<const char*, kPanelGroupKinds> kGroupCaptions{
    "Size/move control(s)",   "Align control(s)", "Create control(s)",       "Delete control(s)",
    "Ungroup control(s)",     "Duplicate control(s)", "Clone control(s)",    "Change control(s) order",
    "Change control(s) points", "Reroute control(s)", "Change control(s) color", "Change control(s) properties"};

constexpr THistoryActionKind kPanelGroup =
    MakeActionKind<TVelaPanelHistoryGroup>("TVelaPanelHistoryGroup", &THistoryGroup::Class);

// One object per kind, whose address is the class identity. Its parent link is what lets these
// classes pass the InheritsFrom test in BeginPanelGroup.
template <TPanelGroupKind Kind>
constexpr THistoryActionKind kPanelGroupOf =
    MakeActionKind<TPanelHistoryGroup<Kind>>(kGroupNames[Kind], &TVelaPanelHistoryGroup::Class);

template <size_t... I>
constexpr std::array<THistoryActionClass, kPanelGroupKinds> GroupClasses(std::index_sequence<I...>)
{
    return {&kPanelGroupOf<TPanelGroupKind(I)>...};
}
constexpr auto kPanelGroupClasses = GroupClasses(std::make_index_sequence<kPanelGroupKinds>());

// Null until a maker is registered; MakePanelHistory then falls back to the plain
// TVelaPanelHistory.
TPanelHistoryMaker gPanelHistoryMaker = nullptr;

}  // namespace

THistoryActionClass TVelaPanelHistoryGroup::Class() { return &kPanelGroup; }

template <TPanelGroupKind Kind>
THistoryActionClass TPanelHistoryGroup<Kind>::Class()
{
    return kPanelGroupClasses[Kind];
}
// Class() is defined only in this source file, so each kind needs its instantiation here for other
// files to link; a new kind needs a line too.
template class TPanelHistoryGroup<pgSizeMove>;
template class TPanelHistoryGroup<pgAlign>;
template class TPanelHistoryGroup<pgCreateControls>;
template class TPanelHistoryGroup<pgDestroyControls>;
template class TPanelHistoryGroup<pgUngroupControls>;
template class TPanelHistoryGroup<pgDuplicate>;
template class TPanelHistoryGroup<pgClone>;
template class TPanelHistoryGroup<pgOrder>;
template class TPanelHistoryGroup<pgPoints>;
template class TPanelHistoryGroup<pgReroute>;
template class TPanelHistoryGroup<pgColor>;
template class TPanelHistoryGroup<pgProps>;

THistoryActionClass PanelGroupClass(TPanelGroupKind kind) { return kPanelGroupClasses[kind]; }

const char* PanelGroupCaption(TPanelGroupKind kind) { return kGroupCaptions[kind]; }

void RegisterPanelHistory(TPanelHistoryMaker maker) { gPanelHistoryMaker = maker; }

std::unique_ptr<TVelaPanelHistory> MakePanelHistory(TVelaPanel& panel)
{
    return gPanelHistoryMaker ? gPanelHistoryMaker(panel) : std::make_unique<TVelaPanelHistory>(panel);
}

// --- panel groups --------------------------------------------------------------------------------

THistoryGroup* TVelaPanelHistory::BeginPanelGroup(THistoryActionClass groupClass)
{
    if (GroupLevel() > 0 || !groupClass || !groupClass->InheritsFrom(TVelaPanelHistoryGroup::Class()))
        return nullptr;
    return static_cast<THistoryGroup*>(BeginAction(groupClass, &FPanel, true));
}

bool TVelaPanelHistory::EndPanelGroup(THistoryGroup* group)
{
    // The pointer is only compared, not dereferenced, so a group that is no longer current is
    // simply refused.
    if (!group || GroupLevel() == 0 || ActionIndex() < 0 || Actions(ActionIndex()) != group)
        return false;
    // The group is the outermost one being recorded: what still records inside it ends first.
    while (GroupLevel() > 0)
        if (!EndAction())
            return false;
    // From here on group must not be touched: one that ended empty has destroyed itself.
    if (State() == hsRecording)
        EndAction();
    return true;
}

bool TVelaPanelHistory::EndPanelGroup(THistoryActionClass groupClass)
{
    if (!groupClass || GroupLevel() == 0 || ActionIndex() < 0)
        return false;
    auto* g = ActionAs<THistoryGroup>(Actions(ActionIndex()));
    // Derived classes match too: TVelaPanelHistoryGroup::Class() ends a panel group of whatever
    // kind, while the pgAlign class leaves an open pgSizeMove group alone.
    return g && g->IsKindOf(groupClass) && g->State() == hsRecording && EndPanelGroup(g);
}

void TVelaPanelHistory::DoChange()
{
    if (!FPanelDestroying)
        THistory::DoChange();
}

