// TPropList: the properties of one control, sorted by name without regard to case. It owns them,
// decides which are read-only and which are stored, and writes and reads them as the property
// statements of the document format.
#pragma once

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
    mutable const TStep* First = nullptr;
    mutable std::vector<uint64_t> Index;  // built on the first lookup

    static const TPropLayout* Empty();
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
    int Count() const { return int(FCount); }
    TCustomProp* Props(int index) const { return FItems[CheckIndex(index)]; }
    std::string_view Names(int index) const { return FItems[CheckIndex(index)]->Name(); }
    TCustomProp* ByName(std::string_view name) const;
    int IndexOf(const TCustomProp* prop) const;

    void Add(TCustomProp* prop, TPropName name)
    {
        // The common case inline: the next name of the class's usual sequence, room at the end.
        if (const TPropLayout::TStep* st = FLayout ? FLayout->First : nullptr) {
            std::string_view text = name.Text();
            if (st->Name.data() == text.data() && st->Name.size() == text.size() && name.IsLiteral() &&
                (FUnsorted || FCount == 0) && FCount < FCapacity && prop->FPropList != this) {
                FItems[FCount++] = prop;
                FUnsorted = true;
                prop->FName = text.data();
                prop->FNameLength = uint16_t(text.size());
                prop->FPropList = this;
                FLayout = st->Next;
                return;
            }
        }
        AddAlongLayout(prop, name);
    }
    // Room for n properties before they are added (a control whose class knows its count).
    void Reserve(uint32_t n);
    void Delete(int index);
    void Clear();
    bool IsNameAvailable(std::string_view name) const;

    bool IsReadOnly(TCustomProp* prop)
    {
        if (LoadingValue && (HistoryState == hsUndo || HistoryState == hsRedo) && History)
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

    void SaveProps(TVelaFiler& filer, std::string_view indent, bool saveAll);
    bool SaveProp(TVelaFiler& filer, TCustomProp* prop, bool saveAll, std::string_view name, std::string_view indent);
    TCustomProp* LoadProp(TVelaFiler& filer, std::string_view line, bool inLoad)
    {
        return inLoad ? LoadStatement(filer, line) : LoadOutsideLoading(filer, line);
    }
    void LoadPropDeferred(TVelaFiler& filer, std::string_view line, TPropRefList* refList);

    // Holds the list in loading mode with refList for deferred values (as LoadPropDeferred does
    // for one statement) while a reader hands it a block of statements with LoadProp(.., true).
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
    bool AddIDTranslation(uint32_t readID, uint32_t givenID);
    void BeginResolve(TPropRefList* refList);
    void EndResolve();
    bool IsResolving() const { return FResolveCount > 0; }

    TPropRefList* RefList = nullptr;
    THistory* History = nullptr;
    bool LoadingValue = false;
    // Set by the owner around the statements of a block it reads while nobody hears its changes,
    // when CanLoadQuietly: properties with poQuietLoad then store plain values straight, and
    // count them here for the owner to note as one change.
    bool QuietLoading = false;
    uint32_t QuietValues = 0;
    // No event of the list and no history wants to hear of the changes.
    bool CanLoadQuietly() const { return !OnPropChanging && !OnPropChanged && !History; }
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
    size_t CheckIndex(int index) const;
    // The read-only question put to the event.
    bool AskReadOnly(TCustomProp* prop);
    void Settle() const;
    // Index of the first item whose name is not below name (case-insensitive order).
    size_t LowerBound(std::string_view name) const;
    void Insert(size_t pos, TCustomProp* prop);
    // Moves the items to an array of cap places (from the current arena when there is one).
    void Grow(uint32_t cap);
    void AddAlongLayout(TCustomProp* prop, TPropName name);
    // Add for a name the list's layout has not seen added next (kept out of the common path).
    [[gnu::noinline]] void AddNew(TCustomProp* prop, TPropName name);
    // SaveProp in the saving mode already set.
    bool WriteProp(TVelaFiler& filer, TCustomProp* prop, bool saveAll, std::string_view name,
                   std::string_view indent);
    void WriteComplex(TVelaFiler& filer, TCustomProp* prop, bool saveAll, std::string_view name,
                      std::string_view indent);
    void WriteValue(TVelaFiler& filer, TCustomProp* prop, const std::string& sub, std::string_view name,
                    std::string_view indent);
    // LoadProp for a list not yet in loading mode: the mode is held around the statement.
    TCustomProp* LoadOutsideLoading(TVelaFiler& filer, std::string_view line);
    // One statement of a block, the list being in loading mode.
    TCustomProp* LoadStatement(TVelaFiler& filer, std::string_view line);
    void ReadBlock(TVelaFiler& filer, TCustomProp* prop);
    void LoadSubBlock(TVelaFiler& filer, std::string_view line, TCustomProp* owner);
    TCustomProp* LoadValue(TVelaFiler& filer, TCustomProp* owner, std::string_view line);
    // The property a value line names when it is written as the engine writes it and names one
    // of the next few properties, with its value text; else nullptr.
    inline TCustomProp* FindNextNamed(std::string_view line, std::string_view& value) const;
    // A value that needs decoding (a list, data, a quoted text, a deferred or a sub-value).
    void LoadGeneralValue(TVelaFiler& filer, TCustomProp* target, std::string_view subNameText,
                          std::string_view valueText, bool deferred);

    TVelaControl* FOwner;
    TPropListSink* FSink;
    // The properties sorted by name; the array comes from the control's arena while it builds its
    // properties, else from the heap.
    TCustomProp** FItems = nullptr;
    uint32_t FCount = 0;
    uint32_t FCapacity = 0;
    bool FItemsOnHeap = false;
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
};

// Compares two names without regard to case, as the list orders them: <0, 0 or >0.
int CompareText(std::string_view a, std::string_view b);

// --- TCustomProp members that need the list ----------------------------------------------------

inline bool TCustomProp::IsReadOnlyNow()
{
    return FPropList ? FPropList->IsReadOnly(this) : HasOption(poReadOnly);
}

inline bool TCustomProp::TakesQuietValue()
{
    return HasOption(poQuietLoad) && FPropList && FPropList->QuietLoading && !FHasLink && !FPropList->IsReadOnly(this);
}

inline void TCustomProp::CountQuietValue() { ++FPropList->QuietValues; }
