// TOrderedControlSet: controls in the order they were added, each at most once, with a
// membership test that costs no list search, so that documents with very many controls don't pay
// one per control. The panel keeps its detached controls and its selection in one each.
#pragma once

#include <unordered_set>
#include <vector>

class TVelaControl;

class TOrderedControlSet {
public:
    const std::vector<TVelaControl*>& List() const { return FList; }
    bool Contains(const TVelaControl* control) const { return FSet.count(control) != 0; }
    bool Empty() const { return FList.empty(); }
    TVelaControl* Back() const { return FList.back(); }
    // False when the control is there already.
    bool Add(TVelaControl* control)
    {
        if (!FSet.insert(control).second)
            return false;
        FList.push_back(control);
        return true;
    }
    // False when the control is not there. Searched from the back: controls mostly leave newest
    // first.
    bool Remove(const TVelaControl* control)
    {
        if (!FSet.erase(control))
            return false;
        for (size_t i = FList.size(); i-- > 0;)
            if (FList[i] == control) {
                FList.erase(FList.begin() + long(i));
                break;
            }
        return true;
    }

private:
    std::vector<TVelaControl*> FList;
    std::unordered_set<const TVelaControl*> FSet;
};
