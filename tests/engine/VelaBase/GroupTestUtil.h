// Shared pieces of the group and clone tests: groups built from page rectangles, a control with
// a connector-like linked point, and a history that writes down the bounds it is given.
#pragma once

#include "VelaActions/DocumentHistory.h"
#include "VelaBase/Group.h"
#include "VelaBase/Panel.h"
#include "VelaBase/RefProps.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/PenProp.h"

#include <utility>
#include <vector>

// A box placed at a page rectangle inside parent (a group, or the active scheme).
inline TVelaBox* AddBox(TVelaPanel& panel, TVelaControl* parent, const TRect& page, TColor color = clRed)
{
    auto* box = TVelaControl::Create<TVelaBox>(&panel, parent, panel.ActiveLayer());
    box->PlaceAt(page);
    box->Brush()->SetColor(color);
    box->Pen()->SetColor(color);
    return box;
}

// An empty group on the active scheme, to be filled with AddBox.
inline TVelaGroup* AddGroup(TVelaPanel& panel, TVelaControl* parent = nullptr)
{
    return TVelaControl::Create<TVelaGroup>(&panel, parent ? parent : panel.ActiveScheme(), panel.ActiveLayer());
}

// A control with one end linked to another control's geometry, as a connector's ends are.
class TLinkEnd : public TVelaControl {
public:
    const char* ClassName() const override { return "TTestLinkEnd"; }
    TLinkPointProp* End = nullptr;

protected:
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
    void MakeProps() override
    {
        TVelaControl::MakeProps();
        End = new TLinkPointProp(&Props(), "End");
    }
};

inline TLinkPointProp* LinkPointTo(TVelaPanel& panel, TVelaControl* target, TPoint p)
{
    auto* end = TVelaControl::Create<TLinkEnd>(&panel, panel.ActiveScheme(), panel.ActiveLayer());
    end->End->SetLinkedControl(target);
    end->End->SetLinkPoint(p);
    return end->End;
}

// A history that, once On, writes down the bounds it is asked to record; it can pretend to
// restore one control. Install it with Install.
class TBoundsLog : public TVelaDocumentHistory {
public:
    using TVelaDocumentHistory::TVelaDocumentHistory;
    static TBoundsLog& Install(TVelaPanel& panel, bool on = true)
    {
        auto& log = static_cast<TBoundsLog&>(*panel.SetHistory(std::make_unique<TBoundsLog>(panel)));
        log.On = on;
        return log;
    }
    void RecordPropChange(TCustomProp*, THistoryActionClass) override {}
    TVelaHistoryState State() const override { return Restoring ? hsUndo : hsRecording; }
    bool IsRecording() const override { return On && !Restoring; }
    void RecordBounds(TVelaControl* c, const TRect& before) override { Bounds.emplace_back(c, before); }
    bool IsRestoringSource(const TVelaControl* c) const override { return c == Restoring; }
    // The bounds recorded for c, in order.
    std::vector<TRect> Of(const TVelaControl* c) const
    {
        std::vector<TRect> r;
        for (const auto& [control, before] : Bounds)
            if (control == c)
                r.push_back(before);
        return r;
    }

    bool On = false;
    const TVelaControl* Restoring = nullptr;
    std::vector<std::pair<TVelaControl*, TRect>> Bounds;
};
