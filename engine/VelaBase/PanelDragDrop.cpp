// Drag and drop between panels: the drag object made from the selection, the drag over a panel
// and the drop.
#include "VelaBase/PanelDragDrop.h"

#include "VelaBase/Group.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/PanelClipboard.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/Units.h"
#include "platform/Streams.h"

// Moves controls between panels as a text copy held in a group. StartDrag writes the selection out
// and reads it back into that group, DragOver shows the group in the target panel, DragDrop
// dissolves it there, and EndDrag deletes the originals in the source panel. FCurrent is the
// object now over this panel, and FCarried holds the IDs to delete after a drop. The overloads
// taking TDragData find the source first, building one in FForeign from the text when the data
// holds no object.
TVelaPanelDragDrop::~TVelaPanelDragDrop() = default;

std::unique_ptr<TVelaDragObject> TVelaPanelDragDrop::CreateDragObject(TVelaControl* control, bool childrenOnly,
                                                                      bool selectionOnly, const std::string& groupName)
{
    // The copy travels in the text form, also out of a document read in binary form: the
    // filer reads it back as text.
    TMemoryStream stream;
    {
        TValueScope<bool> textForm(FPanel.SaveAsBinary, false);
        // The writer lives only in this block, so it is gone, and SaveAsBinary restored, before
        // the stream's text is used.
        auto writer = FPanel.CreateFiler(&stream, fpCopying, false);
        FPanel.SaveToFiler(*writer, selectionOnly, control, childrenOnly);
    }
    const TRect sel = selectionOnly ? FPanel.SelectionRect() : TRect{};
    return ReadDragObject(stream.Data(), sel, control, selectionOnly, groupName);
}

// Builds the carrying group from text, for a local drag as well as for data from elsewhere. The
// drag object takes the group at once, so a failure while reading does not leave it without an
// owner.
std::unique_ptr<TVelaDragObject> TVelaPanelDragDrop::ReadDragObject(const std::string& text, const TRect& selectionRect,
                                                                    TVelaControl* control, bool selectionOnly,
                                                                    const std::string& groupName)
{
    THistorySuspension quiet(FPanel.History());
    TMemoryStream in(text);
    auto filer = FPanel.CreateFiler(&in, fpCopying, false);
    filer->SetTotal(filer->StreamSize());
    TControlPtr<TVelaControl> made = TVelaControl::CreateInstance<TVelaGroup>(&FPanel, nullptr, nullptr);
    auto object = std::make_unique<TVelaDragObject>(made.release(), 0, 0, &FPanel);
    object->SetText(text);
    TVelaControl* group = object->Control();
    {
        TVelaLoadingLevel loading(&FPanel);
        group->SetID(0);
        group->IDProp()->Options |= poReadOnly;  // it never receives an ID
        TVelaStatement st;
        filer->ReadHeader(st);
        std::vector<TVelaControl*> loaded;
        while (filer->ReadStatement(st)) {
            if (st.Kind == skEnd)
                break;
            if (st.Kind == skObject) {
                if (TVelaControl* c = FPanel.LoadControl(*filer, group, st, false))
                    loaded.push_back(c);
            } else if (st.Kind == skProperty) {
                // Properties at the top level of the text belong to no control being loaded, so
                // they are passed over to keep the reader in step.
                filer->SkipBlock();
            }
        }
        TRect r = selectionOnly ? selectionRect : control ? control->DocRect() : TRect{};
        if (selectionOnly && IsRectEmpty(r) && !loaded.empty()) {
            // Controls from elsewhere: their own bounds.
            r = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
            // The inverted start lets the first control set all four edges. Controls at (100,50)
            // sized 200x100 and at (400,80) sized 100x300 give 100, 50, 500, 380. Right and bottom
            // are added in 64 bits and clamped, so they cannot wrap.
            for (TVelaControl* c : loaded)
                r = {std::min(r.Left, c->Left()), std::min(r.Top, c->Top()),
                     std::max(r.Right, SaturateToInt32(int64_t(c->Left()) + c->Width())),
                     std::max(r.Bottom, SaturateToInt32(int64_t(c->Top()) + c->Height()))};
        }
        // The group's content is relative to the group.
        if (selectionOnly)
            for (TVelaControl* c : loaded) {
                TControlUpdateLock lock(*c);
                // With those bounds the two controls move to (0,0) and (300,30), and the group
                // placed at (100,50) puts them back where they were.
                c->SetLeft(c->Left() - r.Left);
                c->SetTop(c->Top() - r.Top);
            }
        // A given name wins; the control's own name serves only when groupName is empty.
        group->SetName(control && groupName.empty() ? control->Name() : groupName);
        group->SetLeft(r.Left);
        group->SetTop(r.Top);
        // The group is kept at least 1 by 1, even when the rectangle is empty.
        group->SetWidth(std::max(1, r.Width()));
        group->SetHeight(std::max(1, r.Height()));
        loading.End();
    }
    return object;
}

std::unique_ptr<TVelaDragObject> TVelaPanelDragDrop::StartDrag(bool automatic)
{
    if (FPanel.Selection().empty())
        return nullptr;
    std::unique_ptr<TVelaDragObject> object = CreateDragObject(nullptr, false, true, "DragGroup");
    TVelaControl* group = object->Control();
    const TPoint m = FPanel.ClientToDoc(FPanel.LastMouse());
    // The grab point is the mouse's offset inside the group: mouse at (130,70) and group at
    // (100,50) give (30,20).
    object->SetGrab(m.X - group->Left(), m.Y - group->Top());
    FCarried.clear();
    // Only an automatic drag notes what to delete later; otherwise FCarried stays empty and
    // EndDrag removes nothing. IDs are kept, not pointers, because controls may go away during the
    // drag.
    if (automatic)
        for (TVelaControl* c : FPanel.Selection())
            FCarried.push_back(c->ID());
    return object;
}

void TVelaPanelDragDrop::EndDrag(bool dropped)
{
    // The list is emptied whatever the outcome, so a cancelled drag leaves nothing for the next
    // one to delete.
    std::vector<uint32_t> carried = std::move(FCarried);
    FCarried.clear();
    if (!dropped || carried.empty())
        return;
    // The controls went by drag and drop: they leave this panel now, as one step.
    TSelectionUpdateScope update(FPanel.SelectionPart(), false);
    FPanel.UnselectAll();
    // Controls without an ID, or no longer found, are skipped.
    for (uint32_t id : carried)
        if (TVelaControl* c = id ? FPanel.FindControlByID(id) : nullptr)
            FPanel.Select(c);
    FPanel.DeleteSelected();
}

// Makes the same demands on the layer as TVelaDocument::CreateControl, but answers false where
// that one throws.
bool TVelaPanelDragDrop::CanTake() const
{
    TVelaLayer* layer = FPanel.ActiveLayer();
    return FPanel.ActiveScheme() && layer && layer->Visible() && layer->Selectable() && !layer->ReadOnly() &&
           layer->Moveable();
}

bool TVelaPanelDragDrop::DragOver(TVelaDragObject* source, int x, int y, TVelaDragState state)
{
    const bool accept = source && source->Control() && CanTake();
    // Another object arriving while one is current is refused for this event; the current one is
    // retracted and FCurrent cleared, so the newcomer's next event can be accepted.
    if (!accept || (FCurrent && FCurrent != source)) {
        if (FCurrent)
            FCurrent->Retract();
        FCurrent = nullptr;
        return false;
    }
    switch (state) {
    case dsDragEnter:
        if (FCurrent && FCurrent != source)
            FCurrent->Retract();
        FCurrent = source;
        source->MoveInto(&FPanel, x, y);
        break;
    case dsDragLeave:
        if (FCurrent)
            FCurrent->Retract();
        FCurrent = nullptr;
        break;
    case dsDragMove:
        // A move without an enter before it starts the visit just as an enter does.
        if (!FCurrent) {
            FCurrent = source;
        }
        source->MoveInto(&FPanel, x, y);
        break;
    }
    if (FCurrent) {
        TVelaControl* group = FCurrent->Control();
        const std::vector<TVelaControl*>& sel = FPanel.Selection();
        // The group is made the sole selection, unrecorded, and only when it is not so already,
        // since this runs on each move.
        if (!(sel.size() == 1 && sel.front() == group)) {
            THistorySuspension quiet(FPanel.History());
            FPanel.UnselectAll();
            FPanel.Select(group);
        }
    }
    return true;
}

bool TVelaPanelDragDrop::DragDrop(TVelaDragObject* source, int x, int y)
{
    if (!source || !source->Control() || !CanTake())
        return false;
    // Unlike DragOver, a drop from a different object takes over at once, because no later event
    // would follow.
    if (FCurrent != source) {
        if (FCurrent)
            FCurrent->Retract();
        FCurrent = source;
    }
    source->MoveInto(&FPanel, x, y);
    TVelaControl* group = source->Control();
    // The drop counts only if the group really ended up under this panel's active scheme.
    if (group->Owner() != &FPanel || group->Parent() != FPanel.ActiveScheme()) {
        FCurrent = nullptr;
        return false;
    }
    {
        THistorySuspension quiet(FPanel.History());
        TPassControlRec pass;
        // IDs are given before the creation is recorded below, as the history finds controls by
        // ID.
        for (TVelaControl* c = FirstControl(group, pass); c; c = NextControl(pass))
            if (c != group && c->ID() == 0)
                FPanel.GenerateID(c);
        ClosePass(pass);
        FPanel.UnselectAll();
        FPanel.Select(group);
        // Ungrouping leaves the former contents selected; the recording and the result below both
        // rely on that selection.
        FPanel.UngroupSelected();
        source->ReleaseControl();
        FCurrent = nullptr;
    }
    // Must stay outside the block above, where the history is suspended and would not record the
    // creation.
    FPanel.History()->RecordSelectionCreation();
    return !FPanel.Selection().empty();
}

bool TVelaPanelDragDrop::RunDrag(bool automatic, const std::function<void()>& dragOver)
{
    std::unique_ptr<TVelaDragObject> object = StartDrag(automatic);
    if (!object)
        return false;
    TDragData data;
    // A receiver in the same process can use the object itself; others read the text block.
    data.Object = object.get();
    data.Blocks.emplace_back(VelartControlsFormat(), object->Text());
    bool dropped = false;
    try {
        dropped = FPanel.ExecuteDrag(data);
    } catch (...) {
        FCarried.clear();  // nothing carried away is deleted after a failed drag
        throw;
    }
    object.reset();  // freed when the drag ends; a group left undropped goes with it
    if (dragOver)
        dragOver();
    // Called after a refused drop too, since it also clears FCarried. It works from the IDs alone,
    // so the object may already be gone.
    EndDrag(dropped);
    return dropped;
}

TVelaDragObject* TVelaPanelDragDrop::SourceOf(const TDragData& data)
{
    // When the data holds an object of another kind, the cast gives null and the text is not
    // tried.
    if (data.Object)
        return dynamic_cast<TVelaDragObject*>(data.Object);
    // The object built from text is kept between events, so one visit parses the text once.
    if (!FForeign)
        if (const std::string* text = data.Find(VelartControlsFormat())) {
            FForeign = ReadDragObject(*text, TRect{}, nullptr, true, "DragGroup");
            // Held at its centre.
            TVelaControl* g = FForeign->Control();
            FForeign->SetGrab(g->Width() / 2, g->Height() / 2);
            if (g->ChildCount() == 0)
                FForeign.reset();
        }
    return FForeign.get();
}

bool TVelaPanelDragDrop::DragOver(const TDragData& data, int x, int y, TDragEvent event)
{
    TVelaDragObject* source = SourceOf(data);
    if (!source)
        return false;
    const TVelaDragState state = event == deEnter ? dsDragEnter : event == deLeave ? dsDragLeave : dsDragMove;
    const bool accept = DragOver(source, x, y, state);
    // Released only after the inner DragOver is done with it; a later enter builds a new one.
    if (event == deLeave || !accept)
        FForeign.reset();
    return accept;
}

bool TVelaPanelDragDrop::DragDrop(const TDragData& data, int x, int y)
{
    TVelaDragObject* source = SourceOf(data);
    const bool taken = source && DragDrop(source, x, y);
    FForeign.reset();
    return taken;
}

// Keeps FCurrent from pointing at an object that is going away; other objects leave it unchanged.
void TVelaPanelDragDrop::ForgetDragObject(TVelaDragObject* object)
{
    if (object == FCurrent)
        FCurrent = nullptr;
}
