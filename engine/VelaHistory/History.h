// THistory: the undo engine. A bounded list of recorded actions, each able to undo and redo
// itself, with nested groups that record several actions as one, a registry of the action classes
// that may be recorded, a recording state machine, and the hooks through which an owner decides
// what may be recorded, what an action is called and how its source is found again at undo time.
// It knows nothing of documents: the document actions live in VelaActions, where the panel's
// history (DocumentHistory.h) ties them to the panel.
#pragma once

#include "VelaHistory/HistoryLink.h"
#include "VelaUtils/BlockPool.h"
#include "platform/Streams.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

class TCustomProp;
class TVelaControl;
class TVelaPanel;
class THistory;
class THistoryAction;
class THistoryGroup;

// What an action works on: nothing, a property, a control or a panel. The owner's hooks give it
// to an action when it is recorded and find it again when the action is undone or redone.
using THistorySource = std::variant<std::monostate, TCustomProp*, TVelaControl*, TVelaPanel*>;

// The action as a T (a class with its descriptor, T::Class()) when it is one; nullptr otherwise.
// The descriptors answer, so no RTTI is asked on the way of every recorded change.
template <class T, class A>
auto ActionAs(A* action) -> std::conditional_t<std::is_const_v<A>, const T*, T*>
{
    return action && action->IsKindOf(T::Class()) ? static_cast<std::conditional_t<std::is_const_v<A>, const T*, T*>>(action)
                                                  : nullptr;
}

template <class T>
T* SourceAs(const THistorySource& source)
{
    const auto* p = std::get_if<T*>(&source);
    return p ? *p : nullptr;
}

// The descriptor of an action class: its name, its base, how to make one and the class's own
// answer to "may this source be recorded here?". Descriptors are constants made by
// MakeActionKind; the registry holds the ones that may be recorded.
struct THistoryActionKind {
    const char* Name;
    THistoryActionClass (*Base)();  // nullptr for THistoryAction itself
    std::unique_ptr<THistoryAction> (*Create)(THistory& history, THistoryGroup* parent);  // nullptr: abstract
    bool (*IsRecordable)(const THistorySource& source, THistoryGroup* parentGroup);

    // Whether this class is cls or derives from it.
    bool InheritsFrom(THistoryActionClass cls) const
    {
        for (THistoryActionClass k = this; k; k = k->Base ? k->Base() : nullptr)
            if (k == cls)
                return true;
        return false;
    }
};

template <class T>
constexpr THistoryActionKind MakeActionKind(const char* name, THistoryActionClass (*base)())
{
    THistoryActionKind k{name, base, nullptr, &T::DoIsRecordable};
    if constexpr (!std::is_abstract_v<T>)
        k.Create = [](THistory& h, THistoryGroup* p) -> std::unique_ptr<THistoryAction> {
            return std::make_unique<T>(h, p);
        };
    return k;
}

// How the last Undo or Redo went: nothing to do, replayed, passed over because its source is
// gone (the index moved past it), or replayed with a part that could not be restored.
enum THistoryOutcome { hoNothing, hoDone, hoSkipped, hoFailed };

class THistoryAction {
public:
    THistoryAction(THistory& history, THistoryGroup* parent) : FHistory(history), FParent(parent) {}
    virtual ~THistoryAction() = default;
    THistoryAction(const THistoryAction&) = delete;
    THistoryAction& operator=(const THistoryAction&) = delete;
    // A step of a drag records an action per control moved: they come from the document pool.
    static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { BlockPool::Free(p, size); }

    static THistoryActionClass Class();
    virtual THistoryActionClass ClassType() const = 0;
    bool IsKindOf(THistoryActionClass cls) const { return ClassType()->InheritsFrom(cls); }

    THistory& History() const { return FHistory; }
    THistoryGroup* Parent() const { return FParent; }
    // The caption given when it was recorded; for an action inside a group, made when first
    // asked (a step of 10 000 moves keeps no 10 000 texts).
    const std::string& Caption() const;
    void SetCaption(std::string caption);
    TVelaHistoryState State() const { return FState; }
    bool IsEmpty() const { return FIsEmpty; }

    virtual void SetState(TVelaHistoryState value) { FState = value; }
    // False when value is the present state, or a working state while not idle.
    virtual bool BeginState(TVelaHistoryState value);
    virtual bool EndState();
    static bool DoIsRecordable(const THistorySource&, THistoryGroup*) { return true; }
    virtual bool DoIsSame(THistoryActionClass, const THistorySource&) { return false; }
    virtual void DoGetCaption(const THistorySource&, std::string&) {}
    virtual void BeginRecord(const THistorySource&) { BeginState(hsRecording); }
    virtual void EndRecord() { EndState(); }
    // Saves the state to undo to.
    virtual void DoRecord(const THistorySource& source) = 0;
    // Restore the saved state; false when part of it could not be restored.
    virtual bool Undo(const THistorySource& source) = 0;
    virtual bool Redo(const THistorySource& source) = 0;

private:
    THistory& FHistory;
    THistoryGroup* FParent;
    // Held apart: a step of 10 000 moves carries no 10 000 empty texts.
    mutable std::unique_ptr<std::string> FCaption;
    TVelaHistoryState FState = hsIdle;

protected:
    bool FIsEmpty = false;
};

// An action that keeps its states as bytes: ProcessStream writes the source's state to a stream
// or reads it back and applies it.
class THistoryStreamAction : public THistoryAction {
public:
    using THistoryAction::THistoryAction;
    ~THistoryStreamAction() override;
    static THistoryActionClass Class();

    TMemoryStream* UndoStream() const { return FStreams ? FStreams->Undo.get() : nullptr; }
    TMemoryStream* RedoStream() const { return FStreams ? FStreams->Redo.get() : nullptr; }
    void DoRecord(const THistorySource& source) override;
    bool Undo(const THistorySource& source) override;
    bool Redo(const THistorySource& source) override;

protected:
    virtual bool ProcessStream(TStream& stream, const THistorySource& source, bool isLoad) = 0;

private:
    // Made with the first stream: an action that keeps its state in fields holds one pointer.
    struct TStreams {
        std::unique_ptr<TMemoryStream> Undo, Redo;
    };
    TStreams& Streams();
    std::unique_ptr<TStreams> FStreams;
};

// A set of nonzero keys in one flat table, for the keys of a group's children while it records:
// a step of 10 000 moves asks it 10 000 times and allocates no node per key.
class THistoryKeySet {
public:
    // spare: an empty table that a growing set takes when it is large enough, and where Clear
    // leaves the set's table when it is larger.
    bool Contains(uint64_t key) const;
    void Insert(uint64_t key, std::vector<uint64_t>& spare);
    void Erase(uint64_t key);
    void Clear(std::vector<uint64_t>& spare);

private:
    static constexpr uint64_t kErased = ~uint64_t(0);
    static size_t Home(uint64_t key, size_t mask);  // where the search for key starts
    size_t Find(uint64_t key) const;  // its slot, or the first free one on its way
    void Grow(std::vector<uint64_t>& spare);
    std::vector<uint64_t> FSlots;      // 0: free; power-of-two size
    size_t FUsed = 0;                  // slots holding a key or kErased
};

// Several actions recorded as one, undone last first and redone first to last.
class THistoryGroup : public THistoryAction {
public:
    using THistoryAction::THistoryAction;
    static THistoryActionClass Class();
    THistoryActionClass ClassType() const override { return Class(); }

    int ActionCount() const { return int(FActions.size()); }
    THistoryAction* Actions(int index) const { return FActions[size_t(index)].get(); }
    THistoryAction* LastAction() const { return FActions.empty() ? nullptr : FActions.back().get(); }
    int CurrentIndex() const { return FCurrentIndex; }
    const THistorySource& CurrentSource() const { return FCurrentSource; }
    bool DestroyIfEmpty = false;
    // Frees the child at index (one that has ended).
    void DeleteAction(int index);
    // A child no longer records the change keyed key (it dropped a part of what it held).
    void ForgetKey(uint64_t key);

    void EndRecord() override;
    void DoRecord(const THistorySource&) override {}
    bool Undo(const THistorySource& source) override;
    bool Redo(const THistorySource& source) override;

protected:
    // Undoes or redoes the children that Replays (what Undo and Redo do for a plain group).
    bool ReplayChildren(bool undo);
    virtual bool Replays(THistoryAction*) const { return true; }

private:
    friend class THistory;
    // Makes and appends a child of cls for source; nullptr when the class is not registered or
    // a child already records the same change.
    THistoryAction* BeginChild(THistoryActionClass cls, const THistorySource& source);
    // Ends the recording child, dropping it when it recorded nothing; ends the group itself when
    // no child is recording. True when the group itself ended.
    bool EndChild();
    void DeleteLast();
    void ForgetKeys(const THistoryAction* child);

    std::vector<std::unique_ptr<THistoryAction>> FActions;
    THistoryKeySet FSameKeys;  // the children's SameKey while the group records
    int FCurrentIndex = -1;
    THistorySource FCurrentSource;
};

class THistory : public THistoryLink {
public:
    using TChangeEvent = std::function<void(THistory* sender)>;
    using TCaptionEvent = std::function<void(THistory*, THistoryAction*, const THistorySource&, std::string&)>;
    using TGetSourceEvent = std::function<void(THistory*, THistoryAction*, THistorySource&, bool& enabled)>;
    using TSetSourceEvent = std::function<void(THistory*, THistoryAction*, const THistorySource&)>;
    using TRecordableEvent =
        std::function<void(THistory*, THistoryActionClass&, THistorySource&, THistoryGroup*, bool& recordable)>;
    using TSameEvent = std::function<void(THistory*, THistoryAction*, THistoryActionClass, const THistorySource&, bool& same)>;

    THistory();
    ~THistory() override;
    THistory(const THistory&) = delete;
    THistory& operator=(const THistory&) = delete;

    // The registry of the classes that may be recorded, one for the process. A class is added
    // once; nullptr and repeats are ignored.
    static void RegisterAction(THistoryActionClass cls);
    static bool IsRegistered(THistoryActionClass cls);

    bool Active() const { return FActive; }
    void SetActive(bool value);
    int ActionCount() const { return int(FActions.size()); }
    THistoryAction* Actions(int index) const { return FActions[size_t(index)].get(); }
    int ActionIndex() const { return FActionIndex; }
    int ActionLimit() const { return FActionLimit; }
    void SetActionLimit(int limit);
    TVelaHistoryState State() const override { return FState; }
    THistoryGroup* InProcessGroup() const { return FInProcessGroup; }
    int GroupLevel() const { return FGroupLevel; }
    int DisableCount() const { return FDisableCount; }
    // The caption of the action Undo would undo, or Redo redo; empty when there is none.
    std::string UndoCaption() const;
    std::string RedoCaption() const;
    THistoryOutcome LastOutcome() const { return FLastOutcome; }

    TChangeEvent OnChange;
    TCaptionEvent OnGetActionCaption;
    TGetSourceEvent OnGetActionSource;
    TSetSourceEvent OnSetActionSource;
    TRecordableEvent OnIsRecordable;
    TSameEvent OnIsSame;

    virtual void SetState(TVelaHistoryState value) { FState = value; }
    virtual void DoChange();
    virtual THistorySource GetActionSource(THistoryAction* action, bool& enabled);
    virtual void SetActionSource(THistoryAction* action, const THistorySource& source);
    virtual void GetActionCaption(THistoryAction* action, const THistorySource& source, std::string& caption);
    virtual bool IsRecordable(THistoryActionClass& cls, THistorySource& source, THistoryGroup* parentGroup);
    virtual bool IsSame(THistoryAction* existing, THistoryActionClass newClass, const THistorySource& newSource);
    // A key that names a change exactly (0: none): two changes with the same nonzero key are the
    // same change. A history that keys its changes finds them in a group at once, and IsSame is
    // not asked for them (unless OnIsSame is assigned).
    virtual uint64_t SameKey(THistoryActionClass, const THistorySource&) const { return 0; }
    // The keys of the changes an action records: an action may record several (one rectangle
    // action holds a run of controls).
    virtual int SameKeyCount(const THistoryAction*) const { return 0; }
    virtual uint64_t SameKey(const THistoryAction*, int /*index*/) const { return 0; }
    // Whether group already records the change of cls on source.
    bool GroupHolds(THistoryGroup* group, THistoryActionClass cls, const THistorySource& source);
    // Whether a change of cls on source may be recorded now in parent (the open group, or
    // nullptr), as BeginAction asks: the history records, the class is registered and allowed
    // for the source (the hooks may change both), and parent does not hold the change already.
    // key: the change's key in parent (0: none).
    bool MayRecord(THistoryActionClass& cls, THistorySource& source, THistoryGroup* parent, uint64_t& key);
    // parent's last action, ended, took in a further change, allowed by MayRecord with key.
    void NoteJoined(THistoryGroup* parent, uint64_t key);
    // The place of cls in the registry; -1 when it is not registered.
    static int RegistryIndex(THistoryActionClass cls);
    // Undoes the last done action (redoes the next): true when the index moved. LastOutcome tells
    // whether the action was replayed, passed over for want of its source, or failed in part.
    virtual bool Undo();
    virtual bool Redo();

    // Deletes every action; refused (false) while recording, undoing or redoing.
    bool Clear();
    void DeleteActions(int from, int to);
    bool DeleteLastAction();
    void DisableRecording() { ++FDisableCount; }
    bool EnableRecording();
    bool CanRecord() const { return FActive && (FState == hsIdle || FState == hsRecording); }
    THistoryAction* BeginAction(THistoryActionClass cls, THistorySource source, bool doRecord = true);
    bool EndAction();
    bool CancelAction();
    THistoryAction* RecordAction(THistoryActionClass cls, const THistorySource& source);
    THistoryGroup* ReopenLastGroup();
    // The source of the action being undone or redone, innermost group first; empty otherwise.
    THistorySource InProcessSource() const;
    // Makes source the one being restored for a scope, inside an undo or redo (an action that
    // brings a control back restores it as a whole).
    class TRestoringScope {
    public:
        TRestoringScope(THistory& history, THistorySource source)
            : FHistory(history), FSaved(std::exchange(history.FRestoring, std::move(source)))
        {
        }
        ~TRestoringScope() { FHistory.FRestoring = std::move(FSaved); }
        TRestoringScope(const TRestoringScope&) = delete;
        TRestoringScope& operator=(const TRestoringScope&) = delete;

    private:
        THistory& FHistory;
        THistorySource FSaved;
    };

    // The link's side for a plain history.
    void RecordPropChange(TCustomProp* prop, THistoryActionClass cls) override;
    bool IsRecording() const override { return CanRecord() && FDisableCount == 0; }
    void Suspend() override { DisableRecording(); }
    void Resume() override { EnableRecording(); }
    void EndGroup() override { EndAction(); }
    void CancelGroup() override { CancelAction(); }

private:
    friend class THistoryGroup;
    THistoryOutcome Step(bool undo);
    // The one way the index changes: kept within -1 .. ActionCount() - 1.
    void SetActionIndex(int index);
    void DropInProcess(THistoryGroup* group);
    // The top-level step being recorded (at ActionIndex): dropped, or kept, which drops the
    // undone steps after it and the oldest beyond the limit.
    void DropTopAction();
    void CommitTopAction();

    std::vector<std::unique_ptr<THistoryAction>> FActions;
    bool FActive = false;
    int FActionIndex = -1;
    int FActionLimit = 100;
    TVelaHistoryState FState = hsIdle;
    THistoryGroup* FInProcessGroup = nullptr;
    int FGroupLevel = 0;
    int FDisableCount = 0;
    THistorySource FCurrentSource;
    THistorySource FRestoring;  // see TRestoringScope
    THistoryOutcome FLastOutcome = hoNothing;
    std::vector<uint64_t> FSpareKeys;  // see THistoryKeySet
};
