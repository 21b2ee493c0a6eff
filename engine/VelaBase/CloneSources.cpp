#include "VelaBase/CloneSources.h"

#include "VelaBase/Clone.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

using TBook = std::unordered_map<const TVelaControl*, std::vector<TVelaClone*>>;

// Never destroyed: clones may outlive the end of the program's static objects (a panel held by
// one of them), and still leave the book as they go.
TBook& Book()
{
    static TBook* book = new TBook;
    return *book;
}

}  // namespace

void TCloneSources::Add(const TVelaControl* source, TVelaClone* clone)
{
    std::vector<TVelaClone*>& clones = Book()[source];
    if (clones.empty())
        ++FSources;
    if (std::find(clones.begin(), clones.end(), clone) == clones.end())
        clones.push_back(clone);
}

void TCloneSources::Remove(const TVelaControl* source, TVelaClone* clone)
{
    auto it = Book().find(source);
    if (it == Book().end())
        return;
    std::erase(it->second, clone);
    if (it->second.empty()) {
        Book().erase(it);
        --FSources;
    }
}

const std::vector<TVelaClone*>& TCloneSources::Showing(const TVelaControl* control)
{
    static const std::vector<TVelaClone*> none;
    auto it = Book().find(control);
    return it == Book().end() ? none : it->second;
}

void TCloneSources::Tell(const TVelaControl* control)
{
    for (const TVelaControl* c = control; c; c = c->Parent()) {
        auto it = Book().find(c);
        if (it == Book().end())
            continue;
        // A clone that repaints may make others repaint (a clone of a group holding it): the
        // book may change meanwhile, so the clones told are those of the moment.
        const std::vector<TVelaClone*> clones = it->second;
        for (TVelaClone* clone : clones)
            clone->SourceChanged();
    }
}

void TCloneSources::TellPanel(const TVelaPanel* panel)
{
    std::vector<TVelaClone*> clones;
    for (const auto& [source, showing] : Book())
        if (source->Owner() == panel)
            clones.insert(clones.end(), showing.begin(), showing.end());
    // As in Tell, the clones told are those of the moment.
    for (TVelaClone* clone : clones)
        clone->SourceChanged();
}
