#include "VelaBase/CloneSources.h"

#include "VelaBase/Clone.h"

#include <algorithm>

void TCloneSources::Add(const TVelaControl* source, TVelaClone* clone)
{
    std::vector<TVelaClone*>& clones = FShown[source];
    if (std::find(clones.begin(), clones.end(), clone) == clones.end())
        clones.push_back(clone);
}

void TCloneSources::Remove(const TVelaControl* source, TVelaClone* clone)
{
    auto it = FShown.find(source);
    if (it == FShown.end())
        return;
    std::erase(it->second, clone);
    if (it->second.empty())
        FShown.erase(it);
}

void TCloneSources::Tell(const TVelaControl* control)
{
    for (const TVelaControl* c = control; c; c = c->Parent()) {
        auto it = FShown.find(c);
        if (it == FShown.end())
            continue;
        // A clone that repaints may make others repaint (a clone of a group holding it): the
        // book may change meanwhile, so the clones told are those of the moment.
        const std::vector<TVelaClone*> clones = it->second;
        for (TVelaClone* clone : clones)
            clone->SourceChanged();
    }
}
