#include "VelaHistory/History.h"

#include "platform/Streams.h"

#include <algorithm>

namespace {

constexpr THistoryActionKind kAction = MakeActionKind<THistoryAction>("THistoryAction", nullptr);
constexpr THistoryActionKind kStreamAction = MakeActionKind<THistoryStreamAction>("THistoryStreamAction", &THistoryAction::Class);
constexpr THistoryActionKind kGroup = MakeActionKind<THistoryGroup>("THistoryGroup", &THistoryAction::Class);

std::vector<THistoryActionClass>& Registry()
{
    static std::vector<THistoryActionClass> registry{&kGroup};
    return registry;
}

TMemoryStream& Emptied(std::unique_ptr<TMemoryStream>& stream)
{
    if (stream)
        stream->Clear();
    else
        stream = std::make_unique<TMemoryStream>();
    return *stream;
}

}  // namespace

// --- actions -------------------------------------------------------------------------------------

THistoryActionClass THistoryAction::Class() { return &kAction; }

const std::string& THistoryAction::Caption() const
{
    // A step is named as it begins; one that could not be named then (it is named by what it
    // holds) and the actions in groups are named when asked.
    static const std::string kNone;
    if ((!FCaption || FCaption->empty()) && FState == hsIdle) {
        THistory& h = FHistory;
        bool enabled = false;
        auto* self = const_cast<THistoryAction*>(this);
        std::string caption;
        h.GetActionCaption(self, h.GetActionSource(self, enabled), caption);
        self->SetCaption(std::move(caption));
    }
    return FCaption ? *FCaption : kNone;
}

void THistoryAction::SetCaption(std::string caption)
{
    if (FCaption)
        *FCaption = std::move(caption);
    else if (!caption.empty())
        FCaption = std::make_unique<std::string>(std::move(caption));
}

bool THistoryAction::BeginState(TVelaHistoryState value)
{
    if (value == FState || (value != hsIdle && FState != hsIdle))
        return false;
    SetState(value);
    return true;
}

bool THistoryAction::EndState()
{
    if (FState == hsIdle)
        return false;
    SetState(hsIdle);
    return true;
}

THistoryStreamAction::~THistoryStreamAction() = default;

THistoryActionClass THistoryStreamAction::Class() { return &kStreamAction; }

THistoryStreamAction::TStreams& THistoryStreamAction::Streams()
{
    if (!FStreams)
        FStreams = std::make_unique<TStreams>();
    return *FStreams;
}

void THistoryStreamAction::DoRecord(const THistorySource& source)
{
    if (State() == hsRecording)
        ProcessStream(Emptied(Streams().Undo), source, false);
}

bool THistoryStreamAction::Undo(const THistorySource& source)
{
    if (!UndoStream() || !BeginState(hsUndo))
        return false;
    TScopeEnd idle([this] { EndState(); });
    ProcessStream(Emptied(FStreams->Redo), source, false);
    FStreams->Undo->SetPosition(0);
    return ProcessStream(*FStreams->Undo, source, true);
}

bool THistoryStreamAction::Redo(const THistorySource& source)
{
    if (!RedoStream() || !BeginState(hsRedo))
        return false;
    TScopeEnd idle([this] { EndState(); });
    FStreams->Redo->SetPosition(0);
    return ProcessStream(*FStreams->Redo, source, true);
}

// --- the key set ---------------------------------------------------------------------------------

size_t THistoryKeySet::Home(uint64_t key, size_t mask)
{
    // Keys that differ only in their low six bits (the changes of controls with neighbouring
    // IDs) share a block of slots: a step over thousands of controls in ID order reads the table
    // in runs instead of at random.
    return ((size_t(((key >> 6) * 0x9E3779B97F4A7C15ull) >> 20) << 6) | size_t(key & 63)) & mask;
}

size_t THistoryKeySet::Find(uint64_t key) const
{
    const size_t mask = FSlots.size() - 1;
    size_t i = Home(key, mask);
    size_t firstErased = SIZE_MAX;
    while (FSlots[i] != 0 && FSlots[i] != key) {
        if (FSlots[i] == kErased && firstErased == SIZE_MAX)
            firstErased = i;
        i = (i + 1) & mask;
    }
    return FSlots[i] == 0 && firstErased != SIZE_MAX ? firstErased : i;
}

bool THistoryKeySet::Contains(uint64_t key) const
{
    if (FSlots.empty())
        return false;
    const size_t mask = FSlots.size() - 1;
    for (size_t i = Home(key, mask); FSlots[i] != 0; i = (i + 1) & mask)
        if (FSlots[i] == key)
            return true;
    return false;
}

void THistoryKeySet::Grow(std::vector<uint64_t>& spare)
{
    std::vector<uint64_t> old = std::move(FSlots);
    const size_t size = std::max<size_t>(16, old.size() * 2);
    if (spare.size() >= size)
        FSlots = std::move(spare);  // emptied as it was given back
    else
        FSlots.assign(size, 0);
    spare = {};
    FUsed = 0;
    for (uint64_t k : old)
        if (k != 0 && k != kErased)
            Insert(k, spare);
}

void THistoryKeySet::Insert(uint64_t key, std::vector<uint64_t>& spare)
{
    if ((FUsed + 1) * 2 > FSlots.size())
        Grow(spare);
    const size_t i = Find(key);
    if (FSlots[i] == key)
        return;
    if (FSlots[i] == 0)
        ++FUsed;
    FSlots[i] = key;
}

void THistoryKeySet::Erase(uint64_t key)
{
    if (!Contains(key))
        return;
    FSlots[Find(key)] = kErased;
}

void THistoryKeySet::Clear(std::vector<uint64_t>& spare)
{
    // The largest table is kept, emptied, for the next group that grows as large: a step of
    // 10 000 moves after another takes no fresh memory for its keys.
    if (FSlots.size() > spare.size()) {
        std::fill(FSlots.begin(), FSlots.end(), 0);
        spare = std::move(FSlots);
    }
    FSlots = {};
    FUsed = 0;
}

// --- groups --------------------------------------------------------------------------------------

THistoryActionClass THistoryGroup::Class() { return &kGroup; }

void THistoryGroup::EndRecord()
{
    THistoryAction::EndRecord();
    FIsEmpty = DestroyIfEmpty && FActions.empty();
    FSameKeys.Clear(History().FSpareKeys);  // asked only while the group records
}

bool THistoryGroup::Undo(const THistorySource&) { return ReplayChildren(true); }

bool THistoryGroup::Redo(const THistorySource&) { return ReplayChildren(false); }

bool THistoryGroup::ReplayChildren(bool undo)
{
    if (State() != hsIdle)
        return false;
    SetState(undo ? hsUndo : hsRedo);
    TScopeEnd idle([this] {
        SetState(hsIdle);
        FCurrentIndex = -1;
        FCurrentSource = {};
    });
    bool ok = true;
    const int n = ActionCount();
    for (int k = 0; k < n; ++k) {
        FCurrentIndex = undo ? n - 1 - k : k;
        THistoryAction* child = Actions(FCurrentIndex);
        if (!Replays(child))
            continue;
        bool enabled = false;
        FCurrentSource = History().GetActionSource(child, enabled);
        if (enabled && !(undo ? child->Undo(FCurrentSource) : child->Redo(FCurrentSource)))
            ok = false;
    }
    return ok;
}

bool THistoryGroup::EndChild()
{
    THistoryAction* last = LastAction();
    if (last && last->State() == hsRecording) {
        last->EndRecord();
        if (last->IsEmpty())
            DeleteLast();
        return false;
    }
    EndRecord();
    return true;
}

void THistoryGroup::DeleteAction(int index)
{
    if (index < 0 || index >= ActionCount() || Actions(index)->State() != hsIdle)
        return;
    ForgetKeys(Actions(index));
    FActions.erase(FActions.begin() + index);
    History().DoChange();
}

void THistoryGroup::ForgetKeys(const THistoryAction* child)
{
    const THistory& h = History();
    for (int i = 0, n = h.SameKeyCount(child); i < n; ++i)
        if (uint64_t k = h.SameKey(child, i))
            FSameKeys.Erase(k);
}

void THistoryGroup::ForgetKey(uint64_t key)
{
    if (key)
        FSameKeys.Erase(key);
}

void THistoryGroup::DeleteLast()
{
    if (FActions.empty())
        return;
    ForgetKeys(FActions.back().get());
    FActions.pop_back();
    History().DoChange();
}

// --- the history ---------------------------------------------------------------------------------

THistory::THistory() = default;

THistory::~THistory()
{
    // Children first: an action's destructor may still look at its group.
    FInProcessGroup = nullptr;
    FActions.clear();
}

void THistory::RegisterAction(THistoryActionClass cls)
{
    if (cls && !IsRegistered(cls))
        Registry().push_back(cls);
}

bool THistory::IsRegistered(THistoryActionClass cls) { return RegistryIndex(cls) >= 0; }

int THistory::RegistryIndex(THistoryActionClass cls)
{
    // Asked for every recorded change, mostly of the class asked last.
    static THistoryActionClass last = nullptr;
    static int lastIndex = -1;
    if (cls == last && cls)
        return lastIndex;
    const auto& r = Registry();
    auto it = std::find(r.begin(), r.end(), cls);
    if (!cls || it == r.end())
        return -1;
    last = cls;
    lastIndex = int(it - r.begin());
    return lastIndex;
}

bool THistory::GroupHolds(THistoryGroup* group, THistoryActionClass cls, const THistorySource& source)
{
    if (!group)
        return false;
    if (!OnIsSame)
        if (uint64_t k = SameKey(cls, source))
            return group->FSameKeys.Contains(k);
    for (const auto& child : group->FActions)
        if (IsSame(child.get(), cls, source))
            return true;
    return false;
}

void THistory::SetActive(bool value)
{
    if (value == FActive || FState != hsIdle)
        return;
    FActive = value;
    if (!value) {
        FActions.clear();
        SetActionIndex(-1);
        DoChange();
    }
}

void THistory::SetActionLimit(int limit)
{
    FActionLimit = std::max(1, limit);
    if (FState == hsIdle && ActionCount() > FActionLimit) {
        DeleteActions(0, ActionCount() - FActionLimit - 1);
        DoChange();
    }
}

std::string THistory::UndoCaption() const
{
    return FActionIndex >= 0 ? Actions(FActionIndex)->Caption() : std::string();
}

std::string THistory::RedoCaption() const
{
    return FActionIndex + 1 < ActionCount() ? Actions(FActionIndex + 1)->Caption() : std::string();
}

void THistory::SetActionIndex(int index) { FActionIndex = std::clamp(index, -1, ActionCount() - 1); }

void THistory::DoChange()
{
    if (OnChange)
        OnChange(this);
}

THistorySource THistory::GetActionSource(THistoryAction* action, bool& enabled)
{
    THistorySource source;
    enabled = bool(OnGetActionSource);
    if (OnGetActionSource)
        OnGetActionSource(this, action, source, enabled);
    return source;
}

void THistory::SetActionSource(THistoryAction* action, const THistorySource& source)
{
    if (OnSetActionSource)
        OnSetActionSource(this, action, source);
}

void THistory::GetActionCaption(THistoryAction* action, const THistorySource& source, std::string& caption)
{
    caption.clear();
    action->DoGetCaption(source, caption);
    if (OnGetActionCaption)
        OnGetActionCaption(this, action, source, caption);
}

bool THistory::IsRecordable(THistoryActionClass& cls, THistorySource& source, THistoryGroup* parentGroup)
{
    bool recordable = cls->IsRecordable(source, parentGroup);
    if (recordable && OnIsRecordable)
        OnIsRecordable(this, cls, source, parentGroup, recordable);
    return recordable && cls;
}

bool THistory::IsSame(THistoryAction* existing, THistoryActionClass newClass, const THistorySource& newSource)
{
    bool same = existing->DoIsSame(newClass, newSource);
    if (OnIsSame)
        OnIsSame(this, existing, newClass, newSource, same);
    return same;
}

bool THistory::Undo()
{
    FLastOutcome = Step(true);
    return FLastOutcome != hoNothing;
}

bool THistory::Redo()
{
    FLastOutcome = Step(false);
    return FLastOutcome != hoNothing;
}

THistoryOutcome THistory::Step(bool undo)
{
    const int i = undo ? FActionIndex : FActionIndex + 1;
    if (FState != hsIdle || i < 0 || i >= ActionCount())
        return hoNothing;
    THistoryOutcome outcome = hoSkipped;
    {
        SetState(undo ? hsUndo : hsRedo);
        TScopeEnd idle([this] {
            FCurrentSource = {};
            SetState(hsIdle);
        });
        THistoryAction* a = Actions(i);
        bool enabled = false;
        FCurrentSource = GetActionSource(a, enabled);
        if (enabled)
            outcome = (undo ? a->Undo(FCurrentSource) : a->Redo(FCurrentSource)) ? hoDone : hoFailed;
        // A step whose source is gone is passed over rather than left to block every step
        // behind it; the caller learns of it from the outcome.
        SetActionIndex(undo ? i - 1 : i);
    }
    DoChange();
    return outcome;
}

bool THistory::Clear()
{
    if (FState != hsIdle)
        return false;
    if (!FActions.empty()) {
        FActions.clear();
        SetActionIndex(-1);
        DoChange();
    }
    return true;
}

void THistory::DeleteActions(int from, int to)
{
    const int n = ActionCount();
    from = std::max(from, 0);
    if (to < 0)
        to += n;
    to = std::min(to, n - 1);
    if (from > to)
        return;
    if (from == 0 && to == n - 1) {
        FActions.clear();
        SetActionIndex(-1);
        return;
    }
    FActions.erase(FActions.begin() + from, FActions.begin() + to + 1);
    // The done actions after the range keep their places among the rest; of the range itself
    // nothing counts as done any more.
    if (FActionIndex > to)
        SetActionIndex(FActionIndex - (to - from + 1));
    else if (FActionIndex >= from)
        SetActionIndex(from - 1);
    else
        SetActionIndex(FActionIndex);
}

bool THistory::DeleteLastAction()
{
    if (!FActive || FActions.empty())
        return false;
    FActions.pop_back();
    SetActionIndex(FActionIndex);
    DoChange();
    return true;
}

bool THistory::EnableRecording()
{
    if (FDisableCount == 0)
        return true;
    --FDisableCount;
    return false;
}

bool THistory::MayRecord(THistoryActionClass& cls, THistorySource& source, THistoryGroup* parent, uint64_t& key)
{
    key = 0;
    if (!FActive || FDisableCount > 0 || FState == hsUndo || FState == hsRedo || !cls)
        return false;
    if (!IsRecordable(cls, source, parent) || !IsRegistered(cls))
        return false;
    // One group never records the same change twice.
    key = parent && !OnIsSame ? SameKey(cls, source) : 0;
    return !(key ? parent->FSameKeys.Contains(key) : GroupHolds(parent, cls, source));
}

void THistory::NoteJoined(THistoryGroup* parent, uint64_t key)
{
    if (parent && key)
        parent->FSameKeys.Insert(key, FSpareKeys);
}

THistoryAction* THistory::BeginAction(THistoryActionClass cls, THistorySource source, bool doRecord)
{
    THistoryGroup* parent = FInProcessGroup;
    uint64_t key = 0;
    if (!MayRecord(cls, source, parent, key) || !cls->Create)
        return nullptr;

    // The action is made and asked to record before the list changes, so that a refusal drops
    // nothing: neither the undone actions nor the oldest ones.
    std::unique_ptr<THistoryAction> owned = cls->Create(*this, parent);
    THistoryAction* a = owned.get();
    SetActionSource(a, source);
    if (!parent) {
        std::string caption;
        GetActionCaption(a, source, caption);
        a->SetCaption(std::move(caption));
    }
    a->BeginRecord(source);
    if (a->State() != hsRecording)
        return nullptr;

    if (parent) {
        if (key)
            parent->FSameKeys.Insert(key, FSpareKeys);
        parent->FActions.push_back(std::move(owned));
    } else {
        // In front of the undone steps: they go, and the oldest beyond the limit, only when the
        // new step ends with something in it (CommitTopAction).
        FActions.insert(FActions.begin() + (FActionIndex + 1), std::move(owned));
        SetActionIndex(FActionIndex + 1);
        FState = hsRecording;
    }
    auto* group = ActionAs<THistoryGroup>(a);
    if (group) {
        FInProcessGroup = group;
        ++FGroupLevel;
    }
    try {
        if (doRecord)
            a->DoRecord(source);
    } catch (...) {
        DropInProcess(group);
        if (parent) {
            parent->DeleteLast();
        } else {
            DropTopAction();
            FState = hsIdle;
        }
        throw;
    }
    // A new step is announced; what joins an open step changes no caption.
    if (!parent)
        DoChange();
    return a;
}

void THistory::DropTopAction()
{
    FActions.erase(FActions.begin() + FActionIndex);
    SetActionIndex(FActionIndex - 1);
    DoChange();
}

void THistory::CommitTopAction()
{
    FActions.erase(FActions.begin() + (FActionIndex + 1), FActions.end());
    if (ActionCount() > FActionLimit)
        FActions.erase(FActions.begin(), FActions.begin() + (ActionCount() - FActionLimit));
    SetActionIndex(ActionCount() - 1);
}

void THistory::DropInProcess(THistoryGroup* group)
{
    if (group && FInProcessGroup == group) {
        FInProcessGroup = group->Parent();
        --FGroupLevel;
    }
}

bool THistory::EndAction()
{
    // Not refused while suspended: whatever was begun can always be ended.
    if (!FActive || FActionIndex < 0 || FState != hsRecording)
        return false;
    if (THistoryGroup* g = FInProcessGroup) {
        if (g->EndChild()) {
            DropInProcess(g);
            THistoryGroup* p = g->Parent();
            if (g->IsEmpty() && p)
                p->DeleteLast();
            else if (g->IsEmpty())
                DropTopAction();
            else if (!p)
                CommitTopAction();
        }
        if (!FInProcessGroup)
            FState = hsIdle;
        return true;
    }
    THistoryAction* a = Actions(FActionIndex);
    if (a->State() != hsRecording) {
        FState = hsIdle;
        return false;
    }
    a->EndRecord();
    FState = hsIdle;
    if (a->IsEmpty())
        DropTopAction();
    else
        CommitTopAction();
    return true;
}

bool THistory::CancelAction()
{
    if (!FActive || FState != hsRecording)
        return false;
    if (THistoryGroup* g = FInProcessGroup) {
        THistoryAction* last = g->LastAction();
        if (last && last->State() == hsRecording) {
            g->DeleteLast();  // a child that is still recording
        } else {
            // The innermost group goes whole, whatever became of its children.
            DropInProcess(g);
            if (THistoryGroup* p = g->Parent())
                p->DeleteLast();
            else
                DropTopAction();
        }
        if (!FInProcessGroup)
            FState = hsIdle;
        return true;
    }
    if (FActionIndex < 0 || Actions(FActionIndex)->State() != hsRecording)
        return false;
    DropTopAction();
    FState = hsIdle;
    return true;
}

THistoryAction* THistory::RecordAction(THistoryActionClass cls, const THistorySource& source)
{
    THistoryAction* a = BeginAction(cls, source, true);
    if (a)
        EndAction();
    return a;
}

THistoryGroup* THistory::ReopenLastGroup()
{
    if (!FActive || FDisableCount > 0 || (FState != hsIdle && FState != hsRecording))
        return nullptr;
    THistoryAction* candidate = nullptr;
    if (FInProcessGroup)
        candidate = FInProcessGroup->LastAction();
    else if (FState == hsIdle && FActionIndex >= 0 && FActionIndex == ActionCount() - 1)
        candidate = Actions(FActionIndex);
    // (A reopened step was committed when it first ended: it is the last one.)
    auto* g = ActionAs<THistoryGroup>(candidate);
    if (!g || g->State() != hsIdle || !g->BeginState(hsRecording))
        return nullptr;
    for (const auto& child : g->FActions)
        for (int i = 0, n = SameKeyCount(child.get()); i < n; ++i)
            if (uint64_t k = SameKey(child.get(), i))
                g->FSameKeys.Insert(k, FSpareKeys);
    FState = hsRecording;
    FInProcessGroup = g;
    ++FGroupLevel;
    DoChange();
    return g;
}

THistorySource THistory::InProcessSource() const
{
    if (FState != hsUndo && FState != hsRedo)
        return {};
    if (!std::holds_alternative<std::monostate>(FRestoring))
        return FRestoring;
    const int i = FState == hsUndo ? FActionIndex : FActionIndex + 1;
    if (i < 0 || i >= ActionCount())
        return {};
    auto* g = ActionAs<THistoryGroup>(Actions(i));
    if (!g || g->CurrentIndex() < 0)
        return FCurrentSource;
    for (;;) {
        auto* child = ActionAs<THistoryGroup>(g->Actions(g->CurrentIndex()));
        if (!child || child->CurrentIndex() < 0)
            return g->CurrentSource();
        g = child;
    }
}

void THistory::RecordPropChange(TCustomProp* prop, THistoryActionClass cls) { RecordAction(cls, prop); }
