// Drag and drop between panels: the drag object made from the selection, the drag over a panel
// and the drop.
#include "VelaBase/PanelDragDrop.h"

#include "VelaBase/Group.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/Units.h"
#include "platform/Streams.h"

TVelaPanelDragDrop::~TVelaPanelDragDrop() = default;

std::unique_ptr<TVelaDragObject> TVelaPanelDragDrop::CreateDragObject(TVelaControl* control, bool childrenOnly,
                                                                      bool selectionOnly, const std::string& groupName)
{
    // The copy travels in the text form, also out of a document read in binary form: the
    // filer reads it back as text.
    TMemoryStream stream;
    {
        TValueScope<bool> textForm(FPanel.SaveAsBinary, false);
        auto writer = FPanel.CreateFiler(&stream, fpCopying, false);
        FPanel.SaveToFiler(*writer, selectionOnly, control, childrenOnly);
    }
    const TRect sel = FPanel.SelectionRect();
    THistorySuspension quiet(FPanel.History());
    TMemoryStream in(stream.Data());
    auto filer = FPanel.CreateFiler(&in, fpCopying, false);
    filer->SetTotal(filer->StreamSize());
    TControlPtr<TVelaControl> made = TVelaControl::CreateInstance<TVelaGroup>(&FPanel, nullptr, nullptr);
    auto object = std::make_unique<TVelaDragObject>(made.release(), 0, 0, &FPanel);
    TVelaControl* group = object->Control();
    {
        TVelaLoadingLevel loading(&FPanel);
        group->SetID(0);
        group->IDProp()->Options |= poReadOnly;  // it never receives an ID
        TVelaStatement st;
        filer->ReadHeader(st);
        while (filer->ReadStatement(st)) {
            if (st.Kind == skEnd)
                break;
            if (st.Kind == skObject) {
                TVelaControl* c = FPanel.LoadControl(*filer, group, st, false);
                if (c && selectionOnly) {
                    TControlUpdateLock lock(*c);
                    c->SetLeft(c->Left() - sel.Left);
                    c->SetTop(c->Top() - sel.Top);
                }
            } else if (st.Kind == skProperty) {
                filer->SkipBlock();
            }
        }
        group->SetName(control && groupName.empty() ? control->Name() : groupName);
        const TRect r = selectionOnly ? sel : control ? control->DocRect() : TRect{};
        group->SetLeft(r.Left);
        group->SetTop(r.Top);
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
    object->SetGrab(m.X - group->Left(), m.Y - group->Top());
    FCarried.clear();
    if (automatic)
        for (TVelaControl* c : FPanel.Selection())
            FCarried.push_back(c->ID());
    return object;
}

void TVelaPanelDragDrop::EndDrag(bool dropped)
{
    std::vector<uint32_t> carried = std::move(FCarried);
    FCarried.clear();
    if (!dropped || carried.empty())
        return;
    // The controls went by drag and drop: they leave this panel now, as one step.
    TSelectionUpdateScope update(FPanel.SelectionPart(), false);
    FPanel.UnselectAll();
    for (uint32_t id : carried)
        if (TVelaControl* c = id ? FPanel.FindControlByID(id) : nullptr)
            FPanel.Select(c);
    FPanel.DeleteSelected();
}

bool TVelaPanelDragDrop::CanTake() const
{
    TVelaLayer* layer = FPanel.ActiveLayer();
    return FPanel.ActiveScheme() && layer && layer->Visible() && layer->Selectable() && !layer->ReadOnly() &&
           layer->Moveable();
}

bool TVelaPanelDragDrop::DragOver(TVelaDragObject* source, int x, int y, TVelaDragState state)
{
    const bool accept = source && source->Control() && CanTake();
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
        if (!FCurrent) {
            FCurrent = source;
        }
        source->MoveInto(&FPanel, x, y);
        break;
    }
    if (FCurrent) {
        TVelaControl* group = FCurrent->Control();
        const std::vector<TVelaControl*>& sel = FPanel.Selection();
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
    if (FCurrent != source) {
        if (FCurrent)
            FCurrent->Retract();
        FCurrent = source;
    }
    source->MoveInto(&FPanel, x, y);
    TVelaControl* group = source->Control();
    if (group->Owner() != &FPanel || group->Parent() != FPanel.ActiveScheme()) {
        FCurrent = nullptr;
        return false;
    }
    {
        THistorySuspension quiet(FPanel.History());
        TPassControlRec pass;
        for (TVelaControl* c = FirstControl(group, pass); c; c = NextControl(pass))
            if (c != group && c->ID() == 0)
                FPanel.GenerateID(c);
        ClosePass(pass);
        FPanel.UnselectAll();
        FPanel.Select(group);
        FPanel.UngroupSelected();
        source->ReleaseControl();
        FCurrent = nullptr;
    }
    FPanel.History()->RecordSelectionCreation();
    return !FPanel.Selection().empty();
}

void TVelaPanelDragDrop::ForgetDragObject(TVelaDragObject* object)
{
    if (object == FCurrent)
        FCurrent = nullptr;
}
