// Icons in the ICO file form: the largest image is shown, whether a bitmap with its mask or a
// PNG-compressed image; the file's bytes are kept and written back unchanged.
#pragma once

#include "platform/Graphics.h"

class TIcon : public TGraphic {
public:
    std::string ClassName() const override { return "TIcon"; }
    int Width() const override { return FImage.Width(); }
    int Height() const override { return FImage.Height(); }
    bool Transparent() const override { return true; }
    void Draw(TCanvas& canvas, const TRect& r) const override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    std::unique_ptr<TGraphic> Clone() const override;
    const TBitmap& Image() const { return FImage; }

private:
    TBitmap FImage;  // with alpha
    std::string FBytes;
};
