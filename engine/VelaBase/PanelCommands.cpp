// The commands on the selection: moving, resizing by a handle and deleting.
#include "VelaBase/PanelCommands.h"

#include "VelaBase/Grid.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/Units.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The selection's geometry changes for a scope: every selected control hears of it as it begins
// and as it ends (a connector moving with all its linked controls keeps its shape).
class TSelGeometryUpdate {
public:
    explicit TSelGeometryUpdate(const std::vector<TVelaControl*>& selection) : FControls(selection)
    {
        for (TVelaControl* c : FControls)
            c->BeginSelUpdate();
    }
    ~TSelGeometryUpdate()
    {
        for (TVelaControl* c : FControls)
            c->EndSelUpdate();
    }
    void Forget(TVelaControl* control) { std::erase(FControls, control); }
    TSelGeometryUpdate(const TSelGeometryUpdate&) = delete;
    TSelGeometryUpdate& operator=(const TSelGeometryUpdate&) = delete;

private:
    std::vector<TVelaControl*> FControls;
};

// The rectangles a resize works from, taken as it begins: the selection's and each selected
// control's, with the control's resize snapshot held until the session ends.
class TVelaCommands::TResizeSession {
public:
    explicit TResizeSession(const TVelaSelection& selection)
        : Rect(selection.SelectionRect()), Origin(Rect.TopLeft()), Update(selection.Controls())
    {
        for (TVelaControl* c : selection.Controls()) {
            c->BeginResizeSnapshot(Origin);
            Start.emplace_back(c, c->DocRect());
        }
    }
    ~TResizeSession()
    {
        for (const auto& [c, rect] : Start)
            c->EndResizeSnapshot();
    }
    TResizeSession(const TResizeSession&) = delete;
    TResizeSession& operator=(const TResizeSession&) = delete;

    // The resize rectangle; a handle dragged past the opposite edge turns it over, and the steps
    // that follow keep that turn.
    TRect Rect;
    TPoint Origin;
    TSelGeometryUpdate Update;
    std::vector<std::pair<TVelaControl*, TRect>> Start;
};

TVelaCommands::TVelaCommands(TVelaPanel& panel) : FPanel(panel) {}

TVelaCommands::~TVelaCommands() = default;

void TVelaCommands::BeginResize()
{
    // The session before ends first: the new one takes fresh snapshots.
    FResize.reset();
    FResize = std::make_unique<TResizeSession>(FPanel.SelectionPart());
}

void TVelaCommands::EndResize() { FResize.reset(); }

void TVelaCommands::ForgetControl(TVelaControl* control)
{
    if (FResize) {
        std::erase_if(FResize->Start, [control](const auto& e) { return e.first == control; });
        FResize->Update.Forget(control);
    }
}

void TVelaCommands::MoveSelected(int32_t dx, int32_t dy)
{
    const std::vector<TVelaControl*>& selection = FPanel.Selection();
    if ((dx == 0 && dy == 0) || selection.empty())
        return;
    const std::vector<TVelaControl*> moving(selection);
    TSelGeometryUpdate update(moving);
    for (TVelaControl* c : moving) {
        if (!dynamic_cast<TVelaCustomScheme*>(c->Parent()))
            continue;
        TControlUpdateLock lock(*c);
        c->SetLeft(c->Left() + dx);
        c->SetTop(c->Top() + dy);
    }
}

void TVelaCommands::ResizeSelected(int32_t dx, int32_t dy, bool keepProportions, bool snap, TVelaResizeHandle handle,
                                   bool snapAllSides, bool preferLarger)
{
    if (FPanel.Selection().empty() || handle < rhTopLeft || handle > rhBottomRight)
        return;
    // Every control needs its starting rectangle: outside a resize session, one is held for this
    // call.
    struct TOwnSession {
        TVelaCommands& C;
        bool Own;
        explicit TOwnSession(TVelaCommands& c) : C(c), Own(!c.Resizing())
        {
            if (Own)
                C.BeginResize();
        }
        ~TOwnSession()
        {
            if (Own)
                C.EndResize();
        }
    } session(*this);
    TVelaGrid* grid = FPanel.Grid();
    TRect& r = FResize->Rect;
    int32_t w0 = r.Right - r.Left, h0 = r.Bottom - r.Top;
    if (snap && grid->SnapToGrid()) {
        const TVelaSnaps sides = SnapBit(snLeft) | SnapBit(snTop) | SnapBit(snRight) | SnapBit(snBottom);
        TVelaSnaps snaps = grid->SnapStyle();
        if (snapAllSides)
            snaps = (snaps & SnapBit(snCenter)) ? TVelaSnaps(sides | SnapBit(snCenter)) : (snaps & sides) ? sides : snaps;
        TPoint d{dx, dy};
        grid->DoSnap(NormalizeRect(r), d, grid->HorzSize(), grid->VertSize(), 0, 0, handle, snaps);
        dx = d.X;
        dy = d.Y;
    }
    if (handle == rhTop || handle == rhBottom)
        dx = 0;
    if (handle == rhLeft || handle == rhRight)
        dy = 0;
    const int sx = (handle == rhTopLeft || handle == rhLeft || handle == rhBottomLeft) ? -1 : 1;
    const int sy = handle <= rhTopRight ? -1 : 1;
    int64_t W = std::llabs(w0) + int64_t(dx) * sx, H = std::llabs(h0) + int64_t(dy) * sy;
    if (keepProportions) {
        int64_t wp = h0 == 0 ? H : std::llabs(RoundHalfEven64(double(w0) / h0 * double(H)));
        int64_t hp = w0 == 0 ? W : std::llabs(RoundHalfEven64(double(h0) / w0 * double(W)));
        if (preferLarger == (std::llabs(H) < hp)) {
            H = H < 0 ? -hp : hp;
            dy = int32_t((H - std::llabs(h0)) * sy);
        } else {
            W = W < 0 ? -wp : wp;
            dx = int32_t((W - std::llabs(w0)) * sx);
        }
    }
    // A handle dragged past the opposite edge turns the rectangle over; the stored rectangle keeps
    // that turn for the following steps.
    if ((W < 0) != (w0 < 0)) {
        std::swap(r.Left, r.Right);
        w0 = -w0;
    }
    if ((H < 0) != (h0 < 0)) {
        std::swap(r.Top, r.Bottom);
        h0 = -h0;
    }
    TRect n;
    if (W >= 0) {
        n.Left = r.Left + (sx == -1 ? dx : 0);
    } else {
        W = -W;
        n.Left = int32_t(r.Right + (sx == -1 ? std::llabs(w0) : -W));
    }
    n.Right = int32_t(n.Left + W);
    if (H >= 0) {
        n.Top = r.Top + (sy == -1 ? dy : 0);
    } else {
        H = -H;
        n.Top = int32_t(r.Bottom + (sy == -1 ? std::llabs(h0) : -H));
    }
    n.Bottom = int32_t(n.Top + H);
    const double kx = w0 == 0 ? 1.0 : double(n.Right - n.Left) / std::llabs(w0);
    const double ky = h0 == 0 ? 1.0 : double(n.Bottom - n.Top) / std::llabs(h0);
    const int32_t refW = std::abs(w0), refH = std::abs(h0);
    const TPoint origin = FResize->Origin;
    for (auto it = FResize->Start.rbegin(); it != FResize->Start.rend(); ++it) {
        TVelaControl* c = it->first;
        if (c->Layer() && c->Layer()->ReadOnly())
            continue;
        TRect s = OffsetRect(it->second, -origin.X, -origin.Y);
        if (w0 < 0) {
            int32_t sw = s.Width();
            s.Right = refW - s.Left;
            s.Left = s.Right - sw;
        }
        if (h0 < 0) {
            int32_t sh = s.Height();
            s.Bottom = refH - s.Top;
            s.Top = s.Bottom - sh;
        }
        TRect placed{RoundHalfEven(s.Left * kx) + n.Left, RoundHalfEven(s.Top * ky) + n.Top,
                     RoundHalfEven(s.Right * kx) + n.Left, RoundHalfEven(s.Bottom * ky) + n.Top};
        c->PlaceAt(placed);
    }
}

void TVelaCommands::DeleteSelected()
{
    // Each control leaves the selection as it is freed; one that is already on its way out is
    // only unselected.
    const std::vector<TVelaControl*>& selection = FPanel.Selection();
    while (!selection.empty()) {
        TVelaControl* c = selection.back();
        c->Free();
        if (!selection.empty() && selection.back() == c)
            FPanel.Unselect(c);
    }
}
