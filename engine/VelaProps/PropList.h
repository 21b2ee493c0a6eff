// TPropList: the properties of one control, sorted by name without regard to case. It owns them,
// decides which are read-only and which are stored, and writes and reads them as the property
// statements of the document format.
#pragma once

#include "VelaFormat/Statement.h"
#include "VelaHistory/HistoryLink.h"
#include "VelaProps/Prop.h"

#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

class TVelaControl;
class TVelaFiler;
class TPropRefList;

// Who hears of a list's changes and answers its questions: the control the properties belong to.
// A list with an event assigned calls the event instead.
class TPropListSink {
public:
    virtual void PropChanging(TPropList* sender, TCustomProp* prop) = 0;
    virtual void PropUpdated(TPropList* sender, TCustomProp* prop) = 0;
    virtual void QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored) = 0;
    virtual void QueryPropReadOnly(TPropList* sender, TCustomProp* prop, bool& isReadOnly) = 0;
    // Asked only when OverridesHistoryAction answers true.
    virtual void QueryPropHistoryAction(TPropList* sender, TCustomProp* prop, THistoryActionClass& actionClass) = 0;
    virtual bool OverridesHistoryAction() const = 0;
    // The history that records the list's changes; nullptr for none.
    virtual THistoryLink* PropHistory() { return nullptr; }

protected:
    ~TPropListSink() = default;
};

// The names of a list made only of literal names, in sorted order, and what adding each next
// name leads to. Layouts are made once per sequence of adds and never freed: their number is
// bounded by the property sets the program's classes make.
struct TPropLayout {
    std::vector<std::string_view> Names;
    // For each sorted place, the place of that name in the order of the adds.
    std::vector<uint32_t> Order;
    struct TStep {
        std::string_view Name;
        const TPropLayout* Next;
        uint32_t Pos;
    };
    // A deque: steps keep their places as more are added.
    mutable std::deque<TStep> Steps;
    // The step taken from here last: the one almost every add takes (controls of a class add
    // their properties in the same order, and classes that share a start take turns).
    mutable const TStep* LastTaken = nullptr;
    mutable std::vector<uint64_t> Index;  // built on the first lookup

    static const TPropLayout* Empty();
    // The step that adding name leads along, or nullptr when no list has taken it from here.
    const TStep* StepFor(std::string_view name) const;
    // The sorted place of name without regard to case, or -1.
    int Find(std::string_view name) const;
};

using TPropChangedEvent = std::function<void(TPropList* sender, TCustomProp* prop)>;
using TPropStoredEvent = std::function<void(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored)>;
using TPropReadOnlyEvent = std::function<void(TPropList* sender, TCustomProp* prop, bool& isReadOnly)>;
using TPropHistoryActionEvent = std::function<void(TPropList* sender, TCustomProp* prop, THistoryActionClass& actionClass)>;

enum TPropListMode { lmNone, lmLoading, lmSaving };

class TPropList {
public:
    explicit TPropList(TVelaControl* owner, TPropListSink* sink = nullptr);
    ~TPropList();
    TPropList(const TPropList&) = delete;
    TPropList& operator=(const TPropList&) = delete;

    TVelaControl* Owner() const { return FOwner; }
    TPropListSink* Sink() const { return FSink; }
    void SetSink(TPropListSink* sink) { FSink = sink; }
    int Count() const { return int(FCount); }
    TCustomProp* Props(int index) const { return FItems[CheckIndex(index)]; }
    std::string_view Names(int index) const { return FItems[CheckIndex(index)]->Name(); }
    TCustomProp* ByName(std::string_view name) const;
    int IndexOf(const TCustomProp* prop) const;

    // Called by the property's constructor. Every control of a class adds the same literal names
    // in the same order: the next name of the sequence is taken here at once, into room at the
    // end of a list that is put in order when it is next read (see Settle); anything else goes
    // along the layout (AddAlong).
    void Add(TCustomProp* prop, TPropName name)
    {
        const TPropLayout::TStep* st = FLayout ? FLayout->LastTaken : nullptr;
        if (st && st->Name.data() == name.Text().data() && st->Name.size() == name.Text().size() &&
            name.IsLiteral() && (FUnsorted || FCount == 0) && FCount < FCapacity && prop->FPropList != this) {
            FItems[FCount++] = prop;
            FUnsorted = true;
            prop->FName = st->Name.data();
            prop->FNameLength = uint16_t(st->Name.size());
            prop->FPropList = this;
            FLayout = st->Next;
            return;
        }
        AddAlong(prop, name);
    }
    void Delete(int index);
    void Clear();
    bool IsNameAvailable(std::string_view name) const;

    bool IsReadOnly(TCustomProp* prop)
    {
        if (LoadingValue && (HistoryState == hsUndo || HistoryState == hsRedo))
            return false;  // a history action may always restore a value
        if (prop->HasOption(poReadOnly))
            return true;
        if (OnPropReadOnly)
            return AskReadOnly(prop);
        bool result = false;
        if (FSink)
            FSink->QueryPropReadOnly(this, prop, result);
        return result;
    }
    bool IsStored(TCustomProp* prop, const std::string& propName);
    TCustomProp* GetSubProp(TCustomProp* prop, const std::string& propName);

    void BeginLoading();
    void BeginSaving();
    void EndLoadSave();
    TPropListMode Mode() const { return FMode; }

    // The property statements of the list, in the order of the names, at the filer's nesting level.
    void SaveProps(TVelaFiler& filer, bool saveAll);
    // One property's statement under name (its own name when empty); false when it is not stored.
    bool SaveProp(TVelaFiler& filer, TCustomProp* prop, bool saveAll, std::string_view name = {});
    // Reads the property statement st (a value or a property block) that the caller read from
    // filer; inLoad: the list is already in loading mode.
    TCustomProp* LoadProp(TVelaFiler& filer, const TVelaStatement& st, bool inLoad);
    void LoadPropDeferred(TVelaFiler& filer, const TVelaStatement& st, TPropRefList* refList);

    // Who reads the object blocks among a block's property statements (a control, its children).
    class TObjectReader {
    public:
        virtual void ReadObject(TVelaFiler& filer, const TVelaStatement& header) = 0;

    protected:
        ~TObjectReader() = default;
    };
    // Reads the statements of a block up to its end: each property statement as LoadProp reads
    // it, each object block through objects (skipped when there is none). The list is in loading
    // mode (see TDeferredLoading).
    void ReadStatements(TVelaFiler& filer, TObjectReader* objects);

    // Holds the list in loading mode with refList for deferred values (as LoadPropDeferred does
    // for one statement) while a reader hands it a block of statements (ReadStatements, or
    // LoadProp(.., true)).
    class TDeferredLoading {
    public:
        TDeferredLoading(TPropList& list, TPropRefList* refList) : FList(list), FSaved(list.RefList)
        {
            list.BeginLoading();
            list.RefList = refList;
        }
        ~TDeferredLoading()
        {
            FList.RefList = FSaved;
            FList.EndLoadSave();
        }
        TDeferredLoading(const TDeferredLoading&) = delete;
        TDeferredLoading& operator=(const TDeferredLoading&) = delete;

    private:
        TPropList& FList;
        TPropRefList* FSaved;
    };

    bool AddTranslation(TVelaControl* source, TVelaControl* target);
    void BeginResolve(TPropRefList* refList);
    void EndResolve();
    bool IsResolving() const { return FResolveCount > 0; }

    TPropRefList* RefList = nullptr;
    // The history that records the changes: the sink's (the control's panel's); nullptr for none.
    THistoryLink* History() const { return FSink ? FSink->PropHistory() : nullptr; }
    bool LoadingValue = false;
    TVelaHistoryState HistoryState = hsIdle;

    // The events; when one is assigned it is called instead of the sink.
    TEventSlot<TPropChangedEvent> OnPropChanged;
    TEventSlot<TPropChangedEvent> OnPropChanging;
    TEventSlot<TPropStoredEvent> OnPropStored;
    TEventSlot<TPropReadOnlyEvent> OnPropReadOnly;
    TEventSlot<TPropHistoryActionEvent> OnPropHistoryAction;

    // The hooks of the setter protocol (events, else the sink).
    void PropChanging(TCustomProp* prop)
    {
        if (OnPropChanging)
            OnPropChanging(this, prop);
        else if (FSink)
            FSink->PropChanging(this, prop);
    }
    void PropChanged(TCustomProp* prop)
    {
        if (OnPropChanged)
            OnPropChanged(this, prop);
        else if (FSink)
            FSink->PropUpdated(this, prop);
    }
    void QueryHistoryAction(TCustomProp* prop, THistoryActionClass& actionClass);

private:
    friend class TCustomProp;
    class TModeScope;
    size_t CheckIndex(int index) const;
    // The read-only question put to the event.
    bool AskReadOnly(TCustomProp* prop);
    void Settle() const;
    // The property at a place in the order of the names, sorted or not.
    TCustomProp* SortedItem(uint32_t k) const { return FUnsorted ? FItems[FLayout->Order[k]] : FItems[k]; }
    // ByName: the place after the last one found, else FindPropHashed.
    TCustomProp* FindProp(std::string_view name) const;
    [[gnu::noinline]] TCustomProp* FindPropHashed(std::string_view name) const;
    // ByName for a list that keeps its own hash of the names.
    [[gnu::noinline]] TCustomProp* ByOwnIndex(std::string_view name) const;
    // Index of the first item whose name is not below name (case-insensitive order).
    size_t LowerBound(std::string_view name) const;
    void Insert(size_t pos, TCustomProp* prop);
    // Moves the items to an array of cap places.
    void Grow(uint32_t cap);
    // Add for any other name: along a step of the layout taken before, else a new one.
    void AddAlong(TCustomProp* prop, TPropName name);
    void AddNew(TCustomProp* prop, TPropName name);
    bool WriteProp(TVelaFiler& filer, TCustomProp* prop, bool saveAll, std::string_view name);
    void WriteComplex(TVelaFiler& filer, TCustomProp* prop, bool saveAll, std::string_view name);
    void WriteValue(TVelaFiler& filer, TCustomProp* prop, const std::string& sub, std::string_view name);
    void ReadBlock(TVelaFiler& filer, TCustomProp* prop);
    // A property block whose header st was read: its statements, or the whole block skipped
    // when no property has its name.
    TCustomProp* LoadPropBlock(TVelaFiler& filer, const TVelaStatement& st);
    void LoadSubBlock(TVelaFiler& filer, const TVelaStatement& st, TCustomProp* owner);
    TCustomProp* LoadValue(TVelaFiler& filer, TCustomProp* owner, const TVelaStatement& st);
    TCustomProp* LoadSubValue(TVelaFiler& filer, TCustomProp* owner, const TVelaStatement& st);
    // A value read for a property (subName: one of its sub-values, or empty for its own value):
    // kept for the end of the load when the property is deferred, set now otherwise.
    void TakeLoadedValue(TCustomProp* target, const std::string& subName, TVariant&& value);

    TVelaControl* FOwner;
    TPropListSink* FSink;
    // The properties sorted by name: in the list itself while they fit (most controls make
    // fewer), else in an array from the block pool.
    static constexpr uint32_t kInlineItems = 16;
    TCustomProp** FItems = FInline;
    uint32_t FCount = 0;
    uint32_t FCapacity = kInlineItems;
    // The items are in the order of their adds, not yet sorted (see Settle).
    mutable bool FUnsorted = false;
    TPropListMode FMode = lmNone;
    int FModeCount = 0;
    int FResolveCount = 0;
    // Where ByName looks first: after the property it found last.
    mutable uint32_t FNextGuess = 0;
    // Every control of a class makes the same properties under the same literal names in the same
    // order: such lists share one immutable layout (the sorted names, where each next name goes,
    // and a hash of the names for lookups). A list that leaves that path (a deletion, a name that
    // is not a literal) keeps its own hash instead.
    const TPropLayout* FLayout;
    mutable std::unique_ptr<std::vector<uint64_t>> FOwnIndex;
    // Names that are not literals, copied for the properties that carry them.
    std::unique_ptr<std::deque<std::string>> FOwnedNames;
    TCustomProp* FInline[kInlineItems];
};

// Compares two names without regard to case, as the list orders them: <0, 0 or >0.
int CompareText(std::string_view a, std::string_view b);

// --- TCustomProp members that need the list ----------------------------------------------------

inline bool TCustomProp::IsReadOnlyNow()
{
    return FPropList ? FPropList->IsReadOnly(this) : HasOption(poReadOnly);
}

template <class Store>
void TCustomProp::Change(Store&& store)
{
    DoBeforeChanged();
    store();
    DoChanged();
}

template <class T, class V>
bool TCustomProp::Assign(T& field, V&& value)
{
    if (field == value || IsReadOnlyNow())
        return false;
    Change([&] { field = std::forward<V>(value); });
    return true;
}
