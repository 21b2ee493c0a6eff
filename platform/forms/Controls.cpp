// Dialog widgets on Qt.
#include "platform/forms/Controls.h"

#include "platform/Graphics.h"
#include "platform/SysUtils.h"
#include "platform/WinControl.h"
#include "platform/qt/QtPrivate.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

namespace {
// The explicit length carries embedded zero bytes across, which a plain C string conversion would
// cut off.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
// A widget is stored as void* and read back as QWidget, QLabel or QPushButton. This works because
// the stored objects derive from QWidget through their first base, so the address is the same for
// each view.
QWidget* W(void* p) { return static_cast<QWidget*>(p); }
// Gives the void* guard slot its real type by reference, so constructors can assign it and the
// destructor can read it.
QPointer<QWidget>*& Guard(void*& g) { return reinterpret_cast<QPointer<QWidget>*&>(g); }

class TClickLabel : public QLabel {
public:
    TClickLabel(TLabel* owner, QWidget* parent) : QLabel(parent), FOwner(owner) {}
    TLabel* FOwner;

protected:
    // Reacts to the press, not the release, and to whichever mouse button was pressed.
    void mousePressEvent(QMouseEvent* e) override
    {
        QLabel::mousePressEvent(e);
        FOwner->Click();
    }
};
}  // namespace

// The guard is a heap-allocated QPointer that Qt clears when the widget dies, so deleting its data
// is a no-op if the parent went first. The base constructor fills FWidget alone, so a new subclass
// must set FGuard in its constructor, as the ones below do.
TWidgetControl::~TWidgetControl()
{
    // The parent may have freed the widget already.
    auto* g = Guard(FGuard);
    delete g->data();
    delete g;
}

void TWidgetControl::SetBounds(int left, int top, int width, int height) { W(FWidget)->setGeometry(left, top, width, height); }
TRect TWidgetControl::BoundsRect() const { return FromQRect(W(FWidget)->geometry()); }
void TWidgetControl::SetCursor(int cursor)
{
    W(FWidget)->setCursor(MakeQCursor(cursor));
}

// ---- label -----------------------------------------------------------------------------------

static void* NewLabel(TLabel* owner, void* parent) { return new TClickLabel(owner, W(parent)); }

// The label passes itself on before its own members exist. The click widget may store that pointer
// but must not call through it until construction is over.
TLabel::TLabel(void* parentWidget, const std::string& caption) : TWidgetControl(NewLabel(this, parentWidget))
{
    Guard(FGuard) = new QPointer<QWidget>(W(FWidget));
    auto* l = static_cast<QLabel*>(FWidget);
    // By default QLabel guesses the format from the text, so a caption such as "<b>x</b>" would
    // turn bold and lose its tags.
    l->setTextFormat(Qt::PlainText);
    l->setText(Q(caption));
}

std::string TLabel::Caption() const { return static_cast<QLabel*>(FWidget)->text().toUtf8().toStdString(); }
void TLabel::SetCaption(const std::string& caption) { static_cast<QLabel*>(FWidget)->setText(Q(caption)); }

void TLabel::SetFont(const std::string& name, int heightPixels, bool bold)
{
    QFont f(Q(name));
    f.setPixelSize(heightPixels);
    f.setBold(bold);
    // A fresh QFont has no underline, so the current one is carried over. Otherwise a font change
    // would undo an earlier SetUnderline.
    f.setUnderline(Underline());
    W(FWidget)->setFont(f);
}

void TLabel::SetColor(TColor color)
{
    // Changes one role in a copy of the palette and leaves the others alone. Color() reads the
    // same role back.
    QPalette p = W(FWidget)->palette();
    p.setColor(QPalette::WindowText, ToQColor(color));
    W(FWidget)->setPalette(p);
}

TColor TLabel::Color() const
{
    QColor c = W(FWidget)->palette().color(QPalette::WindowText);
    return TColor(RGB(c.red(), c.green(), c.blue()));
}

void TLabel::SetUnderline(bool underline)
{
    QFont f = W(FWidget)->font();
    f.setUnderline(underline);
    W(FWidget)->setFont(f);
}

bool TLabel::Underline() const { return W(FWidget)->font().underline(); }

void TLabel::SetAlignment(TAlignment a)
{
    // setAlignment replaces the whole value, so the vertical centring has to be given again with
    // every horizontal choice.
    Qt::Alignment h = a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    static_cast<QLabel*>(FWidget)->setAlignment(h | Qt::AlignVCenter);
}

void TLabel::SetWordWrap(bool wrap) { static_cast<QLabel*>(FWidget)->setWordWrap(wrap); }
bool TLabel::WordWrap() const { return static_cast<QLabel*>(FWidget)->wordWrap(); }

int TLabel::TextWidth() const
{
    auto* l = static_cast<QLabel*>(FWidget);
    QMargins m = l->contentsMargins();
    // Measured without the word-wrap flag, so the wrap setting has no influence, though line
    // breaks in the caption still count and the widest line decides. With text 80 wide, a margin
    // of 2 and contents margins of 1 left and right, the result is 80 + 4 + 2 = 86.
    QRect r = QFontMetrics(l->font()).boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, l->text());
    return r.width() + 2 * l->margin() + m.left() + m.right();
}

int TLabel::TextHeight(int width) const
{
    auto* l = static_cast<QLabel*>(FWidget);
    // The width matters to wrapping labels alone. For others the height comes from the size hint.
    return l->wordWrap() ? l->heightForWidth(width) : l->sizeHint().height();
}

void TLabel::Click()
{
    if (OnClick)
        CallGuarded(OnClick);
}

// ---- button ----------------------------------------------------------------------------------

TButton::TButton(void* parentWidget, const std::string& caption) : TWidgetControl(new QPushButton(Q(caption), W(parentWidget)))
{
    Guard(FGuard) = new QPointer<QWidget>(W(FWidget));
    // The lambda holds a bare this. That is sound because the destructor deletes the widget, and
    // the connection with it, before the button's memory goes. OnClick is looked up at click time,
    // so it may be assigned after construction.
    QObject::connect(static_cast<QPushButton*>(FWidget), &QPushButton::clicked, [this] { Click(); });
}

std::string TButton::Caption() const { return static_cast<QPushButton*>(FWidget)->text().toUtf8().toStdString(); }
void TButton::SetDefault(bool isDefault) { static_cast<QPushButton*>(FWidget)->setDefault(isDefault); }
bool TButton::Default() const { return static_cast<QPushButton*>(FWidget)->isDefault(); }
// Stored as a dynamic property on the widget, because the form looks for its cancel button among
// its Qt children and does not know TButton objects. A button without the property reads as false.
void TButton::SetCancel(bool isCancel) { W(FWidget)->setProperty(kCancelButtonProperty, isCancel); }
bool TButton::Cancel() const { return W(FWidget)->property(kCancelButtonProperty).toBool(); }
void TButton::Click()
{
    if (OnClick)
        CallGuarded(OnClick);
}

// ---- bevel, panel, image ---------------------------------------------------------------------

static QFrame* NewFrame(void* parent, QFrame::Shape shape)
{
    // The caller's TWidgetControl takes the frame over; the Qt parent may still free it earlier.
    auto* f = new QFrame(W(parent));
    f->setFrameShape(shape);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

TBevel::TBevel(void* parentWidget) : TWidgetControl(NewFrame(parentWidget, QFrame::HLine))
{
    Guard(FGuard) = new QPointer<QWidget>(W(FWidget));
}

TFramePanel::TFramePanel(void* parentWidget, TColor color) : TWidgetControl(NewFrame(parentWidget, QFrame::Panel))
{
    Guard(FGuard) = new QPointer<QWidget>(W(FWidget));
    QWidget* w = W(FWidget);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, ToQColor(color));
    w->setPalette(p);
    // A child widget does not paint its palette background by itself, so without this the colour
    // set above would not show.
    w->setAutoFillBackground(true);
}

TImage::TImage(void* parentWidget) : TWidgetControl(new QLabel(W(parentWidget)))
{
    Guard(FGuard) = new QPointer<QWidget>(W(FWidget));
    static_cast<QLabel*>(FWidget)->setAlignment(Qt::AlignCenter);
}

void TImage::SetPicture(const TBitmap& bmp)
{
    static_cast<QLabel*>(FWidget)->setPixmap(QPixmap::fromImage(BitmapImage(bmp)));
}

// False until a non-empty picture has been set.
bool TImage::HasPicture() const { return !static_cast<QLabel*>(FWidget)->pixmap().isNull(); }
