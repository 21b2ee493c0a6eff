#include "platform/graphics/PngExport.h"

#include "platform/qt/QtPrivate.h"

bool SaveBitmapAsPng(const TBitmap& bmp, const std::string& fileName)
{
    if (bmp.Empty())
        return false;
    return BitmapImage(bmp).save(QString::fromStdString(fileName), "PNG");
}
