// A document with two layers, a group, a clone, a text, an ellipse and a curve, and a seeded
// random edit script over it: each Step makes one change as the editing commands do (inside the
// panel group that names it) and says what it did. State is what undo must give back exactly.
#pragma once

#include "VelaActions/CreateDestroyActions.h"
#include "VelaActions/GroupActions.h"
#include "VelaBase/Clone.h"
#include "VelaBase/Group.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/RefProps.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"
#include "VelaControls/Connector.h"
#include "VelaControls/Curve.h"
#include "VelaControls/Ellipse.h"
#include "VelaControls/Text.h"
#include "VelaFormat/Filer.h"
#include "VelaProps/BrushProp.h"

#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// The saved document, every control's full dump (all properties) and the ID pool: what undo
// must give back exactly. A link's text names its control by ID and by a name that is only
// informational (the name cached when the link was made, or the present one once the link is set
// again, as undo does): the name is left out.
inline std::string HistoryState(TVelaPanel& panel)
{
    TMemoryStream doc;
    {
        auto f = panel.CreateFiler(&doc, fpSaving, false);
        panel.SaveToFiler(*f, false);
    }
    TMemoryStream all;
    {
        TVelaFiler f(&all);
        f.SaveAllProps = true;
        panel.Schemes()->WriteToFiler(f);
        panel.Layers()->WriteToFiler(f);
        for (TVelaControl* r : panel.RootList())
            r->WriteToFiler(f);
    }
    std::string ids;
    for (const auto& [lo, hi] : panel.IdPool().Ranges())
        ids += std::to_string(lo) + "-" + std::to_string(hi) + " ";
    static const std::regex link(R"((= "?\\[0-9]+):[^\\\n]*)");
    const std::string text = doc.Data() + "\n-- every property --\n" + all.Data();
    return std::regex_replace(text, link, "$1:") + "\n-- IDs --\n" + ids;
}

// Where two states differ: the first differing line of each, after the lines before it that
// name the block; empty when they are equal.
inline std::string StateDifference(const std::string& a, const std::string& b)
{
    if (a == b)
        return {};
    std::istringstream x(a), y(b);
    std::string lx, ly, context;
    std::vector<std::string> recent;
    while (std::getline(x, lx) && std::getline(y, ly) && lx == ly) {
        recent.push_back(lx);
        if (recent.size() > 8)
            recent.erase(recent.begin());
    }
    for (const std::string& r : recent)
        context += r + "\n";
    return "\n" + context + "--- got:    " + lx + "\n--- wanted: " + ly;
}

class THistoryScript {
public:
    explicit THistoryScript(uint32_t seed) : FRandom(seed)
    {
        FSecondLayer = TVelaControl::Create<TVelaLayer>(&Panel, Panel.Layers(), nullptr);
        FSecondLayer->SetName("Second");
        TVelaCustomScheme* s = Panel.ActiveScheme();
        auto* a = Place(TVelaControl::Create<TVelaBox>(&Panel, s, Panel.ActiveLayer()), {10000, 10000, 40000, 30000});
        Place(TVelaControl::Create<TVelaBox>(&Panel, s, FSecondLayer), {50000, 10000, 70000, 40000});
        auto* g = TVelaControl::Create<TVelaGroup>(&Panel, s, Panel.ActiveLayer());
        Place(TVelaControl::Create<TVelaBox>(&Panel, g, Panel.ActiveLayer()), {10000, 50000, 30000, 70000});
        Place(TVelaControl::Create<TVelaEllipse>(&Panel, g, Panel.ActiveLayer()), {35000, 55000, 60000, 80000});
        auto* clone = TVelaControl::Create<TVelaClone>(&Panel, s, Panel.ActiveLayer());
        clone->SetSource(a);
        Place(clone, {80000, 10000, 110000, 30000});
        auto* t = Place(TVelaControl::Create<TVelaText>(&Panel, s, Panel.ActiveLayer()), {80000, 40000, 120000, 60000});
        static_cast<TVelaText*>(t)->SetText("Text of the script");
        auto* c = TVelaControl::Create<TVelaCurve>(&Panel, s, FSecondLayer);
        c->AssignPointsArrays({{10000, 90000}, {30000, 100000}, {50000, 90000}}, {ptNode, ptNode, ptEndNode});
        Place(TVelaControl::Create<TVelaEllipse>(&Panel, s, Panel.ActiveLayer()), {60000, 90000, 90000, 110000});
        // A connector from the first box to the text; the steps link its ends (moving linked
        // shapes reroutes it).
        auto* k = Panel.CreateControl<TVelaConnector>(0, 0, 0, 0);
        k->LinkA()->SetLinkedControl(a);
        k->LinkA()->SetLinkPoint({40000, 20000});
        k->LinkB()->SetLinkedControl(t);
        k->LinkB()->SetLinkPoint({80000, 50000});
        Panel.History()->SetActive(true);
    }

    TVelaPanel Panel;

    // What undo must give back exactly: see HistoryState.
    std::string State() { return HistoryState(Panel); }

    // The groups and their rectangles, for tracing a script.
    std::string Trace()
    {
        std::string t;
        for (TVelaControl* c : Controls())
            if (dynamic_cast<TVelaGroup*>(c)) {
                const TRect r = c->DocRect();
                t += "[group " + std::to_string(c->ID()) + " of " + std::to_string(c->ChildCount()) + ": " +
                     std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
                     std::to_string(r.Bottom) + "]";
            }
        return t;
    }

    // The actions of the last step, for tracing a script.
    std::string LastStep()
    {
        TVelaPanelHistory& h = *Panel.History();
        std::string t;
        std::function<void(THistoryAction*)> one = [&](THistoryAction* a) {
            t += std::string(" ") + a->ClassType()->Name;
            if (auto* id = dynamic_cast<TIdHistoryAction*>(a)) {
                t += "(";
                for (int i = 0; i < id->SourceCount(); ++i)
                    t += std::to_string(id->SourceIdAt(i)) + " ";
                t += id->SourcePropName() + ")";
            }
            if (auto* cd = dynamic_cast<TCreateDestroyHistoryGroup*>(a))
                t += "(" + std::to_string(cd->ControlID) + ")";
            if (auto* g = dynamic_cast<THistoryGroup*>(a); g && g->ActionCount() > 0) {
                t += " {";
                for (int i = 0; i < g->ActionCount(); ++i)
                    one(g->Actions(i));
                t += " }";
            }
        };
        if (h.ActionIndex() >= 0)
            one(h.Actions(h.ActionIndex()));
        return t;
    }

    // One random edit; what it did.
    std::string Step()
    {
        TVelaPanelHistory& h = *Panel.History();
        std::vector<TVelaControl*> all = Controls();
        if (all.empty())
            return Create();
        TVelaControl* c = all[Below(all.size())];
        const std::string who = c->ClassName() + std::string(" ") + std::to_string(c->ID());
        // A change of properties is one step, as the commands make it: a shape's other values
        // that follow (a group's members on the new layer) are in it.
        const int op = int(Below(18));
        // The commands make their own steps.
        if (op == 12)
            return Group();
        if (op == 13)
            return Ungroup();
        TPanelHistoryGroupScope props(h, TPanelPropsHistoryGroup::Class());
        // An arc whose rectangle was scaled is off its axes' fit by rounding, and reading it back
        // (a document does the same) fits it again: arcs are kept out of the steps that scale a
        // subtree with one. Turned, deleted and pasted, an arc comes back exactly.
        if (op == 2 && HoldsArc(c))
            return "skip an arc";
        switch (op) {
        case 0:
            return Create();
        case 1: {
            TPanelHistoryGroupScope move(h, TPanelSizeMoveHistoryGroup::Class());
            TControlUpdateLock lock(*c);
            c->SetLeft(c->Left() + Between(-20000, 20000));
            c->SetTop(c->Top() + Between(-20000, 20000));
            return "move " + who;
        }
        case 2: {
            TPanelHistoryGroupScope size(h, TPanelSizeMoveHistoryGroup::Class());
            TRect r = c->DocRect();
            r.Right = r.Left + Between(1000, 50000);
            r.Bottom = r.Top + Between(1000, 50000);
            c->PlaceAt(r);
            if (Below(2) == 0) {
                TRect now = c->DocRect();
                c->TransformTree({{(now.Left + now.Right) / 2, (now.Top + now.Bottom) / 2}, 0, true});
            }
            return "resize " + who;
        }
        case 3: {
            TPanelHistoryGroupScope turn(h, TPanelSizeMoveHistoryGroup::Class());
            TRect r = c->DocRect();
            c->TransformTree({{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}, 90, false});
            return "rotate " + who;
        }
        case 4:
            return SetSub(c, "Brush", "Color", TVariant(int32_t(Below(0xFFFFFF)))) + who;
        case 5:
            return SetSub(c, "Pen", "Width", TVariant(int32_t(Below(5000)))) + who;
        case 6:
            return SetSub(c, "Font", "Size", TVariant(int32_t(6 + Below(30)))) + who;
        case 7:
            // Clone sources and linked controls too: the state leaves out the names links cache.
            c->SetName("N" + std::to_string(Below(1000)));
            return "name " + who;
        case 8:
            c->SetHint(Below(3) == 0 ? std::string() : "hint " + std::to_string(Below(100)));
            return "hint " + who;
        case 9:
            c->SetLayer(c->Layer() == FSecondLayer ? Panel.ActiveLayer() : FSecondLayer);
            return "layer " + who;
        case 10:
            c->SetTag(int32_t(Below(100)));
            return "tag " + who;
        case 11: {
            TVelaControl* p = c->Parent();
            if (!p || p->ChildCount() < 2)
                return "reorder nothing";
            TPanelHistoryGroupScope order(h, TPanelOrderHistoryGroup::Class());
            p->MoveChild(p->ChildIndex(c), int(Below(size_t(p->ChildCount()))));
            return "reorder " + who;
        }
        case 14: {
            TPanelHistoryGroupScope del(h, TPanelDestroyControlsHistoryGroup::Class());
            c->Free();
            return "delete " + who;
        }
        case 15:
            return EditGeometry(all);
        case 17:
            return Relink(all, c);
        default: {
            Panel.UnselectAll();
            if (!dynamic_cast<TVelaCustomScheme*>(c->Parent()))
                return "paste nothing";
            Panel.Select(c);
            if (!Panel.CopyToClipboard())
                return "paste nothing";
            Panel.Paste(true);
            Panel.UnselectAll();
            return "paste " + who;
        }
        }
    }

private:
    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(FRandom); }
    int32_t Between(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(FRandom); }

    static bool HoldsArc(TVelaControl* root)
    {
        TPassControlRec pass;
        for (TVelaControl* c = FirstControl(root, pass); c; c = NextControl(pass))
            if (auto* e = dynamic_cast<TVelaEllipse*>(c); e && e->BeginAngle() != e->EndAngle())
                return true;
        return false;
    }

    static TVelaControl* Place(TVelaControl* c, const TRect& r)
    {
        c->PlaceAt(r);
        return c;
    }

    // The controls on the page, in paint order.
    std::vector<TVelaControl*> Controls()
    {
        std::vector<TVelaControl*> list;
        TPassControlRec pass;
        for (TVelaControl* c = FirstControl(Panel.ActiveScheme(), pass); c; c = NextControl(pass))
            if (c != Panel.ActiveScheme())
                list.push_back(c);
        return list;
    }

    std::string SetSub(TVelaControl* c, const char* prop, const char* sub, const TVariant& v)
    {
        TCustomProp* p = c->Props().ByName(prop);
        if (!p)
            return std::string("no ") + prop + " on ";
        p->SetPropValue(sub, v);
        return std::string(prop) + "." + sub + " of ";
    }

    std::string Create()
    {
        TPanelHistoryGroupScope create(*Panel.History(), TPanelCreateControlsHistoryGroup::Class());
        const int32_t x = Between(0, 100000), y = Between(0, 100000);
        TVelaLayer* layer = Below(2) ? Panel.ActiveLayer() : FSecondLayer;
        switch (Below(3)) {
        case 0:
            Panel.CreateControl<TVelaBox>(x, y, Between(1, 30000), Between(1, 30000), nullptr, layer);
            return "create box";
        case 1:
            Panel.CreateControl<TVelaEllipse>(x, y, Between(1, 30000), Between(1, 30000), nullptr, layer);
            return "create ellipse";
        default: {
            auto* t = Panel.CreateControl<TVelaText>(x, y, 30000, 10000, nullptr, layer);
            t->SetText("new " + std::to_string(Below(100)));
            return "create text";
        }
        }
    }

    // Two controls on the page are selected and grouped by the command (which refuses controls
    // of different layers).
    std::string Group()
    {
        TVelaCustomScheme* s = Panel.ActiveScheme();
        if (s->ChildCount() < 2)
            return "group nothing";
        const int i = int(Below(size_t(s->ChildCount()))), j = int(Below(size_t(s->ChildCount())));
        if (i == j)
            return "group nothing";
        TVelaControl* a = s->Children(std::min(i, j));
        TVelaControl* b = s->Children(std::max(i, j));
        Panel.UnselectAll();
        Panel.Select(a);
        Panel.Select(b);
        TVelaControl* g = Panel.Commands().GroupSelected();
        return g ? "group " + std::to_string(a->ID()) + " " + std::to_string(b->ID()) + " as " + std::to_string(g->ID())
                 : "group refused";
    }

    // A group on the page is selected and dissolved by the command: its members stay where they
    // are, on the page.
    std::string Ungroup()
    {
        TVelaCustomScheme* s = Panel.ActiveScheme();
        TVelaGroup* g = nullptr;
        for (int i = 0; i < s->ChildCount() && !g; ++i)
            g = dynamic_cast<TVelaGroup*>(s->Children(i));
        if (!g)
            return "ungroup nothing";
        const std::string what = "ungroup " + std::to_string(g->ID());
        Panel.UnselectAll();
        Panel.Select(g);
        return Panel.Commands().UngroupSelected() ? what : "ungroup refused";
    }

    // An end of a connector moves to a point on c (or comes loose when c is the connector).
    std::string Relink(const std::vector<TVelaControl*>& all, TVelaControl* c)
    {
        for (TVelaControl* k : all)
            if (auto* conn = dynamic_cast<TVelaConnector*>(k)) {
                TLinkPointProp* end = Below(2) ? conn->LinkA() : conn->LinkB();
                const TRect r = c->DocRect();
                end->SetLinkedControl(c == conn ? nullptr : c);
                end->SetLinkPoint({r.Left + Between(0, r.Right - r.Left), r.Top + Between(0, r.Bottom - r.Top)});
                return "link " + std::to_string(conn->ID()) + " to " + std::to_string(c->ID());
            }
        return "link nothing";
    }

    // A point of a curve, or an ellipse's angles.
    std::string EditGeometry(const std::vector<TVelaControl*>& all)
    {
        for (TVelaControl* c : all) {
            if (auto* curve = dynamic_cast<TVelaCurve*>(c); curve && Below(2) == 0) {
                TPanelHistoryGroupScope points(*Panel.History(), TPanelPointsHistoryGroup::Class());
                const int i = int(Below(size_t(curve->PointTotal())));
                TPoint p;
                curve->ReadPoint(i, p);
                curve->WritePoint(i, {p.X + Between(-5000, 5000), p.Y + Between(-5000, 5000)});
                return "curve point " + std::to_string(curve->ID());
            }
            if (auto* e = dynamic_cast<TVelaEllipse*>(c); e && Below(2) == 0) {
                TPanelHistoryGroupScope angles(*Panel.History(), TPanelPropsHistoryGroup::Class());
                e->SetBeginAngle(Between(0, 359000));
                e->SetEndAngle(Between(0, 359000));
                return "ellipse angles " + std::to_string(e->ID());
            }
        }
        return "edit nothing";
    }

    std::mt19937 FRandom;
    TVelaLayer* FSecondLayer = nullptr;
};
