// TPropList: the properties of one control, sorted by name without regard to case. It owns them,
// decides which are read-only and which are stored, and writes and reads them as the property
// statements of the document format.
#pragma once

#include "VelaFormat/Statement.h"
#include "VelaHistory/HistoryLink.h"
#include "VelaProps/Prop.h"

#include <cstddef>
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
    // The control whose list it is (the list's Owner); nullptr for none.
    virtual TVelaControl* PropOwner() { return nullptr; }
    virtual void PropChanging(TPropList* sender, TCustomProp* prop) = 0;
    virtual void PropUpdated(TPropList* sender, TCustomProp* prop) = 0;
    virtual void QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored) = 0;
    virtual void QueryPropReadOnly(TPropList* sender, TCustomProp* prop, bool& isReadOnly) = 0;
    // Asked only when OverridesHistoryAction answers true.
    virtual void QueryPropHistoryAction(TPropList* sender, TCustomProp* prop, THistoryActionClass& actionClass) = 0;
    virtual bool OverridesHistoryAction() const = 0;
    // The history that records the list's changes; nullptr for none.
    virtual THistoryLink* PropHistory() { return nullptr; }
    // In a quiet load (see TQuietLoad), a loaded value of a deferred property that the owner
    // applies at once because the queue would apply the very same at the end of the load; false
    // queues it as usual.
    virtual bool TakeDeferredValue(TPropList* sender, TCustomProp* prop, const TVariant& value) = 0;

protected:
    ~TPropListSink() = default;
};

// The names of a list's properties, and how to find them: in the order the properties were added
// (a property keeps its place there as its index), in the order of the names without regard to
// case, and a hash of the folded names. Every control of a class makes the same properties under
// the same literal names in the same order, so each class has one table of its own (ForClass),
// made from its first control and read-only after that: it also says where each property lies
// in the block that holds a control's properties together. A list that leaves its class's way (a
// name that is not a literal, a deletion, a property added later) or has no class keeps a table
// of its own.
class TPropTable {
public:
    TPropTable() = default;
    template <class T>
    static TPropTable& ForClass()
    {
        // One per class, made once and kept: properties may still go while static objects are
        // destroyed.
        static TPropTable* table = new TPropTable(tsNew);
        return *table;
    }
    int Count() const { return int(FNames.size()); }
    // The name of the property added as the index-th.
    std::string_view Name(int index) const { return FNames[size_t(index)]; }
    // The index of the property whose name is name without regard to case, or -1. With next, a
    // reader that goes through names in their order: the place to look first, moved on past the
    // name found.
    int Find(std::string_view name, uint32_t* next = nullptr) const;
    // The index of the property at a place in the order of the names.
    int Sorted(int place) const { return int(FSorted[size_t(place)]); }
    // The first place in the order of the names whose name is not below name.
    size_t LowerBound(std::string_view name) const;

private:
    friend class TPropList;
    enum TState : uint8_t { tsNew, tsMaking, tsShared, tsOwn };
    explicit TPropTable(TState state) : FState(state) {}
    void Append(std::string_view name);
    void Remove(int index);
    void BuildIndex();
    void BuildPlaces();
    // A class table made from the list of the class's first control.
    void Share(const class TPropList& made, const std::vector<uint32_t>& sizes);

    TState FState = tsOwn;
    std::vector<std::string_view> FNames;
    std::vector<uint32_t> FSorted;
    std::vector<uint32_t> FPlaces;  // the place of each index in FSorted
    std::vector<uint64_t> FIndex;  // slot: hash << 32 | index + 1; 0 is free
    // A class table: the place and size of each property in a control's block, and the block's size.
    std::vector<uint32_t> FOffsets;
    std::vector<uint32_t> FSizes;
    uint32_t FBlockSize = 0;
    // An own table: names that are not literals, copied.
    std::deque<std::string> FOwnedNames;
};

using TPropChangedEvent = std::function<void(TPropList* sender, TCustomProp* prop)>;
using TPropStoredEvent = std::function<void(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored)>;
using TPropReadOnlyEvent = std::function<void(TPropList* sender, TCustomProp* prop, bool& isReadOnly)>;
using TPropHistoryActionEvent = std::function<void(TPropList* sender, TCustomProp* prop, THistoryActionClass& actionClass)>;

enum TPropListMode : uint8_t { lmNone, lmLoading, lmSaving };

// The events of a list; when one is assigned it is called instead of the sink. A list that is no
// control's (a test's, a tool's) may hear its changes this way; a control's list has none.
struct TPropListEvents {
    TEventSlot<TPropChangedEvent> OnPropChanged;
    TEventSlot<TPropChangedEvent> OnPropChanging;
    TEventSlot<TPropStoredEvent> OnPropStored;
    TEventSlot<TPropReadOnlyEvent> OnPropReadOnly;
    TEventSlot<TPropHistoryActionEvent> OnPropHistoryAction;
};

class TPropList {
public:
    explicit TPropList(TPropListSink* sink = nullptr);
    ~TPropList();
    TPropList(const TPropList&) = delete;
    TPropList& operator=(const TPropList&) = delete;

    // The control the properties belong to: the sink's.
    TVelaControl* Owner() const { return FSink ? FSink->PropOwner() : nullptr; }
    TPropListSink* Sink() const { return FSink; }
    void SetSink(TPropListSink* sink) { FSink = sink; }
    int Count() const { return int(FCount); }
    // By place in the order of the names.
    TCustomProp* Props(int index) const { return Item(Table().Sorted(CheckIndex(index))); }
    std::string_view Names(int index) const { return Table().Name(Table().Sorted(CheckIndex(index))); }
    TCustomProp* ByName(std::string_view name) const { return Find(name, nullptr); }
    int IndexOf(const TCustomProp* prop) const;
    // The property added as the index-th (an owner's accessors of the properties it made first).
    TCustomProp* Added(int index) const { return Item(index); }

    // Called by the property's constructor: the list takes the property under name (which may
    // raise "Property %s already exist"). A control of a class whose table is made takes the
    // class's next property, already in its place in the control's block, at once.
    void Add(TCustomProp* prop, TPropName name)
    {
        if (FBlock && FCount < FTable->FNames.size() && name.Text().data() == FTable->FNames[FCount].data() &&
            name.IsLiteral() && reinterpret_cast<char*>(prop) == FBlock + FTable->FOffsets[FCount]) {
            prop->FIndex = uint16_t(FCount++);
            prop->FHome = uint16_t(FTable->FOffsets[prop->FIndex]);
            prop->FInBlock = true;
            return;
        }
        AddOwn(prop, name);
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
        if (FHasEvents)
            return AskReadOnly(prop);
        bool result = false;
        if (FSink)
            FSink->QueryPropReadOnly(this, prop, result);
        return result;
    }
    bool IsStored(TCustomProp* prop, const std::string& propName);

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

    // Holds the list open for the properties its control makes for its class (the control's
    // MakeProps): the first control of a class makes the class's table, every later one finds
    // its properties' places in one block.
    class TClassScope {
    public:
        TClassScope(TPropList& list, TPropTable& table);
        ~TClassScope();
        TClassScope(const TClassScope&) = delete;
        TClassScope& operator=(const TClassScope&) = delete;

    private:
        TPropList& FList;
        TPropTable& FTable;
        TPropList* FSaved;
        bool FMaking;
    };
    // The place for a new property of size bytes in the block of the list being made, or nullptr.
    static void* TakePlace(std::size_t size)
    {
        TPropList* l = FMade;
        if (!l || !l->FBlock || l->FOwn || l->FCount >= l->FTable->FSizes.size() || l->FTable->FSizes[l->FCount] != size)
            return nullptr;
        return l->FBlock + l->FTable->FOffsets[l->FCount];
    }
    // Whether p lies in the block of the list being made (a property whose construction failed).
    // A block starts with the list it belongs to, for its properties to find.
    static bool InMadeBlock(const void* p)
    {
        TPropList* l = FMade;
        const char* c = static_cast<const char*>(p);
        return l && l->FBlock && c >= l->FBlock && c < l->FBlock + l->FTable->FBlockSize;
    }
    // A quiet load of the list (see TVelaControl::TQuietLoad, which opens it): properties marked
    // poQuietLoad store their values without the setter's announcements; Stored tells the owner
    // whether one did, so that it settles what its hooks would have done.
    class TQuietLoad {
    public:
        TQuietLoad(TPropList& list, bool quiet)
            : FList(list), FSavedQuiet(list.FQuietLoading), FSavedStored(list.FQuietStored)
        {
            list.FQuietLoading = quiet && list.CanLoadQuietly();
            list.FQuietStored = false;
        }
        ~TQuietLoad()
        {
            FList.FQuietLoading = FSavedQuiet;
            FList.FQuietStored = FSavedStored || FList.FQuietStored;
        }
        bool Stored() const { return FList.FQuietStored; }
        TQuietLoad(const TQuietLoad&) = delete;
        TQuietLoad& operator=(const TQuietLoad&) = delete;

    private:
        TPropList& FList;
        bool FSavedQuiet;
        bool FSavedStored;
    };

    bool AddTranslation(TVelaControl* source, TVelaControl* target);
    void BeginResolve(TPropRefList* refList);
    void EndResolve();
    bool IsResolving() const { return FResolveCount > 0; }

    // The history that records the changes: the sink's (the control's panel's); nullptr for none.
    THistoryLink* History() const { return FSink ? FSink->PropHistory() : nullptr; }
    // No event of the list and no history wants to hear of the changes.
    bool CanLoadQuietly() const
    {
        if (const TPropListEvents* e = FindEvents(); e && (e->OnPropChanging || e->OnPropChanged))
            return false;
        THistoryLink* h = History();
        return !h || !h->IsRecording();
    }
    // Inside a quiet load (see TQuietLoad).
    bool IsLoadingQuietly() const { return FQuietLoading; }

    // The list's events, made on first use and kept aside (few lists have any) until the list goes.
    TPropListEvents& Events();
    // The events, or nullptr when none were made.
    const TPropListEvents* FindEvents() const { return FHasEvents ? EventsAside() : nullptr; }

    // The hooks of the setter protocol (events, else the sink).
    void PropChanging(TCustomProp* prop)
    {
        if (const TPropListEvents* e = FindEvents(); e && e->OnPropChanging)
            e->OnPropChanging(this, prop);
        else if (FSink)
            FSink->PropChanging(this, prop);
    }
    void PropChanged(TCustomProp* prop)
    {
        if (const TPropListEvents* e = FindEvents(); e && e->OnPropChanged)
            e->OnPropChanged(this, prop);
        else if (FSink)
            FSink->PropUpdated(this, prop);
    }
    void QueryHistoryAction(TCustomProp* prop, THistoryActionClass& actionClass);

private:
    friend class TCustomProp;
    friend class TPropTable;
    class TModeScope;
    int CheckIndex(int index) const;
    const TPropTable& Table() const { return FOwn ? FOwn->Table : *FTable; }
    TCustomProp* Find(std::string_view name, uint32_t* next) const
    {
        const int i = Table().Find(name, next);
        return i < 0 || uint32_t(i) >= FCount ? nullptr : Item(i);
    }
    // The property added as the index-th.
    TCustomProp* Item(int index) const
    {
        return FOwn ? FOwn->Items[size_t(index)] : reinterpret_cast<TCustomProp*>(FBlock + FTable->FOffsets[size_t(index)]);
    }
    // The read-only question put to the event, else to the sink.
    bool AskReadOnly(TCustomProp* prop);
    const TPropListEvents* EventsAside() const;
    // Add for a list with a table of its own (made here from the class's when the list leaves it).
    void AddOwn(TCustomProp* prop, TPropName name);
    void MakeOwn();
    void Destroy(TCustomProp* prop);
    bool WriteProp(TVelaFiler& filer, TCustomProp* prop, bool saveAll, std::string_view name);
    void WriteComplex(TVelaFiler& filer, TCustomProp* prop, bool saveAll, std::string_view name);
    void WriteValue(TVelaFiler& filer, TCustomProp* prop, const std::string& sub, std::string_view name);
    void ReadBlock(TVelaFiler& filer, TCustomProp* prop);
    // A property block whose header st was read: its statements, or the whole block skipped
    // when no property has its name.
    // next: as TPropTable::Find takes it.
    TCustomProp* LoadPropBlock(TVelaFiler& filer, const TVelaStatement& st, uint32_t* next);
    TCustomProp* LoadValue(TVelaFiler& filer, const TVelaStatement& st, uint32_t* next);
    TCustomProp* LoadSubValue(TVelaFiler& filer, TCustomProp* owner, const TVelaStatement& st);
    // A value read for a property (subName: one of its sub-values, or empty for its own value):
    // kept for the end of the load when the property is deferred, set now otherwise.
    void TakeLoadedValue(TCustomProp* target, const std::string& subName, TVariant&& value);

    // The list whose class properties are being made (see TClassScope).
    static TPropList* FMade;

    TPropListSink* FSink;
    // The class's table and the block that holds the properties in its places; or, for a list
    // that keeps its own table, the table and the properties in the order of their adds (FOwn).
    const TPropTable* FTable = nullptr;
    char* FBlock = nullptr;
    struct TOwn {
        TPropTable Table;
        std::vector<TCustomProp*> Items;
        // While the class's first control makes its properties: the size of each.
        std::vector<uint32_t> Sizes;
        bool Making = false;
        bool AllLiteral = true;
    };
    std::unique_ptr<TOwn> FOwn;

    // Every control has a list: the small fields lie together, the public ones among them.
public:
    TPropRefList* RefList = nullptr;
    TVelaHistoryState HistoryState = hsIdle;
    bool LoadingValue = false;

private:
    TPropListMode FMode = lmNone;
    bool FQuietLoading : 1 = false;  // see TQuietLoad
    bool FQuietStored : 1 = false;
    bool FHasEvents : 1 = false;  // see Events
    // Nesting counts of BeginLoading/BeginSaving and of BeginResolve.
    uint16_t FModeCount = 0;
    uint16_t FResolveCount = 0;
    uint32_t FCount = 0;
};

// Compares two names without regard to case, as the list orders them: <0, 0 or >0.
int CompareText(std::string_view a, std::string_view b);

// --- TCustomProp members that need the list ----------------------------------------------------

inline TPropList* TCustomProp::PropList() const
{
    if (FHome)
        return *reinterpret_cast<TPropList* const*>(reinterpret_cast<const char*>(this) - FHome);
    return FAside ? ListAside() : nullptr;
}

inline std::string_view TCustomProp::Name() const
{
    const TPropList* list = PropList();
    return list ? list->Table().Name(FIndex) : std::string_view();
}

inline bool TCustomProp::IsReadOnlyNow()
{
    TPropList* list = PropList();
    return list ? list->IsReadOnly(this) : HasOption(poReadOnly);
}

inline bool TCustomProp::GoesUnheard() const
{
    if (!HasOption(poQuietLoad) || FHasLink)
        return false;
    const TPropList* list = PropList();
    return list && list->FQuietLoading;
}

template <class Store>
void TCustomProp::Change(Store&& store)
{
    if (GoesUnheard()) {
        store();
        PropList()->FQuietStored = true;
        return;
    }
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
