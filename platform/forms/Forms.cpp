// The form layer on Qt widgets.
#include "platform/forms/Forms.h"

#include "platform/Graphics.h"
#include "platform/SysUtils.h"
#include "platform/qt/QtPrivate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>

namespace {
// While one of these hooks is set, it answers in place of the real dialog. The hooks are tested
// before the application object is made, so hooked calls need no Qt application.
TOpenDialogHook g_openHook;
TMessageBoxHook g_messageHook;
TInputQueryHook g_inputHook;
// The cursor last asked for. While it differs from crDefault, SetScreenCursor has one override
// cursor on Qt's stack.
int g_screenCursor = crDefault;

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }



}  // namespace

void EnsureWidgetApplication()
{
    if (QCoreApplication::instance()) {
        // A running core application cannot be turned into a widget one, and Qt aborts the program
        // when a widget is created without it. An exception can still be reported.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            throw Exception("A widget application is needed, but a plain one is already running");
        return;
    }
    // Has to run before the QApplication constructor, which reads these variables. Any one of them
    // being set leaves the choice of platform to Qt.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static, because QApplication refers to argc and argv for as long as it exists, well past the
    // end of this call.
    static int argc = 1;
    static char name[] = "rowscope";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// ---- application -----------------------------------------------------------------------------

TApplication& Application()
{
    static TApplication app;
    return app;
}

void TApplication::Initialize(int& argc, char** argv)
{
    // If an application object already exists, for instance because a form was made first, it is
    // kept and the arguments are not read. The exception handler below is installed in both cases.
    if (!QCoreApplication::instance()) {
        // Lives as long as the program: Qt keeps pointers to argc and argv.
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
    SetApplicationExceptionHandler([this](const std::exception& e) { ShowException(e); });
}

void TApplication::SetTitle(const std::string& title)
{
    // The title is kept even without a Qt application, since message boxes take their caption from
    // it. Qt's own application name is set only when an application exists at this moment.
    FTitle = title;
    if (QCoreApplication::instance())
        QCoreApplication::setApplicationName(Q(title));
}

int TApplication::Run() { return QApplication::exec(); }

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::ProcessMessagesFor(int ms)
{
    // One processEvents call returns as soon as nothing is pending, so the loop keeps asking until
    // the time is up. The 20 limits a single pass. With ms at 50 the wait ends at the first check
    // past 50, later if a handler runs long, and zero or less serves no events.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void TApplication::ShowException(const std::exception& e)
{
    MessageBox(e.what(), FTitle.empty() ? "Error" : FTitle, MB_OK | MB_ICONERROR);
}

// ---- forms -----------------------------------------------------------------------------------

class TFormWidget : public QWidget {
public:
    // Registers the form as a filter on the application object, so it sees events of other objects
    // before they do. The layout without margins or spacing lets a client widget cover the whole
    // form, and AddClientWidget and TPaintBox rely on that layout being there.
    explicit TFormWidget(TForm* form) : FForm(form)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        qApp->installEventFilter(this);
        setAcceptDrops(true);
    }
    ~TFormWidget() override { qApp->removeEventFilter(this); }
    TForm* FForm;
    QEventLoop* ModalLoop = nullptr;

protected:
    // Returning false lets an event go on to its target. Keys aimed at the form itself are left to
    // keyPressEvent, as handling them here too would call OnKeyDown twice.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Key preview: the form sees the keys of its children first.
        if (event->type() != QEvent::KeyPress || !FForm->KeyPreview || watched == this)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // The filter sees the whole application, so keys for other forms and dialogs, and for
        // objects that are not widgets, have to pass through.
        if (!w || w->window() != this)
            return false;
        // The form's handler takes the keys it previews: none of its children reads keys.
        HandleKey(static_cast<QKeyEvent*>(event));
        // The key stops here whether or not the handler consumed it. Passed on, it could bubble up
        // from the child to keyPressEvent and reach the handler a second time.
        return true;
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // The form's handler comes first, then the cancel button for Escape, then Qt's default
        // treatment.
        if (HandleKey(e))
            return;
        if (e->key() == Qt::Key_Escape && ClickCancelButton())
            return;
        QWidget::keyPressEvent(e);
    }
    void changeEvent(QEvent* e) override
    {
        QWidget::changeEvent(e);
        if (e->type() != QEvent::WindowStateChange || !FForm->OnWindowStateChange)
            return;
        // The old state is compared with the new one to find the kind of change. Normal to
        // maximised stores wsMaximized, minimised to normal stores wsNormal, and maximised to
        // minimised stores nothing and starts no timer.
        auto old = static_cast<QWindowStateChangeEvent*>(e)->oldState();
        Qt::WindowStates now = windowState();
        // Maximising, and restoring from maximised or minimised, are the changes that matter.
        if ((now & Qt::WindowMaximized) && !(old & Qt::WindowMaximized))
            FPendingState = wsMaximized;
        else if (!(now & (Qt::WindowMaximized | Qt::WindowMinimized)) && (old & (Qt::WindowMaximized | Qt::WindowMinimized)))
            FPendingState = wsNormal;
        else
            return;
        // The window system may report the new state before the new size: the form hears of
        // it with the size, or a moment later when no new size comes.
        QTimer::singleShot(250, this, [this] { FireStateChange(); });
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        // Whichever comes first, this resize or the timer started in changeEvent, delivers the
        // pending state. The later one finds nothing pending and does nothing.
        FireStateChange();
    }
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        // Asked again on every drag move and once more on the drop, so OnCanDropFile runs many
        // times during one drag and should be quick and free of side effects.
        if (!DroppableFile(e->mimeData()).isEmpty())
            e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (!DroppableFile(e->mimeData()).isEmpty())
            e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override
    {
        QString file = DroppableFile(e->mimeData());
        if (file.isEmpty() || !FForm->OnDropFile)
            return;
        e->acceptProposedAction();
        std::string name = file.toUtf8().toStdString();
        CallGuarded([&] { FForm->OnDropFile(name); });
    }
    // The close is accepted whatever OnClose does, so the handler cannot veto it. It runs before
    // the modal loop is told to quit, and so before ShowModal returns.
    void closeEvent(QCloseEvent* e) override
    {
        if (FForm->OnClose)
            CallGuarded([&] { FForm->OnClose(); });
        if (ModalLoop)
            ModalLoop->quit();
        e->accept();
    }

private:
    // -1 means nothing is pending; 0 would not do, as it is wsNormal.
    int FPendingState = -1;
    void FireStateChange()
    {
        if (FPendingState < 0)
            return;
        auto state = TWindowState(FPendingState);
        // Cleared before the handler runs. A handler that resizes the form re-enters through
        // resizeEvent and would otherwise be told of the same change again.
        FPendingState = -1;
        if (FForm->OnWindowStateChange)
            CallGuarded([&] { FForm->OnWindowStateChange(state); });
    }
    // The first local file of a drag that the form takes, empty when none.
    QString DroppableFile(const QMimeData* data) const
    {
        // Both handlers are required, so a drag is not accepted when nobody could take the drop.
        if (!data || !data->hasUrls() || !FForm->OnCanDropFile || !FForm->OnDropFile)
            return {};
        // Goes through the files in the drag's order. With a web address, a refused a.txt and an
        // accepted b.csv, the result is b.csv.
        for (const QUrl& url : data->urls()) {
            if (!url.isLocalFile())
                continue;
            QString file = url.toLocalFile();
            bool ok = false;
            CallGuarded([&] { ok = FForm->OnCanDropFile(file.toUtf8().toStdString()); });
            if (ok)
                return file;
        }
        return {};
    }
    // Escape that nothing in the window took clicks its cancel button, when one can be clicked.
    bool ClickCancelButton()
    {
        // Searches nested children too and clicks the first match. isVisibleTo asks whether the
        // button would show if the form did, so this also works on a form that is not on screen,
        // while a button inside a hidden panel is passed over.
        for (QPushButton* b : findChildren<QPushButton*>())
            if (b->property(kCancelButtonProperty).toBool() && b->isVisibleTo(this) && b->isEnabled()) {
                b->click();
                return true;
            }
        return false;
    }
    // Returns true when the handler consumed the key. The handler gets the key code by reference
    // and sets it to 0 to say so. A key whose code is 0 to begin with is not reported at all.
    bool HandleKey(QKeyEvent* e)
    {
        int key = VirtualKey(e->key());
        if (!key || !FForm->OnKeyDown)
            return false;
        CallGuarded([&] { FForm->OnKeyDown(key, ShiftOf(e->modifiers())); });
        return key == 0;
    }
};

struct TFormImpl {
    TFormWidget* Widget = nullptr;
};

namespace {
// Stands in for the modal loop while set; its return value becomes the form's modal result.
std::function<int(TForm&)> g_modalHook;
}
void SetModalHook(std::function<int(TForm&)> hook) { g_modalHook = std::move(hook); }

TForm::TForm() : FImpl(std::make_unique<TFormImpl>())
{
    // Must come before the widget is created: Qt allows no widget without an application object,
    // and the widget's constructor uses that object.
    EnsureWidgetApplication();
    FImpl->Widget = new TFormWidget(this);
}

// Also frees the child widgets, which is why paint boxes and window controls hold guarded pointers
// to theirs. It runs while the form's handlers still exist, so an event raised during deletion can
// still look them up.
TForm::~TForm() { delete FImpl->Widget; }

void* TForm::Widget() const { return FImpl->Widget; }
std::string TForm::Caption() const { return S(FImpl->Widget->windowTitle()); }
void TForm::SetCaption(const std::string& caption) { FImpl->Widget->setWindowTitle(Q(caption)); }
int TForm::ClientWidth() const { return FImpl->Widget->width(); }
int TForm::ClientHeight() const { return FImpl->Widget->height(); }
void TForm::SetClientWidth(int w) { SetClientSize(w, FImpl->Widget->height()); }
void TForm::SetClientHeight(int h) { SetClientSize(FImpl->Widget->width(), h); }
// Equal minimum and maximum sizes mark a fixed-size form. The limits have to move first, because
// Qt clamps resize to them: a form fixed at 300 by 200 and asked for 400 by 200 would stay as it
// was.
void TForm::SetClientSize(int w, int h)
{
    // A dialog's fixed size moves with it.
    if (FImpl->Widget->minimumSize() == FImpl->Widget->maximumSize())
        FImpl->Widget->setFixedSize(w, h);
    FImpl->Widget->resize(w, h);
    // Children that fill the form follow at once, also before the window is shown.
    if (QLayout* layout = FImpl->Widget->layout())
        layout->setGeometry(QRect(0, 0, w, h));
}

void TForm::SetDialogBorder()
{
    // Qt hides a window when its flags change, so call this before showing the form. Fixing the
    // current size then makes the two limits equal, which SetClientSize tests for.
    FImpl->Widget->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    FImpl->Widget->setFixedSize(FImpl->Widget->size());
}

void TForm::CenterOnScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect avail = screen->availableGeometry();
    QWidget* w = FImpl->Widget;
    // For a work area of 1920 by 1040 at the origin, Qt's centre is (959, 519), so a 400 by 300
    // form goes to (759, 369).
    w->move(avail.center() - QPoint(w->width() / 2, w->height() / 2));
}

namespace {
QRect WorkArea(const QWidget* w)
{
    // Without any screen the result is an empty rectangle, which the callers take as a sign to
    // leave the window alone.
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
}  // namespace

int TForm::AvailableClientWidth() const
{
    const QWidget* w = FImpl->Widget;
    QRect area = WorkArea(w);
    if (area.isEmpty())
        return w->width();
    // Before the window manager has framed the window its frame is unknown and counts as none.
    int frame = std::max(0, w->frameGeometry().width() - w->width());
    // With a work area 1920 wide, a framed width of 1016 and a client width of 1000, the frame
    // takes 16 and 1904 remain.
    return std::max(1, area.width() - frame);
}

void TForm::KeepOnScreen()
{
    QWidget* w = FImpl->Widget;
    QRect area = WorkArea(w);
    if (area.isEmpty())
        return;
    // The right and bottom edges are corrected first, the left and top last, so a window larger
    // than the area keeps its top left corner in view. QRect's right edge is inclusive, hence the
    // + 1. In an area from 0 to 1919, a frame 800 wide at 1500 moves to 1919 - 800 + 1 = 1120, and
    // one 2000 wide gets -80 and then 0.
    QRect frame = w->frameGeometry();
    QPoint to = frame.topLeft();
    if (frame.right() > area.right())
        to.setX(area.right() - frame.width() + 1);
    if (frame.bottom() > area.bottom())
        to.setY(area.bottom() - frame.height() + 1);
    to.setX(std::max(to.x(), area.left()));
    to.setY(std::max(to.y(), area.top()));
    if (to != frame.topLeft())
        w->move(to);
}

TWindowState TForm::WindowState() const
{
    Qt::WindowStates s = FImpl->Widget->windowState();
    // Qt can report a window as maximised and minimised at once; maximised wins here.
    return (s & Qt::WindowMaximized) ? wsMaximized : (s & Qt::WindowMinimized) ? wsMinimized : wsNormal;
}

void TForm::SetWindowState(TWindowState s)
{
    FImpl->Widget->setWindowState(s == wsMaximized ? Qt::WindowMaximized
                                  : s == wsMinimized ? Qt::WindowMinimized : Qt::WindowNoState);
}

bool TForm::Visible() const { return FImpl->Widget->isVisible(); }
void TForm::Show() { FImpl->Widget->show(); }
void TForm::Close() { FImpl->Widget->close(); }

int TForm::ShowModal()
{
    // Clears the result of an earlier run, so a form can be shown modally more than once.
    FModalResult = mrNone;
    if (g_modalHook)
        return FModalResult = g_modalHook(*this);
    QWidget* w = FImpl->Widget;
    w->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    FImpl->Widget->ModalLoop = &loop;
    w->show();
    // A handler may close the form while it is being shown. Quitting a loop that has not started
    // has no effect, so entering it then would wait for a close that has already happened.
    if (w->isVisible())
        loop.exec();
    // The loop is a local variable, so closeEvent must not find it after this call.
    FImpl->Widget->ModalLoop = nullptr;
    w->hide();
    // Closing the window without choosing a result counts as cancel. This affects the return value
    // alone: ModalResult() still gives mrNone.
    return FModalResult == mrNone ? mrCancel : FModalResult;
}

void TForm::SetModalResult(int result)
{
    // Stored before closing, because the close runs OnClose, which may read the result, and ends
    // the modal loop. Setting mrNone leaves the form open.
    FModalResult = result;
    if (result != mrNone)
        FImpl->Widget->close();
}

void TForm::PaintTo(TBitmap& bmp)
{
    // A form that has not been shown may have a layout still waiting to be applied. Activating it
    // puts the children in place before the picture is taken.
    QWidget* w = FImpl->Widget;
    if (w->layout())
        w->layout()->activate();
    QImage img = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    SetBitmapImage(bmp, std::move(img));
}

// ---- paint box -------------------------------------------------------------------------------

class TPaintBoxWidget : public QWidget {
public:
    explicit TPaintBoxWidget(TPaintBox* box, QWidget* parent) : QWidget(parent), FBox(box)
    {
        // Without tracking, Qt sends mouse moves only while a button is held down, and OnMouseMove
        // would miss plain hovering.
        setMouseTracking(true);
        // Tells Qt not to erase the background first. In return paintEvent has to cover the whole
        // widget, which it does by drawing a bitmap of full size.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(1, 1);
    }
    TPaintBox* FBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The whole client area is painted each time, not just the exposed part. The bitmap is
        // drawn even without a handler.
        TBitmap bmp(std::max(1, width()), std::max(1, height()));
        if (FBox->OnPaint)
            CallGuarded([&] { FBox->OnPaint(bmp); });
        QPainter p(this);
        p.drawImage(0, 0, BitmapImage(bmp));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // Buttons other than right and middle, including the extra ones on some mice, are reported
        // as left.
        TMouseButton b = e->button() == Qt::RightButton ? mbRight : e->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
        QPoint p = e->position().toPoint();
        if (FBox->OnMouseDown)
            CallGuarded([&] { FBox->OnMouseDown(b, ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y()); });
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        QPoint p = e->position().toPoint();
        if (FBox->OnMouseMove)
            CallGuarded([&] { FBox->OnMouseMove(ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y()); });
    }
    void leaveEvent(QEvent*) override
    {
        if (FBox->OnMouseLeave)
            CallGuarded([&] { FBox->OnMouseLeave(); });
    }
    void resizeEvent(QResizeEvent*) override
    {
        if (FBox->OnResize)
            CallGuarded([&] { FBox->OnResize(); });
    }
};

struct TPaintBoxImpl {
    // Clears itself when the form frees its children, so the destructor below cannot delete the
    // widget twice.
    QPointer<TPaintBoxWidget> Widget;
};

void TForm::AddClientWidget(void* widget)
{
    // Adding to the layout also makes the form the widget's parent and owner. Several widgets
    // share the height from top to bottom.
    auto* form = static_cast<QWidget*>(Widget());
    form->layout()->addWidget(static_cast<QWidget*>(widget));
}

TPaintBox::TPaintBox(TForm& parent) : FImpl(std::make_unique<TPaintBoxImpl>())
{
    auto* form = static_cast<QWidget*>(parent.Widget());
    FImpl->Widget = new TPaintBoxWidget(this, form);
    form->layout()->addWidget(FImpl->Widget);
}

TPaintBox::~TPaintBox()
{
    // The form may already have freed its children.
    delete FImpl->Widget.data();
}

void* TPaintBox::Widget() const { return FImpl->Widget; }
// This and the methods below need the widget, so call them only while the form is alive.
int TPaintBox::ClientWidth() const { return FImpl->Widget->width(); }
int TPaintBox::ClientHeight() const { return FImpl->Widget->height(); }
// Only schedules a repaint. Several calls before the next pass of the event loop lead to one
// OnPaint.
void TPaintBox::Invalidate() { FImpl->Widget->update(); }
void TPaintBox::SetCursor(int cursor) { FImpl->Widget->setCursor(MakeQCursor(cursor)); }

// ---- timer -----------------------------------------------------------------------------------

struct TTimerImpl {
    QTimer Timer;
};

TTimer::TTimer() : FImpl(std::make_unique<TTimerImpl>())
{
    // One second by default. The timer stays off until SetEnabled(true).
    FImpl->Timer.setInterval(1000);
    // The lambda refers to the timer object, which cannot be copied or moved. FImpl is declared
    // after OnTimer and so is destroyed before it, which ends the connection while the handler
    // still exists.
    QObject::connect(&FImpl->Timer, &QTimer::timeout, [this] {
        if (OnTimer)
            CallGuarded(OnTimer);
    });
}

// Defined here because the unique_ptr needs the full TTimerImpl type to delete it.
TTimer::~TTimer() = default;
bool TTimer::Enabled() const { return FImpl->Timer.isActive(); }
void TTimer::SetEnabled(bool enabled)
{
    if (enabled)
        FImpl->Timer.start();
    else
        FImpl->Timer.stop();
}
int TTimer::Interval() const { return FImpl->Timer.interval(); }
void TTimer::SetInterval(int ms) { FImpl->Timer.setInterval(ms); }

// ---- dialogs ---------------------------------------------------------------------------------

void SetOpenDialogHook(TOpenDialogHook hook) { g_openHook = std::move(hook); }

bool TOpenDialog::Execute()
{
    if (g_openHook)
        return g_openHook(*this);
    EnsureWidgetApplication();
    // "Name|patterns|Name|patterns" becomes Qt's "Name (patterns);;..." list.
    QStringList parts = Q(Filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        filters << (name.contains('(') ? name.left(name.indexOf('(')).trimmed() : name) + " (" + patterns + ")";
    }
    // FilterIndex counts from 1, so 2 picks filters[1]. Out of range, the string stays null and
    // the dialog makes its own choice.
    QString selected = (FilterIndex >= 1 && FilterIndex <= filters.size()) ? filters[FilterIndex - 1] : QString();
    QString file = QFileDialog::getOpenFileName(nullptr, Q(Title), Q(FileName), filters.join(";;"), &selected);
    // An empty name means the user cancelled; FileName then keeps its old value.
    if (file.isEmpty())
        return false;
    FileName = S(file);
    return true;
}

void SetMessageBoxHook(TMessageBoxHook hook) { g_messageHook = std::move(hook); }

int MessageBox(const std::string& text, const std::string& caption, int flags)
{
    if (g_messageHook)
        return g_messageHook(text, caption, flags);
    EnsureWidgetApplication();
    QMessageBox box((flags & MB_ICONERROR) ? QMessageBox::Critical : QMessageBox::Information, Q(caption), Q(text),
                    QMessageBox::Ok);
    // Error texts may contain characters such as "<", which Qt could otherwise take for markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    // The box has a single button, so closing it in another way gives the same answer.
    return IDOK;
}

void ShowMessage(const std::string& text) { MessageBox(text, Application().Title(), MB_OK); }

void SetInputQueryHook(TInputQueryHook hook) { g_inputHook = std::move(hook); }

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value,
                const std::vector<std::string>& items)
{
    if (g_inputHook)
        return g_inputHook(caption, prompt, value, items);
    EnsureWidgetApplication();
    bool ok = false;
    QString result;
    if (items.empty()) {
        result = QInputDialog::getText(QApplication::activeWindow(), Q(caption), Q(prompt), QLineEdit::Normal, Q(value), &ok);
    } else {
        QStringList list;
        // Starts at the first item when value is not in the list. If it occurs more than once, the
        // last match is preselected.
        int current = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            list << Q(items[i]);
            if (items[i] == value)
                current = int(i);
        }
        result = QInputDialog::getItem(QApplication::activeWindow(), Q(caption), Q(prompt), list, current, true, &ok);
    }
    // On cancel the caller's value stays as it was.
    if (ok)
        value = S(result);
    return ok;
}

void SetScreenCursor(int cursor)
{
    // Asking for the current cursor again must not push a second override, as one return to
    // crDefault would then not remove both. A change from one busy cursor to another takes the old
    // override off before it puts the new one on.
    if (cursor == g_screenCursor)
        return;
    if (QGuiApplication::instance()) {
        if (g_screenCursor != crDefault)
            QGuiApplication::restoreOverrideCursor();
        if (cursor != crDefault)
            QGuiApplication::setOverrideCursor(MakeQCursor(cursor));
    }
    g_screenCursor = cursor;
}

int ScreenCursor() { return g_screenCursor; }

// ---- synthetic input -------------------------------------------------------------------------

void SendMouseMove(void* widget, int x, int y)
{
    auto* w = static_cast<QWidget*>(widget);
    QPointF local(x, y);
    // sendEvent delivers at once, so the handlers have run when this returns and the event can
    // live on the stack.
    QMouseEvent e(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void SendMouseClick(void* widget, TMouseButton button, int x, int y)
{
    auto* w = static_cast<QWidget*>(widget);
    Qt::MouseButton b = button == mbRight ? Qt::RightButton : button == mbMiddle ? Qt::MiddleButton : Qt::LeftButton;
    QPointF local(x, y);
    // The press lists the button among those held down. The release names it as the cause but
    // lists none held, as a real mouse would.
    QMouseEvent down(QEvent::MouseButtonPress, local, w->mapToGlobal(local), b, b, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, local, w->mapToGlobal(local), b, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &up);
}

void SendKeyDown(void* widget, int virtualKey)
{
    auto* w = static_cast<QWidget*>(widget);
    // Passes through the application's event filters, so a form with KeyPreview sees the key as it
    // would a typed one. No key release follows.
    QKeyEvent e(QEvent::KeyPress, QtKey(virtualKey), Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void SendResize(void* topWidget, int clientWidth, int clientHeight)
{
    static_cast<QWidget*>(topWidget)->resize(clientWidth, clientHeight);
    // Lets pending layout and paint events run, so a test can look at the result straight away.
    QCoreApplication::processEvents();
}
