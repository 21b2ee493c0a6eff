// TPropList: the properties of one control, sorted by name without regard to case. It owns them,
// decides which are read-only and which are stored, and writes and reads them as the property
// statements of the document format.
#pragma once

#include "VelaHistory/HistoryLink.h"
#include "VelaProps/Prop.h"

#include <functional>
#include <string>
#include <vector>

class TVelaControl;
class TVelaFiler;
class TPropRefList;

using TPropChangedEvent = std::function<void(TPropList* sender, TCustomProp* prop)>;
using TPropStoredEvent = std::function<void(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored)>;
using TPropReadOnlyEvent = std::function<void(TPropList* sender, TCustomProp* prop, bool& isReadOnly)>;
using TPropHistoryActionEvent = std::function<void(TPropList* sender, TCustomProp* prop, THistoryActionClass& actionClass)>;

enum TPropListMode { lmNone, lmLoading, lmSaving };

class TPropList {
public:
    explicit TPropList(TVelaControl* owner);
    ~TPropList();
    TPropList(const TPropList&) = delete;
    TPropList& operator=(const TPropList&) = delete;

    TVelaControl* Owner() const { return FOwner; }
    int Count() const { return int(FItems.size()); }
    TCustomProp* Props(int index) const { return FItems.at(size_t(index)).Prop; }
    const std::string& Names(int index) const { return FItems.at(size_t(index)).Name; }
    TCustomProp* ByName(const std::string& name) const;
    int IndexOf(const TCustomProp* prop) const;

    void Add(TCustomProp* prop, const std::string& name);
    void Delete(int index);
    void Clear();
    bool IsNameAvailable(const std::string& name) const;

    bool IsReadOnly(TCustomProp* prop);
    bool IsStored(TCustomProp* prop, const std::string& propName);
    TCustomProp* GetSubProp(TCustomProp* prop, const std::string& propName);

    void BeginLoading();
    void BeginSaving();
    void EndLoadSave();
    TPropListMode Mode() const { return FMode; }

    void SaveProps(TVelaFiler& filer, const std::string& indent, bool saveAll);
    bool SaveProp(TVelaFiler& filer, TCustomProp* prop, bool saveAll, std::string name, const std::string& indent);
    TCustomProp* LoadProp(TVelaFiler& filer, const std::string& line, bool inLoad);
    void LoadPropDeferred(TVelaFiler& filer, const std::string& line, TPropRefList* refList);

    bool AddTranslation(TVelaControl* source, TVelaControl* target);
    bool AddIDTranslation(uint32_t readID, uint32_t givenID);
    void BeginResolve(TPropRefList* refList);
    void EndResolve();
    bool IsResolving() const { return FResolveCount > 0; }

    TPropRefList* RefList = nullptr;
    THistory* History = nullptr;
    bool LoadingValue = false;
    TVelaHistoryState HistoryState = hsIdle;

    TPropChangedEvent OnPropChanged;
    TPropChangedEvent OnPropChanging;
    TPropStoredEvent OnPropStored;
    TPropReadOnlyEvent OnPropReadOnly;
    TPropHistoryActionEvent OnPropHistoryAction;

private:
    struct TItem {
        std::string Name;
        TCustomProp* Prop;
    };
    // Index of the first item whose name is not below name (case-insensitive order).
    size_t LowerBound(const std::string& name) const;
    void RebuildIndex() const;
    void WriteComplex(TVelaFiler& filer, TCustomProp* prop, bool saveAll, const std::string& name,
                      const std::string& indent);
    void WriteValue(TVelaFiler& filer, TCustomProp* prop, const std::string& sub, const std::string& name,
                    const std::string& indent);
    void ReadBlock(TVelaFiler& filer, TCustomProp* prop);
    void LoadSubBlock(TVelaFiler& filer, const std::string& line, TCustomProp* owner);
    TCustomProp* LoadValue(TVelaFiler& filer, TCustomProp* owner, const std::string& line);

    TVelaControl* FOwner;
    std::vector<TItem> FItems;
    // Open-addressed hash of the folded names to item indices (-1 = free): lookups by name are
    // the hottest path of loading, and a hash beats a binary search of folding comparisons.
    // Built on the first lookup after a change, so that making a control's properties costs no
    // hashing at all.
    mutable std::vector<int32_t> FIndex;
    mutable bool FIndexDirty = true;
    TPropListMode FMode = lmNone;
    int FModeCount = 0;
    int FResolveCount = 0;
};

// Compares two names without regard to case, as the list orders them: <0, 0 or >0.
int CompareText(const std::string& a, const std::string& b);
