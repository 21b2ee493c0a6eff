#include "platform/graphics/PngExport.h"

#include "platform/qt/QtPrivate.h"

#include <QSaveFile>

bool SaveBitmapAsPng(const TBitmap& bmp, const std::string& fileName)
{
    if (bmp.Empty())
        return false;
    // Through a temporary file: a failed write leaves no partial picture and an earlier one whole.
    QSaveFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::WriteOnly) || !BitmapImage(bmp).save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool LoadBitmapFromPng(TBitmap& bmp, const std::string& fileName)
{
    QImage img;
    // A failed load returns before bmp is touched, so its earlier content stays.
    if (!img.load(QString::fromStdString(fileName), "PNG"))
        return false;
    // Brings every PNG, whatever its depth or palette, to 32-bit ARGB before the bitmap adopts it.
    SetBitmapImage(bmp, img.convertToFormat(QImage::Format_ARGB32));
    return true;
}
