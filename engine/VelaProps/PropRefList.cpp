/*
 * Holds values back during a load and hands them to their properties once ResolveAll runs, passing
 * this object to each property's list for the time its value is set. Control and ID pairs recorded
 * meanwhile stay available until the queue is done. Entries keep plain pointers, so a property
 * freed earlier has to leave through RemoveProp.
 */
#include "VelaProps/PropRefList.h"

#include "VelaProps/PropList.h"
#include "VelaUtils/FlagScope.h"

#include <algorithm>

int TPropRefList::Add(TCustomProp* prop, const std::string& propName, TVariant&& value)
{
    // Sub-property names are short; a longer one cannot name anything.
    FEntries.push_back({prop, propName.size() <= 255 ? propName : propName.substr(0, 255), std::move(value)});
    // Once the counts exist they must cover every new entry, or RemoveProp would take prop for one
    // with nothing queued and leave its pointer behind.
    if (FQueued)
        ++(*FQueued)[prop];
    return int(FEntries.size()) - 1;
}

bool TPropRefList::AddTranslation(TVelaControl* source, TVelaControl* target)
{
    if (!source || !target)
        return false;
    if (source == target) {
        if (!FIdentities)
            FIdentities = std::make_unique<std::unordered_set<TVelaControl*>>();
        FIdentities->insert(source);
        return true;
    }
    if (!FTranslations)
        FTranslations = std::make_unique<std::unordered_map<TVelaControl*, TVelaControl*>>();
    // The first target wins: a second one for the same source is refused with false.
    return FTranslations->emplace(source, target).second;
}

TVelaControl* TPropRefList::Translate(TVelaControl* control) const
{
    if (FIdentities && FIdentities->count(control))
        return control;
    if (FTranslations) {
        auto it = FTranslations->find(control);
        if (it != FTranslations->end())
            return it->second;
    }
    return nullptr;
}

bool TPropRefList::AddIDTranslation(uint32_t readID, uint32_t givenID)
{
    // Zero is TranslateID's answer for no match, so it cannot stand on either side.
    if (readID == 0 || givenID == 0)
        return false;
    if (!FIDs)
        FIDs = std::make_unique<std::unordered_map<uint32_t, uint32_t>>();
    return FIDs->emplace(readID, givenID).second;
}

uint32_t TPropRefList::TranslateID(uint32_t readID) const
{
    if (!FIDs)
        return 0;
    auto it = FIDs->find(readID);
    return it == FIDs->end() ? 0 : it->second;
}

void TPropRefList::Clear()
{
    FEntries.clear();
    FQueued.reset();
    FTranslations.reset();
    FIdentities.reset();
    FIDs.reset();
}

void TPropRefList::ResolveAll()
{
    while (!FEntries.empty()) {
        TEntry& e = FEntries.back();
        const TCustomProp* prop = e.Prop;
        TPropList* list = e.Prop->PropList();
        if (list)
            list->BeginResolve(this);
        // Runs at the end of each pass, also when SetPropValue throws, so that EndResolve pairs
        // with BeginResolve.
        TScopeEnd endResolve([list] {
            if (list)
                list->EndResolve();
        });
        // An error leaves this entry and the ones not yet applied in the queue.
        e.Prop->SetPropValue(e.PropName, e.Value);
        // A property with two entries goes from 2 to 1 here and loses its count with the second.
        if (FQueued) {
            auto q = FQueued->find(prop);
            if (q != FQueued->end() && --q->second <= 0)
                FQueued->erase(q);
        }
        FEntries.pop_back();
    }
    // Reached only with an empty queue; after an error the maps stay for the entries still
    // waiting.
    FQueued.reset();
    FTranslations.reset();
    FIdentities.reset();
    FIDs.reset();
}

void TPropRefList::RemoveProp(const TCustomProp* prop)
{
    if (FEntries.empty())
        return;
    if (!FQueued) {
        FQueued = std::make_unique<std::unordered_map<const TCustomProp*, int>>();
        for (const TEntry& e : FEntries)
            ++(*FQueued)[e.Prop];
    }
    if (FQueued->erase(prop) == 0)
        return;
    FEntries.erase(std::remove_if(FEntries.begin(), FEntries.end(),
                                  [prop](const TEntry& e) { return e.Prop == prop; }),
                   FEntries.end());
}
