// TPropRefList: loaded values that refer to other document objects wait here until the whole
// document or clipboard content is loaded; then they are applied, last queued first. While they
// are applied, the list maps source controls to their loaded copies.
#pragma once

#include "VelaUtils/Variant.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TCustomProp;
class TVelaControl;

class TPropRefList {
public:
    TPropRefList() = default;
    TPropRefList(const TPropRefList&) = delete;
    TPropRefList& operator=(const TPropRefList&) = delete;

    // Queues a value (the entry takes it over); the index of the entry.
    int Add(TCustomProp* prop, const std::string& propName, TVariant&& value);
    bool AddTranslation(TVelaControl* source, TVelaControl* target);
    TVelaControl* Translate(TVelaControl* control) const;
    // Identifiers renumbered while loading: the ID read from a document and the one given.
    bool AddIDTranslation(uint32_t readID, uint32_t givenID);
    uint32_t TranslateID(uint32_t readID) const;  // 0 when there is none
    void Clear();
    void ResolveAll();
    // Drops every queued entry of prop (the property is going away before the queue resolves).
    void RemoveProp(const TCustomProp* prop);

    int Count() const { return int(FEntries.size()); }

private:
    struct TEntry {
        TCustomProp* Prop;
        std::string PropName;
        TVariant Value;
    };
    std::vector<TEntry> FEntries;
    // Queued entries per property, built on the first removal while entries wait: freeing a
    // control mid-load asks about each of its properties, and most have nothing queued, so the
    // answer must not cost a pass over the queue. Loads that free nothing never build it.
    std::unique_ptr<std::unordered_map<const TCustomProp*, int>> FQueued;
    std::unique_ptr<std::unordered_map<TVelaControl*, TVelaControl*>> FTranslations;
    std::unique_ptr<std::unordered_set<TVelaControl*>> FIdentities;
    std::unique_ptr<std::unordered_map<uint32_t, uint32_t>> FIDs;
};
