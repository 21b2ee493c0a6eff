// TPictureProp: a raster or vector picture for the picture shape and for a scheme's background.
// It can cut a bitmap into a grid of equal frames, treat one colour as transparent, take the
// picture from a linked file instead of storing it, and keep a pre-rendered copy for painting
// into transparency buffers quickly.
#pragma once

#include "VelaProps/ComplexProp.h"
#include "platform/Graphics.h"
#include "platform/graphics/Picture.h"

#include <memory>
#include <string>

class TAlphaBuffer;
class TDummyFiler;

class TPictureProp : public TComplexProp {
public:
    TPictureProp(TPropList* list, TPropName name);
    ~TPictureProp() override;
    const char* ClassName() const override { return "TPictureProp"; }

    std::string GetDisplayValue() override { return "(Picture)"; }
    const TSubPropTable* GetSubPropTable() const override;
    TPropValueKind GetPropKind(const std::string& propName) override;
    TVariant GetPropValue(const std::string& propName) override;
    void SetPropValue(const std::string& propName, const TVariant& value) override;

    // The graphic is a platform bitmap (or derives from one).
    virtual bool IsBitmap() const;
    // A new bitmap holding frame index of bitmap; nullptr unless bitmap is a platform bitmap.
    virtual std::unique_ptr<TBitmap> ExtractFrame(TGraphic* bitmap, int index) const;
    // The fast buffer's painter: the whole picture at its own size.
    virtual void PaintFastBuffer(TAlphaBuffer& buffer, TCanvas& canvas, const TGraphic& graphic);

    bool HasGraphic() const { return !FIsEmpty; }
    bool IsEmpty() const { return FIsEmpty; }
    int PictureWidth() const { return FPictureWidth; }
    int PictureHeight() const { return FPictureHeight; }
    TRect FrameSize() const;
    TRect FrameRect(int index) const;
    // Paints frame index (index < 0: the whole picture) stretched into r. alphaTarget is the
    // transparency buffer being painted into, or nullptr.
    void Draw(TCanvas& canvas, const TRect& r, TAlphaBuffer* alphaTarget, bool clipMasked, int index);

    bool LoadLinkedPicture();
    void ClearPicture(bool clearLink);
    // The picture's change notification.
    void PictureChanged();

    const TPicture& Picture() const { return FPicture; }
    TGraphic* Graphic() const { return FPicture.Graphic(); }
    // Takes a copy of graphic (nullptr: none). Compared by identity.
    void SetGraphic(const TGraphic* graphic);
    int32_t Columns() const { return FColumns; }
    void SetColumns(int32_t v);
    int32_t Rows() const { return FRows; }
    void SetRows(int32_t v);
    bool Masked() const { return FMasked; }
    void SetMasked(bool v);
    TColor MaskColor() const { return FMaskColor; }
    void SetMaskColor(TColor v);
    const std::string& LinkName() const { return FLinkName; }
    void SetLinkName(const std::string& v);
    bool FastBuffer() const { return FFastBuffer; }
    void SetFastBuffer(bool v);
    TAlphaBuffer* FastBufferObject() const { return FBuffer.get(); }

private:
    // Declares the picture's data procedures, as the picture would to a filer.
    void DefineData(TDummyFiler& filer);
    void RefillFastBuffer();
    bool SetFrameCount(int32_t& field, int32_t& pending, int32_t v);
    void ReapplyLoadedSettings(bool masked, TColor maskColor);

    TPicture FPicture;
    bool FPrevIsBitmap = false;  // the class seen by the previous notification was a bitmap
    bool FIsEmpty = true;
    int FPictureWidth = 0;
    int FPictureHeight = 0;
    bool FDrawing = false;
    bool FNotified = false;  // set by PictureChanged, so setters know the change was finished
    int32_t FColumns = 1;
    int32_t FRows = 1;
    // Frame counts read from a document before its data or linked file gave them a bitmap.
    int32_t FPendingColumns = 0;
    int32_t FPendingRows = 0;
    bool FMasked = false;
    TColor FMaskColor = 0;
    std::string FLinkName;
    bool FFastBuffer = false;
    std::unique_ptr<TAlphaBuffer> FBuffer;
};
