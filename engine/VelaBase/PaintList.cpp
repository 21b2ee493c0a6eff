/*
 * Keeps copies of the view's paint context, so that a nested paint can change it and the outer one
 * gets it back. The first entry is kept for reuse; deeper ones live from Save to Restore. Each
 * entry goes back through Restore.
 */
#include "VelaBase/PaintList.h"

#include "VelaBase/PanelView.h"

TVelaPaintContext* TVelaPaintList::Save(TCanvas* canvas)
{
    TVelaPaintContext* entry;
    if (!FEntries.empty() && !FInUse) {
        entry = FEntries.front().get();
    } else {
        FEntries.push_back(std::make_unique<TVelaPaintContext>());
        entry = FEntries.back().get();
    }
    FInUse = true;
    *entry = FView->GetPaintContext();
    // A nested Save makes the size 2, so Outermost is 0 there.
    entry->Outermost = FEntries.size() == 1;
    entry->Canvas = canvas;
    return entry;
}

void TVelaPaintList::Restore(TVelaPaintContext* entry)
{
    if (!entry)
        return;
    FView->SetPaintContext(*entry);
    if (!FEntries.empty() && entry == FEntries.front().get()) {
        FInUse = false;
        return;
    }
    for (size_t i = 1; i < FEntries.size(); ++i)
        if (FEntries[i].get() == entry) {
            FEntries.erase(FEntries.begin() + long(i));
            return;
        }
}

void TVelaPaintList::Clear()
{
    FEntries.clear();
    FInUse = false;
}
