// JPEG images through libjpeg. The data read is kept and written back unchanged; an image made
// from a bitmap is encoded.
#pragma once

#include "platform/Graphics.h"

class TJPEGImage : public TGraphic {
public:
    std::string ClassName() const override { return "TJPEGImage"; }
    int Width() const override { return FImage.Width(); }
    int Height() const override { return FImage.Height(); }
    void Draw(TCanvas& canvas, const TRect& r) const override;
    // Reads the rest of the stream as JPEG data (empty data gives an empty image).
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    std::unique_ptr<TGraphic> Clone() const override;
    void LoadFromBytes(const std::string& bytes);
    // Encodes a bitmap at the given quality (1..100).
    void Assign(const TBitmap& bitmap, int quality = 90);
    const TBitmap& Image() const { return FImage; }
    const std::string& Bytes() const { return FBytes; }

private:
    TBitmap FImage;
    std::string FBytes;
};
