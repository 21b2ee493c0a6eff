// The base of the picture classes (bitmap, icon, metafile, JPEG image).
#pragma once

#include "platform/Streams.h"
#include "platform/Types.h"

#include <functional>
#include <memory>
#include <string>

class TCanvas;

class TGraphic {
public:
    virtual ~TGraphic() = default;
    virtual std::string ClassName() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const { return Width() <= 0 || Height() <= 0; }
    virtual bool Transparent() const { return false; }
    virtual void SetTransparent(bool) {}
    // Draws the graphic stretched into r.
    virtual void Draw(TCanvas& canvas, const TRect& r) const = 0;
    // Bad data raises EInvalidGraphic with a message naming the fault; the graphic is then left
    // empty.
    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) const = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

    // Called after every change of the graphic.
    std::function<void(TGraphic*)> OnChange;

protected:
    void Changed()
    {
        if (OnChange)
            OnChange(this);
    }
};
