// The clipboard over Qt's: our named formats travel as MIME types of their own.
#include "platform/Clipboard.h"

#include "platform/GuiApp.h"
#include "platform/SysUtils.h"
#include "platform/qt/QtPrivate.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cctype>

namespace {

// Gives named formats numbers and carries their blocks, text and pictures through Qt's clipboard.
// A format's number is 0xC000 plus its index in one process-wide name list, and its MIME type is
// worked out from that name on demand. Reads go through Current(); block and picture writes build
// a fresh QMimeData and pass it to the board. A format must therefore be registered before its
// data can be read or written. Pictures bypass the name list and use standard image MIME types.
constexpr uint16_t kFirstRegistered = 0xC000;

// Names are only appended, so an index, and the number made from it, stays valid for the rest of
// the run.
std::vector<std::string>& FormatNames()
{
    static std::vector<std::string> names;
    return names;
}

QClipboard* Board()
{
    // Qt's clipboard needs a QGuiApplication, so one is ensured before each access.
    EnsureGuiApplication();
    return QGuiApplication::clipboard();
}

const QMimeData* Current() { return Board()->mimeData(); }

// The size is passed explicitly in both directions, so zero bytes inside a block survive.
std::string ToString(const QByteArray& b) { return std::string(b.constData(), size_t(b.size())); }
QByteArray ToBytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

// Formats whose bytes a picture class reads as they are.
const char* GraphicClassOfMime(const QString& mime)
{
    static const struct {
        const char* Mime;
        const char* Class;
    } table[] = {
        {"image/bmp", "TBitmap"},         {"image/x-bmp", "TBitmap"},   {"image/x-ms-bmp", "TBitmap"},
        {"image/jpeg", "TJPEGImage"},     {"image/x-emf", "TMetafile"}, {"image/emf", "TMetafile"},
        {"image/x-wmf", "TMetafile"},     {"image/wmf", "TMetafile"},   {"image/x-icon", "TIcon"},
        {"image/vnd.microsoft.icon", "TIcon"},
    };
    for (const auto& e : table)
        if (mime.compare(QLatin1String(e.Mime), Qt::CaseInsensitive) == 0)
            return e.Class;
    return nullptr;
}

bool IsPictureMime(const QString& mime)
{
    return mime.startsWith(QLatin1String("image/"), Qt::CaseInsensitive) ||
           mime == QLatin1String("application/x-qt-image");
}

// The clipboard owns the object it returns, so its content is copied format by format into a new
// one that can be changed and handed back. A null source gives an empty object.
QMimeData* CopyOf(const QMimeData* m)
{
    auto* copy = new QMimeData;
    if (m)
        for (const QString& f : m->formats())
            copy->setData(f, m->data(f));
    return copy;
}

}  // namespace

// "Velart controls" travels as application/x-velart-controls.
QString MimeOf(uint16_t format)
{
    std::string name = ClipboardFormatName(format);
    std::string mime = "application/x-";
    // The unsigned type matters: std::isalnum and std::tolower are undefined for negative char
    // values, which UTF-8 bytes could give.
    for (unsigned char c : name)
        mime += std::isalnum(c) ? char(std::tolower(c)) : '-';
    return QString::fromLatin1(mime.c_str());
}

uint16_t FormatOfMime(const QString& mime)
{
    for (size_t i = 0; i < FormatNames().size(); ++i)
        if (MimeOf(uint16_t(kFirstRegistered + i)) == mime)
            return uint16_t(kFirstRegistered + i);
    // Zero can stand for "not found" because registered numbers start at 0xC000.
    return 0;
}

uint16_t RegisterClipboardFormat(const std::string& name)
{
    auto& names = FormatNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (SameText(names[i], name))
            return uint16_t(kFirstRegistered + i);
    // Checked after the search, so known names still resolve when the list is full. It holds
    // 0x10000 - 0xC000 = 16384 names; the last gets 0xFFFF, and one more would wrap around in 16
    // bits.
    if (name.empty() || names.size() >= size_t(0x10000 - kFirstRegistered))
        return 0;
    names.push_back(name);
    return uint16_t(kFirstRegistered + names.size() - 1);
}

std::string ClipboardFormatName(uint16_t format)
{
    const auto& names = FormatNames();
    if (format < kFirstRegistered || size_t(format - kFirstRegistered) >= names.size())
        return {};
    return names[format - kFirstRegistered];
}

bool TClipboard::HasFormat(uint16_t format) const
{
    // An unknown number has an empty name and would yield the bare type "application/x-", so it is
    // turned away first.
    if (ClipboardFormatName(format).empty())
        return false;
    const QMimeData* m = Current();
    return m && m->hasFormat(MimeOf(format));
}

std::string TClipboard::GetData(uint16_t format) const
{
    // HasFormat also establishes that Current() is not null, which the next read relies on.
    if (!HasFormat(format))
        return {};
    return ToString(Current()->data(MimeOf(format)));
}

void TClipboard::SetData(uint16_t format, const std::string& bytes)
{
    if (ClipboardFormatName(format).empty())
        return;
    auto* m = new QMimeData;
    m->setData(MimeOf(format), ToBytes(bytes));
    // The clipboard takes ownership of m, so it must not be deleted here.
    Board()->setMimeData(m);
}

void TClipboard::AddData(uint16_t format, const std::string& bytes)
{
    if (ClipboardFormatName(format).empty())
        return;
    // Setting new mime data replaces everything on the board, so the present blocks are copied
    // first. An older block under the same format is overwritten.
    QMimeData* m = CopyOf(Current());
    m->setData(MimeOf(format), ToBytes(bytes));
    Board()->setMimeData(m);
}

bool TClipboard::HasText() const
{
    const QMimeData* m = Current();
    return m && m->hasText();
}

std::string TClipboard::Text() const
{
    const QMimeData* m = Current();
    return m ? m->text().toStdString() : std::string();
}

void TClipboard::SetText(const std::string& text) { Board()->setText(QString::fromStdString(text)); }

bool TClipboard::HasPicture() const
{
    const QMimeData* m = Current();
    if (!m)
        return false;
    for (const QString& f : m->formats())
        if (IsPictureMime(f))
            return true;
    return false;
}

bool TClipboard::GetPicture(TClipboardPicture& picture) const
{
    const QMimeData* m = Current();
    if (!m)
        return false;
    for (const QString& f : m->formats()) {
        if (!IsPictureMime(f))
            continue;
        // These bytes pass through undecoded, so a JPEG stays a JPEG.
        if (const char* cls = GraphicClassOfMime(f)) {
            picture.GraphicClass = cls;
            picture.Data = ToString(m->data(f));
            return true;
        }
        // Any other image Qt can decode reaches the picture classes as a bitmap.
        QImage img;
        // Under this type Qt holds an image object rather than an image file's bytes, so it is
        // fetched as a QImage.
        if (f == QLatin1String("application/x-qt-image"))
            img = qvariant_cast<QImage>(m->imageData());
        else
            img.loadFromData(m->data(f));
        // A format that fails to decode is skipped, and the next one offered gets its turn. The
        // picture argument is written only on success.
        if (img.isNull())
            continue;
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        if (!img.save(&buffer, "BMP"))
            continue;
        picture.GraphicClass = "TBitmap";
        picture.Data = ToString(bmp);
        return true;
    }
    return false;
}

void TClipboard::SetPicture(const TClipboardPicture& picture)
{
    // Any other class name falls through to BMP. All four types are in the table of
    // GraphicClassOfMime, so GetPicture can hand such bytes back without decoding them.
    const char* mime = picture.GraphicClass == "TJPEGImage" ? "image/jpeg"
                       : picture.GraphicClass == "TMetafile" ? "image/x-emf"
                       : picture.GraphicClass == "TIcon"     ? "image/x-icon"
                                                             : "image/bmp";
    auto* m = new QMimeData;
    m->setData(QLatin1String(mime), ToBytes(picture.Data));
    Board()->setMimeData(m);
}

void TClipboard::Clear() { Board()->clear(); }

TClipboard& Clipboard()
{
    static TClipboard clipboard;
    return clipboard;
}
