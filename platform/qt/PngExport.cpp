/*
 * Stores a bitmap's image as a PNG file and reads one back, telling failure by the return value.
 */
#include "platform/graphics/PngExport.h"

#include "platform/qt/QtPrivate.h"

bool SaveBitmapAsPng(const TBitmap& bmp, const std::string& fileName)
{
    if (bmp.Empty())
        return false;
    return BitmapImage(bmp).save(QString::fromStdString(fileName), "PNG");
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
