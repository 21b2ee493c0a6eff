// A picture holds one graphic of any class. Its data form (in documents): one byte L, L bytes
// of the class name, then the graphic's bytes: "TBitmap" and "TJPEGImage" with a 32-bit length
// first, "TMetafile" with a length that counts itself, "TIcon" as a plain ICO file.
#pragma once

#include "platform/graphics/Graphic.h"

#include <functional>
#include <memory>
#include <string>

class TPicture {
public:
    TGraphic* Graphic() const { return FGraphic.get(); }
    // Takes a copy of the graphic (nullptr empties the picture).
    void SetGraphic(const TGraphic* graphic);
    void Clear() { SetGraphic(nullptr); }
    bool Empty() const { return !FGraphic || FGraphic->Empty(); }

    // The class is chosen by the file's extension (.bmp, .ico, .emf/.wmf, .jpg/.jpeg).
    void LoadFromFile(const std::string& fileName);
    // Reads picture data. An unknown class name gives no graphic (the rest is ignored); data
    // the class cannot read raises EInvalidGraphic and leaves no graphic.
    void ReadData(TStream& stream);
    void WriteData(TStream& stream) const;

    // Called after every change of the picture or of its graphic.
    std::function<void(TPicture*)> OnChange;

private:
    void Adopt(std::unique_ptr<TGraphic> graphic);
    void Changed()
    {
        if (OnChange)
            OnChange(this);
    }
    std::unique_ptr<TGraphic> FGraphic;
};

// A new, empty graphic of a class by name, or nullptr for an unknown name.
std::unique_ptr<TGraphic> CreateGraphic(const std::string& className);
