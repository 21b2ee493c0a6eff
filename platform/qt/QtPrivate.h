// Internal to the platform library: the Qt objects behind the Qt-free public classes. Only
// platform .cpp files include this; nothing above the platform can reach Qt's headers.
#pragma once

#include "platform/Graphics.h"
#include "platform/WinControl.h"

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QRegion>

struct TRegionImpl {
    QRegion Rgn;
};

inline QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }
inline TRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
inline QColor ToQColor(TColor c)
{
    TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Keys and shift states between Qt's events and the window system's codes (0 or
// Qt::Key_unknown for a key without one).
TShiftState ShiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons b = Qt::NoButton);
int VirtualKey(int qtKey);
int QtKey(int virtualKey);

// Where a fill samples a figure: at the pixels' centres, where strokes lay it (a figure point
// (x, y) is the centre of pixel (x, y)). The raster engine works in 64ths of a pixel and leaves a
// centre that lies exactly on a left or top edge out; nudged by a 64th less than half a pixel, an
// edge through centres keeps the window system's half-open rule instead: a fill takes in its left
// and top edges and leaves out its right and bottom ones. Sampled at the corners, curved and
// slanted fills sat half a pixel up and left of their outlines and showed through a wide pen's
// outer edge there.
inline constexpr qreal kFillNudge = 0.5 - 1.0 / 64;
inline QPainterPath FillGeometry(const QPainterPath& figure) { return figure.translated(kFillNudge, kFillNudge); }

// The pixels a fill of figure covers, worked out only within device (empty: a generous box).
TRegion FillRegion(const QPainterPath& figure, const TRect& device);

// The widget property that marks a form's cancel button (the one Escape clicks).
inline constexpr char kCancelButtonProperty[] = "velaCancelButton";

// The Qt cursor of a cursor id: a standard shape, or one of the engine's drawn images.
QCursor MakeQCursor(int cursor);

// The image of a bitmap (its pixels are the bitmap's own memory).
QImage& BitmapImage(TBitmap& bmp);
const QImage& BitmapImage(const TBitmap& bmp);
// Ends any painter open on the bitmap's image, before the image is replaced or resized.
void BitmapImageChanging(TBitmap& bmp);
// Wraps an image as a bitmap's new content (deep copy not made: the image is adopted).
void SetBitmapImage(TBitmap& bmp, QImage img);

// A canvas over a picture recording; its painter stays open until the canvas is destroyed.
std::unique_ptr<TCanvas> CreatePictureCanvas(QPicture* picture, const TRect& bounds);

class TVectorDevice;

struct TCanvasImpl {
    TBitmap* Bitmap = nullptr;
    QPicture* Picture = nullptr;
    TVectorDevice* Vector = nullptr;  // a vector file's page (not owned)
    TRect Bounds;  // the device rectangle of a picture canvas
    std::unique_ptr<QPainter> Painter;
    QPainterPath Path;       // path bracket contents, in point coordinates (pixel centres)
    QPainterPath ClosedPath;  // the path after EndPath

    // The clip version last given to the painter, kPainterUnclipped, or 0 when unknown.
    static constexpr uint32_t kPainterUnclipped = UINT32_MAX;
    uint32_t AppliedClip = 0;

    QPainter* Begin();
    void EndPainter();
    // Gives the painter the canvas's clip unless it has it already; no clip at all when the
    // drawing stays inside ink, which the clip contains.
    void SyncClip(const TCanvas& canvas, const QRect* ink);
};

// The figure a fill of the canvas covers: sampled at the pixels' centres on a bitmap, the area
// those pixels make up (the figure as it is) on a vector device.
QPainterPath FillShape(const TCanvas& canvas, const QPainterPath& figure);
// Fills a point-coordinate figure with the canvas's brush (and, for an opaque hatch, its
// background colour first).
void FillPathWithBrush(TCanvas& c, QPainter* p, const QPainterPath& figure);

// Takes the painter back to no transform and full opacity, setting only what differs: every
// setter costs a state change in the paint engine even when the value is the same.
inline void ResetPainterPlacement(QPainter* p)
{
    if (!p->transform().isIdentity())
        p->resetTransform();
    if (p->opacity() != 1.0)
        p->setOpacity(1.0);
}

// A pen as Qt draws it, or a NoPen pen for an invisible one.
QPen MakeQPen(const TPen& pen);
QBrush MakeQBrush(const TBrush& brush);
QFont MakeQFont(const TFont& font);
// The painter of a canvas set up for one drawing call in the given mode: clip, composition,
// brush origin, no transform, no antialiasing. nullptr for pmNop or without a device. ink, when
// given, holds every pixel the call can change: a clip that contains it is left out.
QPainter* PreparePainter(TCanvas& canvas, TPenMode mode, const QRect* ink = nullptr);

// The MIME type a registered clipboard format travels as, and the format of a MIME type (0 when
// it is none of ours).
QString MimeOf(uint16_t format);
uint16_t FormatOfMime(const QString& mime);

// The data of a drag this program started: the blocks as MIME data, and the program's own object,
// which only its own windows see (they find it by this class).
class QMimeData;
QMimeData* MakeDragMime(const TDragData& data);
// What a window reads from a drag's MIME data: the object when the drag is this program's own, and
// every block under a registered format.
TDragData DragDataOf(const QMimeData* mime);
// A drag session run by a script instead of the window system's mouse loop (synthetic input): it
// is given the session's MIME data and answers whether a window took the drop.
using TDragDriver = std::function<bool(QMimeData* mime)>;
void SetDragDriver(TDragDriver driver);
