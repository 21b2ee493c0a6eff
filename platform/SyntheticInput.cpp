/*
 * Builds Qt events by hand and passes them to a control's viewport, or for keys to the scroll area
 * around it, through QApplication::sendEvent, so the control's handlers have run by the time a
 * call returns. A control without a window gets no event. The drag functions share one static
 * record of the running drag: a driver run or BeginForeignDrag puts the data there, SendDragMove
 * enters a window and notes its answer, and SendDragDrop or SendDragLeave ends the stay over it.
 * Without data in the record, SendDragMove refuses.
 */
#include "platform/SyntheticInput.h"

#include "platform/qt/QtPrivate.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

// The cast relies on Widget() being the control's scroll area; it is null until CreateWindowIn has
// run.
QWidget* Viewport(TScrollingWinControl& c)
{
    auto* area = static_cast<QAbstractScrollArea*>(c.Widget());
    return area ? area->viewport() : nullptr;
}

Qt::KeyboardModifiers Modifiers(TShiftState s)
{
    Qt::KeyboardModifiers m;
    if (s & ssShift)
        m |= Qt::ShiftModifier;
    if (s & ssCtrl)
        m |= Qt::ControlModifier;
    if (s & ssAlt)
        m |= Qt::AltModifier;
    return m;
}

Qt::MouseButton Button(TMouseButton b)
{
    return b == mbRight ? Qt::RightButton : b == mbMiddle ? Qt::MiddleButton : Qt::LeftButton;
}

// Only the left and right bits are translated. Moves use this; a press or release derives the held
// buttons from its own button.
Qt::MouseButtons Buttons(TShiftState s)
{
    Qt::MouseButtons b;
    if (s & ssLeft)
        b |= Qt::LeftButton;
    if (s & ssRight)
        b |= Qt::RightButton;
    return b;
}

void SendMouse(TScrollingWinControl& c, QEvent::Type type, int x, int y, Qt::MouseButton button,
               Qt::MouseButtons buttons, TShiftState shift)
{
    QWidget* v = Viewport(c);
    if (!v)
        return;
    QPointF local(x, y);
    QMouseEvent e(type, local, v->mapToGlobal(local), button, buttons, Modifiers(shift));
    QApplication::sendEvent(v, &e);
}

}  // namespace

void SendMouseMove(TScrollingWinControl& c, int x, int y, TShiftState shift)
{
    SendMouse(c, QEvent::MouseMove, x, y, Qt::NoButton, Buttons(shift), shift);
}

void SendMousePress(TScrollingWinControl& c, int x, int y, TMouseButton button, TShiftState shift)
{
    // Qt counts the pressed button among the held ones during a press, so it is passed twice; on
    // release it is already gone.
    SendMouse(c, QEvent::MouseButtonPress, x, y, Button(button), Button(button), shift);
}

void SendMouseRelease(TScrollingWinControl& c, int x, int y, TMouseButton button, TShiftState shift)
{
    SendMouse(c, QEvent::MouseButtonRelease, x, y, Button(button), Qt::NoButton, shift);
}

void SendMouseWheel(TScrollingWinControl& c, int x, int y, int delta, TShiftState shift)
{
    QWidget* v = Viewport(c);
    if (!v)
        return;
    QPointF local(x, y);
    // wheelEvent reads only the vertical angle delta, so delta goes there and the pixel delta
    // stays null.
    QWheelEvent e(local, v->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Modifiers(shift),
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(v, &e);
}

namespace {


void SendKeyEvent(TScrollingWinControl& c, QEvent::Type type, int virtualKey, TShiftState shift)
{
    QWidget* v = Viewport(c);
    if (!v)
        return;
    // The window system reports the state before the key: for a modifier key itself, its own
    // bit is flipped, which the key event flips back.
    int key = QtKey(virtualKey);
    Qt::KeyboardModifiers m = Modifiers(shift);
    // Shift pressed with ssShift: the flip clears the bit here, and QKeyEvent::modifiers() sets it
    // again, so the handler sees Shift held.
    if (key == Qt::Key_Shift)
        m ^= Qt::ShiftModifier;
    else if (key == Qt::Key_Control)
        m ^= Qt::ControlModifier;
    else if (key == Qt::Key_Alt)
        m ^= Qt::AltModifier;
    QKeyEvent e(type, key, m);
    // The viewport's parent is the scroll area, which has the key handlers. Focus is not checked.
    QApplication::sendEvent(v->parentWidget() ? v->parentWidget() : v, &e);
}

}  // namespace

void SendKey(TScrollingWinControl& c, int virtualKey, TShiftState shift)
{
    SendKeyEvent(c, QEvent::KeyPress, virtualKey, shift);
    SendKeyEvent(c, QEvent::KeyRelease, virtualKey, shift);
}

void SendKeyDown(TScrollingWinControl& c, int virtualKey, TShiftState shift)
{
    SendKeyEvent(c, QEvent::KeyPress, virtualKey, shift);
}

void SendKeyUp(TScrollingWinControl& c, int virtualKey, TShiftState shift)
{
    SendKeyEvent(c, QEvent::KeyRelease, virtualKey, shift);
}

std::string SendHintRequest(TScrollingWinControl& c, int x, int y)
{
    QWidget* v = Viewport(c);
    if (!v)
        return {};
    QPoint local(x, y);
    QHelpEvent e(QEvent::ToolTip, local, v->mapToGlobal(local));
    QApplication::sendEvent(v, &e);
    // viewportEvent has set or cleared the hint text during sendEvent, so this is the answer to
    // this request.
    return c.HintShown();
}

bool SendFileDrop(TScrollingWinControl& c, int x, int y, const std::vector<std::string>& files)
{
    QWidget* v = Viewport(c);
    if (!v)
        return false;
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& f : files)
        urls << QUrl::fromLocalFile(QString::fromUtf8(f.c_str()));
    data.setUrls(urls);
    QPointF at(x, y);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v, &drop);
    return drop.isAccepted();
}

namespace {

struct TSyntheticDrag {
    // Borrowed from ExecuteDrag or Foreign; null when no drag runs.
    QMimeData* Mime = nullptr;  // of the running drag
    std::unique_ptr<QMimeData> Foreign;
    // Turns null by itself when the widget is destroyed during the drag.
    QPointer<QWidget> Over;
    bool Accepted = false;  // by the window it is over
};

TSyntheticDrag& Drag()
{
    static TSyntheticDrag drag;
    return drag;
}

}  // namespace

void SetSyntheticDragDriver(std::function<bool()> driver)
{
    // An empty driver must not be wrapped: the wrapper itself would count as a driver and
    // ExecuteDrag would call it.
    if (!driver) {
        SetDragDriver({});
        return;
    }
    SetDragDriver([driver = std::move(driver)](QMimeData* mime) {
        TSyntheticDrag& d = Drag();
        d.Mime = mime;
        d.Over = nullptr;
        bool dropped = false;
        try {
            dropped = driver();
        } catch (...) {
            // ExecuteDrag frees the data as the exception passes, so the pointer must not stay
            // behind.
            d.Mime = nullptr;
            throw;
        }
        // Still over a window means the driver returned without a drop there, so that window is
        // told the drag left. A drop clears Over first.
        if (d.Over)
            SendDragLeave();
        d.Mime = nullptr;
        return dropped;
    });
}

void BeginForeignDrag(const TDragData& data)
{
    TSyntheticDrag& d = Drag();
    // Another program's data has no object of ours: a plain QMimeData, as the window system gives it.
    d.Foreign = std::make_unique<QMimeData>();
    for (const auto& [format, bytes] : data.Blocks)
        d.Foreign->setData(MimeOf(format), QByteArray(bytes.data(), qsizetype(bytes.size())));
    d.Mime = d.Foreign.get();
    d.Over = nullptr;
}

void EndForeignDrag()
{
    TSyntheticDrag& d = Drag();
    if (d.Over)
        SendDragLeave();
    d.Mime = nullptr;
    d.Foreign.reset();
}

bool SendDragMove(TScrollingWinControl& target, int x, int y)
{
    TSyntheticDrag& d = Drag();
    QWidget* v = Viewport(target);
    if (!v || !d.Mime)
        return false;
    const QPoint at(x, y);
    if (d.Over != v) {
        if (d.Over)
            SendDragLeave();
        // Set before the answer is known, so a refusing window is remembered too and is not
        // entered again on the next move.
        d.Over = v;
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, d.Mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v, &enter);
        d.Accepted = enter.isAccepted();
        return d.Accepted;
    }
    if (!d.Accepted)
        return false;  // a window that refused the drag on entering hears no moves
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, d.Mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v, &move);
    return move.isAccepted();
}

void SendDragLeave()
{
    TSyntheticDrag& d = Drag();
    if (!d.Over)
        return;
    QWidget* v = d.Over;
    d.Over = nullptr;
    if (!d.Accepted)
        return;
    QDragLeaveEvent leave;
    QApplication::sendEvent(v, &leave);
}

bool SendDragDrop(TScrollingWinControl& target, int x, int y)
{
    TSyntheticDrag& d = Drag();
    if (Viewport(target) != d.Over && !SendDragMove(target, x, y))
        return false;
    // Accepted keeps the answer of the last window entered even after the drag left it, so Over
    // must be checked as well.
    if (!d.Accepted || !d.Over)
        return false;
    QWidget* v = d.Over;
    // Cleared before the event, since a drop replaces the leave.
    d.Over = nullptr;
    QDropEvent drop(QPointF(x, y), Qt::CopyAction | Qt::MoveAction, d.Mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v, &drop);
    return drop.isAccepted();
}
