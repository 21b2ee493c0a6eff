// Cursor ids made into Qt cursors: the window system's standard shapes, and the engine's own
// images (drawn once and kept). Ids nothing has drawn show the default arrow.
#include "platform/Cursors.h"
#include "platform/WinControl.h"
#include "platform/qt/QtPrivate.h"

#include <QCursor>
#include <QPixmap>

#include <array>
#include <optional>

namespace {

Qt::CursorShape StandardShape(int cursor)
{
    switch (cursor) {
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNo: return Qt::ForbiddenCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

}  // namespace

QCursor MakeQCursor(int cursor)
{
    if (cursor < 1 || cursor > kEngineCursorCount)
        return QCursor(StandardShape(cursor));
    // Pixmaps need the GUI application, which every caller (a window) already has.
    static std::array<std::optional<QCursor>, kEngineCursorCount + 1> cache;
    std::optional<QCursor>& c = cache[size_t(cursor)];
    if (!c) {
        TBitmap image;
        TPoint hot;
        if (DrawCursorImage(cursor, image, hot))
            c = QCursor(QPixmap::fromImage(BitmapImage(image)), hot.X, hot.Y);
        else
            c = QCursor(Qt::ArrowCursor);
    }
    return *c;
}
