// The scrolling window control on Qt: a QAbstractScrollArea whose viewport the component paints.
#include "platform/WinControl.h"

#include "platform/GuiApp.h"
#include "platform/SysUtils.h"
#include "platform/Graphics.h"
#include "platform/qt/QtPrivate.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

namespace {


// Any button other than right or middle, including no button, becomes mbLeft.
TMouseButton ButtonOf(Qt::MouseButton b)
{
    return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
}


// The MIME data of a drag this program started, carrying its own object along.
class TSessionMime : public QMimeData {
public:
    // Borrowed, not deleted with the data; DragDataOf finds it again with a dynamic_cast.
    TDragObjectBase* Object = nullptr;
};

TDragDriver& Driver()
{
    static TDragDriver driver;
    return driver;
}

// Turns the Qt events of the scroll area and its viewport into calls of the owner's Do methods.
// Calls wrapped in CallGuarded pass their exceptions to HandleException instead of unwinding
// through Qt's event code.
class TScrollArea : public QAbstractScrollArea {
public:
    TScrollArea(TScrollingWinControl* owner, QWidget* parent) : QAbstractScrollArea(parent), FOwner(owner)
    {
        viewport()->setMouseTracking(true);
        viewport()->setAcceptDrops(true);
        // Qt does not clear the background first, so DoPaint must fill the whole rectangle it is
        // given.
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        setFrameShape(QFrame::NoFrame);
    }
    // Set only while paintEvent runs; DrawToWindow draws through it.
    QPainter* Painter = nullptr;
    std::string HintText;

protected:
    bool viewportEvent(QEvent* e) override
    {
        if (e->type() == QEvent::Leave)
            CallGuarded([&] { FOwner->DoMouseLeave(); });
        if (e->type() != QEvent::ToolTip)
            return QAbstractScrollArea::viewportEvent(e);
        auto* he = static_cast<QHelpEvent*>(e);
        std::string text;
        bool show = false;
        // With hints off, or when the query raises, show stays false and a tip still on screen is
        // hidden.
        if (FOwner->ShowHint())
            CallGuarded([&] { show = FOwner->DoHintQuery(he->pos().x(), he->pos().y(), text); });
        if (show && !text.empty()) {
            QToolTip::showText(he->globalPos(), QString::fromUtf8(text.c_str()), viewport());
            HintText = text;
        } else {
            QToolTip::hideText();
            HintText.clear();
        }
        return true;
    }
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(viewport());
        Painter = &p;
        CallGuarded([&] { FOwner->DoPaint(FromQRect(e->rect())); });
        // Reached after a raising handler too, since CallGuarded catches; the painter dies with
        // this call.
        Painter = nullptr;
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QAbstractScrollArea::resizeEvent(e);
        CallGuarded([&] { FOwner->DoResize(); });
    }
    // Called by Qt when a bar's value changes, with the distance the content moves: from 0 to 30
    // on the vertical bar gives dy -30, the picture moves up and the lowest 30 rows are repainted.
    // DoScroll runs before the pixels move.
    void scrollContentsBy(int dx, int dy) override
    {
        if (dx)
            FOwner->DoScroll(true);
        if (dy)
            FOwner->DoScroll(false);
        // The pixels already shown move; only the uncovered strip is painted again.
        viewport()->scroll(dx, dy);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        FPressed = true;
        CallGuarded([&] { FOwner->DoMouseDown(ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()), int(e->position().x()),
                            int(e->position().y())); });
    }
    // Qt sends this in place of the second press. FPressed is left alone, so the release after it
    // raises no second click: the owner sees down, up, click, down with ssDouble, double click,
    // up.
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        CallGuarded([&] { FOwner->DoMouseDown(ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()) | ssDouble,
                            int(e->position().x()), int(e->position().y())); });
        CallGuarded([&] { FOwner->DoDblClick(); });
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        CallGuarded([&] { FOwner->DoMouseMove(ShiftOf(e->modifiers(), e->buttons()), int(e->position().x()), int(e->position().y())); });
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        int x = int(e->position().x()), y = int(e->position().y());
        CallGuarded([&] { FOwner->DoMouseUp(ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()), x, y); });
        // A click needs a press seen here, the left button, and a release inside the viewport: in
        // one 100 wide, x 99 counts and x 100 does not.
        if (FPressed && e->button() == Qt::LeftButton && viewport()->rect().contains(x, y))
            FOwner->DoClick();
        FPressed = false;
    }
    void wheelEvent(QWheelEvent* e) override
    {
        int delta = e->angleDelta().y();
        bool handled = false;
        CallGuarded([&] {
            handled = FOwner->DoMouseWheel(ShiftOf(e->modifiers(), e->buttons()), delta, int(e->position().x()),
                                           int(e->position().y()));
        });
        if (!handled)
            QAbstractScrollArea::wheelEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        int key = VirtualKey(e->key());
        // The handler gets key by reference and may set it to 0 to swallow it; otherwise the base
        // class still acts on it, for example by scrolling on arrow keys.
        CallGuarded([&] { FOwner->DoKeyDown(key, ShiftOf(e->modifiers())); });
        if (key == 0)
            e->accept();
        else
            QAbstractScrollArea::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        int key = VirtualKey(e->key());
        CallGuarded([&] { FOwner->DoKeyUp(key, ShiftOf(e->modifiers())); });
    }
    // A drag over the window: its data is read once, when it comes in.
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        // Copied out of the MIME data, so moves and the drop use this copy.
        FDrag = DragDataOf(e->mimeData());
        DragOver(e, deEnter);
    }
    void dragMoveEvent(QDragMoveEvent* e) override { DragOver(e, deMove); }
    void dragLeaveEvent(QDragLeaveEvent*) override
    {
        CallGuarded([&] { FOwner->DoDragOver(FDrag, 0, 0, deLeave); });
        FDrag = {};
    }
    void dropEvent(QDropEvent* e) override
    {
        bool taken = false;
        CallGuarded([&] { taken = FOwner->DoDragDrop(FDrag, int(e->position().x()), int(e->position().y())); });
        // No leave follows a drop, so the data is released here.
        FDrag = {};
        if (taken) {
            // Whatever the source proposed, a drop taken is reported as a copy, which a QDrag
            // source gets back as its result.
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QAbstractScrollArea::focusInEvent(e);
        CallGuarded([&] { FOwner->DoEnter(); });
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QAbstractScrollArea::focusOutEvent(e);
        CallGuarded([&] { FOwner->DoExit(); });
    }

private:
    // Serves both enter and move, as QDragEnterEvent derives from QDragMoveEvent. A handler that
    // raises leaves accept false, which refuses the drag.
    void DragOver(QDragMoveEvent* e, TDragEvent event)
    {
        bool accept = false;
        CallGuarded([&] { accept = FOwner->DoDragOver(FDrag, int(e->position().x()), int(e->position().y()), event); });
        if (accept) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
    }

    TScrollingWinControl* FOwner;
    bool FPressed = false;
    TDragData FDrag;  // of the drag over the window
};

}  // namespace

struct TWinControlImpl {
    TScrollArea* Area = nullptr;  // owned by its Qt parent, or by us when top-level
    int Cursor = crDefault;
    bool ShowHint = true;
    bool BarsShown = true;
    int HRange = 0, VRange = 0;
};

TScrollingWinControl::TScrollingWinControl() : FImpl(std::make_unique<TWinControlImpl>()) {}

TScrollingWinControl::~TScrollingWinControl()
{
    if (FImpl->Area) {
        // The widget must not call back into a component that is going away.
        TScrollArea* a = FImpl->Area;
        // Cleared first, so that methods called while the widget is being destroyed find no
        // window.
        FImpl->Area = nullptr;
        delete a;
    }
}

// The first call creates the widget; a later one only moves it to another parent. A null parent
// makes it a top-level window.
void TScrollingWinControl::CreateWindowIn(void* parentWidget)
{
    EnsureGuiApplication();
    auto* parent = static_cast<QWidget*>(parentWidget);
    if (!FImpl->Area) {
        FImpl->Area = new TScrollArea(this, parent);
        FImpl->Area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        FImpl->Area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Ranges set before the window existed take effect here. The increment was not stored, so
        // the step starts at 10.
        SetScrollRange(true, FImpl->HRange, 10);
        SetScrollRange(false, FImpl->VRange, 10);
    } else {
        FImpl->Area->setParent(parent);
    }
    // Qt hides a widget when its parent changes, so it must be shown again.
    FImpl->Area->show();
    DoResize();
}

bool TScrollingWinControl::HandleAllocated() const { return FImpl->Area != nullptr; }
void* TScrollingWinControl::Widget() const { return FImpl->Area; }

// The client area: the window less the scroll bars it needs. Worked out here rather than read
// from the viewport, which Qt lays out only later (on show, or after a posted layout request).
struct TClientLayout {
    bool NeedH = false, NeedV = false;
    int Width = 0, Height = 0;
};

// A bar on one side takes room from the other and can make the second bar necessary. With an area
// of 200 by 100, bars 16 thick and ranges 190 and 150, the vertical bar is needed at once; that
// leaves 184 for a width of 190, so the horizontal one is too, and the client area is 184 by 84.
// One recheck each way is enough, since a need once found is never withdrawn.
static TClientLayout LayoutOf(const QAbstractScrollArea* a, int hRange, int vRange, bool barsShown)
{
    TClientLayout l;
    int areaW = a->width() - 2 * a->frameWidth(), areaH = a->height() - 2 * a->frameWidth();
    int barW = a->verticalScrollBar()->sizeHint().width(), barH = a->horizontalScrollBar()->sizeHint().height();
    l.NeedH = barsShown && hRange > areaW;
    l.NeedV = barsShown && vRange > areaH;
    if (l.NeedH && !l.NeedV)
        l.NeedV = barsShown && vRange > areaH - barH;
    if (l.NeedV && !l.NeedH)
        l.NeedH = barsShown && hRange > areaW - barW;
    // A window smaller than its bars gives 0, not a negative size.
    l.Width = std::max(0, areaW - (l.NeedV ? barW : 0));
    l.Height = std::max(0, areaH - (l.NeedH ? barH : 0));
    return l;
}

int TScrollingWinControl::ClientWidth() const
{
    return FImpl->Area ? LayoutOf(FImpl->Area, FImpl->HRange, FImpl->VRange, FImpl->BarsShown).Width : 0;
}

int TScrollingWinControl::ClientHeight() const
{
    return FImpl->Area ? LayoutOf(FImpl->Area, FImpl->HRange, FImpl->VRange, FImpl->BarsShown).Height : 0;
}

void TScrollingWinControl::SetClientSize(int width, int height)
{
    if (!FImpl->Area)
        return;
    // The difference covers frame and bars as Qt has them laid out now: 216 outside and 200 inside
    // make 16, so a client width of 300 resizes the window to 316.
    int fw = FImpl->Area->width() - FImpl->Area->viewport()->width();
    int fh = FImpl->Area->height() - FImpl->Area->viewport()->height();
    FImpl->Area->resize(width + fw, height + fh);
}

void TScrollingWinControl::SetBounds(int left, int top, int width, int height)
{
    if (FImpl->Area)
        FImpl->Area->setGeometry(left, top, width, height);
}

void TScrollingWinControl::Invalidate()
{
    if (FImpl->Area)
        FImpl->Area->viewport()->update();
}

void TScrollingWinControl::InvalidateRect(const TRect& r)
{
    if (FImpl->Area && !IsRectEmpty(r))
        FImpl->Area->viewport()->update(ToQRect(r));
}

void TScrollingWinControl::Repaint()
{
    if (FImpl->Area)
        FImpl->Area->viewport()->repaint();
}

void TScrollingWinControl::SetScrollRange(bool horz, int range, int increment)
{
    (horz ? FImpl->HRange : FImpl->VRange) = range;
    if (!FImpl->Area)
        return;
    QAbstractScrollArea* a = FImpl->Area;
    // Both axes are worked out again, because a new range on one can bring or remove the bar of
    // the other.
    TClientLayout l = LayoutOf(a, FImpl->HRange, FImpl->VRange, FImpl->BarsShown);
    QScrollBar* hb = a->horizontalScrollBar();
    QScrollBar* vb = a->verticalScrollBar();
    hb->setPageStep(std::max(1, l.Width));
    vb->setPageStep(std::max(1, l.Height));
    (horz ? hb : vb)->setSingleStep(increment);
    // A range of 500 in 184 pixels gives a maximum of 316, which puts the content's last pixel at
    // the edge. Without need the range is 0 and the bar disappears. A position beyond the new
    // maximum is pulled back, which can call DoScroll from in here.
    hb->setRange(0, l.NeedH ? FImpl->HRange - l.Width : 0);
    vb->setRange(0, l.NeedV ? FImpl->VRange - l.Height : 0);
}

int TScrollingWinControl::ScrollPos(bool horz) const
{
    if (!FImpl->Area)
        return 0;
    return (horz ? FImpl->Area->horizontalScrollBar() : FImpl->Area->verticalScrollBar())->value();
}

void TScrollingWinControl::SetScrollPos(bool horz, int pos)
{
    // Qt clamps pos to the range; a real change reaches scrollContentsBy, and so DoScroll, before
    // this returns.
    if (FImpl->Area)
        (horz ? FImpl->Area->horizontalScrollBar() : FImpl->Area->verticalScrollBar())->setValue(pos);
}

bool TScrollingWinControl::ScrollBarVisible(bool horz) const
{
    if (!FImpl->Area)
        return false;
    TClientLayout l = LayoutOf(FImpl->Area, FImpl->HRange, FImpl->VRange, FImpl->BarsShown);
    return horz ? l.NeedH : l.NeedV;
}

void TScrollingWinControl::SetScrollBarsShown(bool shown)
{
    // Client size and ScrollBarVisible follow at once, but the bars keep their ranges until
    // SetScrollRange is called.
    FImpl->BarsShown = shown;
    if (!FImpl->Area)
        return;
    Qt::ScrollBarPolicy p = shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    FImpl->Area->setHorizontalScrollBarPolicy(p);
    FImpl->Area->setVerticalScrollBarPolicy(p);
}

void TScrollingWinControl::SetCursor(int cursor)
{
    FImpl->Cursor = cursor;
    if (FImpl->Area)
        FImpl->Area->viewport()->setCursor(MakeQCursor(cursor));
}

int TScrollingWinControl::Cursor() const { return FImpl->Cursor; }

void TScrollingWinControl::SetMouseCapture(bool capture)
{
    if (!FImpl->Area)
        return;
    // While grabbed, the mouse is reported outside the window too, so x and y can be negative or
    // beyond the client size.
    if (capture)
        FImpl->Area->viewport()->grabMouse();
    else
        FImpl->Area->viewport()->releaseMouse();
}

bool TScrollingWinControl::Focused() const { return FImpl->Area && FImpl->Area->hasFocus(); }

void TScrollingWinControl::SetFocus()
{
    if (FImpl->Area)
        FImpl->Area->setFocus();
}

bool TScrollingWinControl::ShowHint() const { return FImpl->ShowHint; }
void TScrollingWinControl::SetShowHint(bool show)
{
    FImpl->ShowHint = show;
    if (!show)
        CancelHint();
}

void TScrollingWinControl::ActivateHint(const std::string& text, TPoint clientPos)
{
    if (!FImpl->Area)
        return;
    QToolTip::showText(FImpl->Area->viewport()->mapToGlobal(QPoint(clientPos.X, clientPos.Y + 20)),
                       QString::fromUtf8(text.c_str()), FImpl->Area->viewport());
    FImpl->Area->HintText = text;
}

void TScrollingWinControl::CancelHint()
{
    // Qt has one tooltip for the whole program, so it is hidden only if this control showed it.
    if (FImpl->Area && !FImpl->Area->HintText.empty()) {
        QToolTip::hideText();
        FImpl->Area->HintText.clear();
    }
}

std::string TScrollingWinControl::HintShown() const { return FImpl->Area ? FImpl->Area->HintText : std::string(); }

TShiftState TScrollingWinControl::KeyState() const
{
    // Asks for the keys held now, not those of the last event; without an application object there
    // is nothing to ask.
    return QCoreApplication::instance() ? ShiftOf(QApplication::queryKeyboardModifiers()) : 0;
}

void TScrollingWinControl::DrawToWindow(const TBitmap& bitmap, const TRect& src, TPoint dest)
{
    if (!FImpl->Area || !FImpl->Area->Painter)
        return;
    FImpl->Area->Painter->drawImage(QPoint(dest.X, dest.Y), BitmapImage(bitmap), ToQRect(src));
}

// The caller takes ownership: ExecuteDrag gives the result to a unique_ptr or to the QDrag.
QMimeData* MakeDragMime(const TDragData& data)
{
    auto* mime = new TSessionMime;
    mime->Object = data.Object;
    for (const auto& [format, bytes] : data.Blocks)
        mime->setData(MimeOf(format), QByteArray(bytes.data(), qsizetype(bytes.size())));
    return mime;
}

TDragData DragDataOf(const QMimeData* mime)
{
    TDragData data;
    if (!mime)
        return data;
    // Only data made by MakeDragMime passes the cast; another program's drag yields bytes alone.
    if (auto* own = dynamic_cast<const TSessionMime*>(mime))
        data.Object = own->Object;
    for (const QString& f : mime->formats())
        if (uint16_t format = FormatOfMime(f)) {
            const QByteArray b = mime->data(f);
            data.Blocks.emplace_back(format, std::string(b.constData(), size_t(b.size())));
        }
    return data;
}

void SetDragDriver(TDragDriver driver) { Driver() = std::move(driver); }

bool TScrollingWinControl::ExecuteDrag(const TDragData& data)
{
    if (!FImpl->Area)
        return false;
    if (Driver()) {
        std::unique_ptr<QMimeData> mime(MakeDragMime(data));
        return Driver()(mime.get());
    }
    // QDrag owns the data and goes with the source's widget; exec runs the mouse loop.
    QPointer<QDrag> drag = new QDrag(FImpl->Area->viewport());
    drag->setMimeData(MakeDragMime(data));
    // Blocks until the drag ends. Its event loop may destroy this control, and the QDrag with it,
    // so afterwards only local variables are used and the QPointer tells whether drag is still
    // there.
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    if (drag)
        drag->deleteLater();
    return action != Qt::IgnoreAction;
}

void TScrollingWinControl::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(button, shift, x, y);
}

void TScrollingWinControl::DoMouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(shift, x, y);
}

void TScrollingWinControl::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(button, shift, x, y);
}

bool TScrollingWinControl::DoMouseWheel(TShiftState shift, int delta, int x, int y)
{
    // Without a handler the answer is false, and the scroll area scrolls by itself.
    return OnMouseWheel ? OnMouseWheel(shift, delta, x, y) : false;
}

void TScrollingWinControl::DoKeyDown(int& key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(key, shift);
}

void TScrollingWinControl::DoKeyUp(int& key, TShiftState shift)
{
    if (OnKeyUp)
        OnKeyUp(key, shift);
}

void TScrollingWinControl::DoClick()
{
    if (OnClick)
        OnClick();
}

// Comes after a DoMouseDown carrying ssDouble.
void TScrollingWinControl::DoDblClick()
{
    if (OnDblClick)
        OnDblClick();
}
