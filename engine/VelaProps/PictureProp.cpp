/*
 * Keeps a picture and the facts callers ask about it, and paints it whole or as one cell of a
 * grid. Changes to the picture flow through one funnel: a setter calls DoBeforeChanged and alters
 * FPicture, whose OnChange runs PictureChanged, which refreshes the cached size, emptiness and
 * masking, refills the fast buffer and announces the change. Setters that alter the graphic in
 * place watch FNotified to learn whether that happened, and finish the change themselves if not.
 * During a load, frame counts and masking can arrive before the bitmap they describe, so they are
 * held back and applied once it exists.
 */
#include "VelaProps/PictureProp.h"

#include "VelaAlpha/AlphaBuffer.h"
#include "VelaProps/PropList.h"
#include "VelaUtils/DrawHelpers.h"
#include "VelaFormat/DummyFiler.h"
#include "VelaUtils/FlagScope.h"
#include "platform/SysUtils.h"

#include <cstring>

namespace {

void FastBufferPainter(void* owner, TAlphaBuffer& buffer, TCanvas& canvas, const TGraphic& graphic)
{
    // RefillFastBuffer passes its own this as owner, so the cast must name TPictureProp, the exact
    // pointer type that was turned into void*.
    static_cast<TPictureProp*>(owner)->PaintFastBuffer(buffer, canvas, graphic);
}

}  // namespace

TPictureProp::TPictureProp(TPropList* list, TPropName name) : TComplexProp(list, name)
{
    FPicture.OnChange = [this](TPicture*) { PictureChanged(); };
}

// FPicture is declared before FBuffer and so is destroyed after it. With the handler gone, a late
// notification from the picture cannot run PictureChanged on members that no longer exist.
TPictureProp::~TPictureProp() { FPicture.OnChange = nullptr; }

const TSubPropTable* TPictureProp::GetSubPropTable() const
{
    using P = TPictureProp;
    // Built once and shared by all instances, so the lambdas take the property as an argument and
    // capture nothing. The order counts: Masked and MaskColor stand before LinkName, because
    // SetLinkName re-applies the values they left when a document is loaded.
    static const TSubPropTable table = {
        [] {
            TSubProp s = ObjectSubProp("Graphic", spsTest);
            s.StoredTest = [](const TCustomProp& p) { return static_cast<const P&>(p).Graphic() != nullptr; };
            return s;
        }(),
        OrdSubPropFn<P>("Columns", sptInteger, [](const P& p) { return p.Columns(); },
                        [](P& p, int64_t v) { p.SetColumns(int32_t(v)); }, 1),
        OrdSubPropFn<P>("Rows", sptInteger, [](const P& p) { return p.Rows(); },
                        [](P& p, int64_t v) { p.SetRows(int32_t(v)); }, 1),
        OrdSubPropFn<P>("Masked", sptBoolean, [](const P& p) { return p.Masked(); },
                        [](P& p, int64_t v) { p.SetMasked(v != 0); }, 0),
        [] {
            TSubProp s = OrdSubPropFn<P>("MaskColor", sptColor, [](const P& p) { return p.MaskColor(); },
                                         [](P& p, int64_t v) { p.SetMaskColor(TColor(v)); });
            // Black is a mask colour like any other: one the bitmap was given is kept whatever it
            // is, and one it finds itself only when it is not black.
            s.Stored = spsTest;
            s.StoredTest = [](const TCustomProp& prop) {
                const auto& p = static_cast<const P&>(prop);
                const auto* bmp = dynamic_cast<const TBitmap*>(p.Graphic());
                return p.MaskColor() != 0 || (bmp && bmp->TransparentColorValue() != clDefault);
            };
            return s;
        }(),
        StrSubPropFn<P>("LinkName", [](const P& p) { return p.LinkName(); },
                        [](P& p, const std::string& v) { p.SetLinkName(v); }),
        OrdSubPropFn<P>("FastBuffer", sptBoolean, [](const P& p) { return p.FastBuffer(); },
                        [](P& p, int64_t v) { p.SetFastBuffer(v != 0); }, 0),
    };
    return &table;
}

// --- data ----------------------------------------------------------------------------------------

void TPictureProp::DefineData(TDummyFiler& filer)
{
    // The two lambdas work on FPicture through this, so the filer must not outlive the property.
    // The last argument says whether there is a graphic to write.
    filer.DefineBinaryProperty(
        "Data", [this](TStream& s) { FPicture.ReadData(s); }, [this](TStream& s) { FPicture.WriteData(s); },
        FPicture.Graphic() != nullptr);
}

TPropValueKind TPictureProp::GetPropKind(const std::string& propName)
{
    // The base would answer vkSimple for a named sub-property, but the graphic travels as a block
    // of bytes.
    if (SameText(propName, "Graphic"))
        return vkData;
    return TCustomProp::GetPropKind(propName);
}

TVariant TPictureProp::GetPropValue(const std::string& propName)
{
    if (!SameText(propName, "Graphic"))
        return TCustomProp::GetPropValue(propName);
    // A linked picture is kept by its file, not in the document.
    if (!FPicture.Graphic() || !FLinkName.empty())
        return {};
    TDummyFiler filer;
    // The filer serves as a go-between here: DefineData hands it the write procedure, which is
    // then run straight into a memory stream to get the bytes.
    DefineData(filer);
    TMemoryStream s;
    filer.WriteData()(s);
    return TVariant(std::vector<uint8_t>(s.Data().begin(), s.Data().end()));
}

void TPictureProp::SetPropValue(const std::string& propName, const TVariant& value)
{
    if (!SameText(propName, "Graphic")) {
        TCustomProp::SetPropValue(propName, value);
        return;
    }
    // While a link is set, the file decides the picture, so embedded data is ignored, even an
    // empty value that would otherwise clear it.
    if (!FLinkName.empty())
        return;
    if (value.IsEmptyOrNull()) {
        SetGraphic(nullptr);
        return;
    }
    if (value.Type() != TVarType::varByteArray || IsReadOnlyNow())
        return;
    const std::vector<uint8_t>& bytes = value.AsByteArray();
    TDummyFiler filer;
    DefineData(filer);
    TMemoryStream s(std::string(bytes.begin(), bytes.end()));
    DoBeforeChanged();
    // The picture announces its new graphic (or, on bad data, that it has none) and
    // PictureChanged finishes the change; bad data then raises on to the loader.
    filer.ReadData()(s);
}

// --- the picture's state -----------------------------------------------------------------------

void TPictureProp::PictureChanged()
{
    // Painting can make the graphic report a change. Acting on it would announce a change, and
    // perhaps refill the buffer, in the middle of a draw.
    if (FDrawing)
        return;
    FNotified = true;
    // The class looked at is the one before this change.
    if (!FPrevIsBitmap) {
        // A bitmap that replaces a bitmap keeps its grid, while anything that follows a vector
        // picture or no picture starts again as a single frame.
        FColumns = 1;
        FRows = 1;
    }
    if (TGraphic* g = FPicture.Graphic()) {
        auto* bmp = dynamic_cast<TBitmap*>(g);
        FPrevIsBitmap = bmp != nullptr;
        FIsEmpty = g->Empty();
        FPictureWidth = g->Width();
        FPictureHeight = g->Height();
        FMasked = g->Transparent();
        // Resolved to a plain RGB value and cut to its low 24 bits, so a result of 0x020000FF is
        // kept as 0x0000FF.
        if (bmp)
            FMaskColor = ColorToRGB(bmp->TransparentColor()) & 0xFFFFFF;
    } else {
        FPrevIsBitmap = false;
        FIsEmpty = true;
        FPictureWidth = FPictureHeight = 0;
    }
    // Frame counts read in a load before the bitmap they count (its data or its linked file)
    // belong to the bitmap that arrives in that load; any other change of the picture drops them.
    if (FPrevIsBitmap && PropList() && PropList()->LoadingValue) {
        if (FPendingColumns > 0)
            FColumns = FPendingColumns;
        if (FPendingRows > 0)
            FRows = FPendingRows;
    }
    FPendingColumns = FPendingRows = 0;
    if (FFastBuffer)
        RefillFastBuffer();
    // Comes last, so that listeners find the cached values, the grid and the fast buffer already
    // matching the new picture.
    DoChanged();
}

bool TPictureProp::IsBitmap() const { return dynamic_cast<const TBitmap*>(FPicture.Graphic()) != nullptr; }

void TPictureProp::SetGraphic(const TGraphic* graphic)
{
    // Passing the property's own graphic, or nullptr when there is none, does nothing. An equal
    // picture in another object still counts as a change.
    if (graphic == FPicture.Graphic() || IsReadOnlyNow())
        return;
    DoBeforeChanged();
    FPicture.SetGraphic(graphic);  // PictureChanged finishes the change
}

bool TPictureProp::SetFrameCount(int32_t& field, int32_t& pending, int32_t v)
{
    // Zero and negative counts are refused here, and pending counts are taken over only when
    // positive. FrameSize and FrameRect divide by these fields and rely on that.
    if (v <= 0)
        return false;
    if (!IsBitmap() && !FFastBuffer) {
        // A linked file is read after the frame counts in a document; keep them for it.
        if (!FPicture.Graphic() && PropList() && PropList()->LoadingValue)
            pending = v;
        return false;
    }
    return StoreValue(field, v);
}

void TPictureProp::SetColumns(int32_t v) { SetFrameCount(FColumns, FPendingColumns, v); }

void TPictureProp::SetRows(int32_t v) { SetFrameCount(FRows, FPendingRows, v); }

void TPictureProp::SetMasked(bool v)
{
    if (v == FMasked || IsReadOnlyNow())
        return;
    DoBeforeChanged();
    if (TGraphic* g = FPicture.Graphic()) {
        // Cleared just before the call, so that afterwards it tells whether this very call reached
        // PictureChanged. If it did, a second store and DoChanged would announce the change twice.
        FNotified = false;
        g->SetTransparent(v);
        if (FNotified)
            return;  // PictureChanged took the graphic's value and finished the change
    }
    FMasked = v;
    DoChanged();
}

void TPictureProp::SetMaskColor(TColor v)
{
    if (v == FMaskColor || IsReadOnlyNow())
        return;
    DoBeforeChanged();
    if (auto* bmp = dynamic_cast<TBitmap*>(FPicture.Graphic())) {
        FNotified = false;
        bmp->SetTransparentColor(v);
        if (FNotified)
            return;
    }
    FMaskColor = v;
    DoChanged();
}

void TPictureProp::SetLinkName(const std::string& v)
{
    if (v == FLinkName || IsReadOnlyNow())
        return;
    DoBeforeChanged();
    FLinkName = v;
    const bool loading = PropList() && PropList()->LoadingValue;
    // Copied before the file is read, because PictureChanged overwrites both fields with what the
    // new bitmap reports.
    const bool masked = FMasked;
    const TColor maskColor = FMaskColor;
    {
        // The DoBeforeChanged above already covers the whole step, so the nested changes of the
        // picture need no history entries of their own.
        TNoHistoryScope inner(*this);
        if (!v.empty()) {
            if (LoadLinkedPicture() && loading)
                ReapplyLoadedSettings(masked, maskColor);
        } else {
            ClearPicture(false);
        }
    }
    // Counts that found no bitmap are dropped, or they could attach themselves to an unrelated
    // picture later in the load.
    FPendingColumns = FPendingRows = 0;
    DoChanged();
}

void TPictureProp::ReapplyLoadedSettings(bool masked, TColor maskColor)
{
    // A document lists masking before the link; it belongs to the linked bitmap.
    auto* bmp = dynamic_cast<TBitmap*>(FPicture.Graphic());
    if (!bmp)
        return;
    if (masked) {
        bmp->SetTransparentColor(maskColor);
        bmp->SetTransparent(true);
    }
}

void TPictureProp::SetFastBuffer(bool v)
{
    if (v == FFastBuffer || IsReadOnlyNow())
        return;
    DoBeforeChanged();
    FFastBuffer = v;
    // The buffer exists just while the option is on. It must be made before RefillFastBuffer,
    // which returns at once without one.
    FBuffer.reset();
    if (v) {
        FBuffer = std::make_unique<TAlphaBuffer>();
        RefillFastBuffer();
    }
    DoChanged();
}

void TPictureProp::ClearPicture(bool clearLink)
{
    if (IsReadOnlyNow())
        return;
    DoBeforeChanged();
    FPicture.Clear();  // PictureChanged announces the change
    if (clearLink && !FLinkName.empty()) {
        // PictureChanged went out while the old link was still set, so listeners are told again
        // once it is gone.
        FLinkName.clear();
        DoChanged();
    }
}

bool TPictureProp::LoadLinkedPicture()
{
    if (FLinkName.empty() || IsReadOnlyNow())
        return false;
    // clNone means there is no colour to keep. A colour that was set explicitly survives a reload
    // of the file, while one the bitmap found for itself is left to be found again in the new
    // picture.
    TColor keepColor = clNone;
    if (auto* bmp = dynamic_cast<TBitmap*>(FPicture.Graphic()); bmp && bmp->TransparentColorValue() != clDefault)
        keepColor = FMaskColor;
    DoBeforeChanged();
    const std::string path = ExpandLinkName(FLinkName);
    bool loaded = false;
    if (FileExists(path)) {
        try {
            FPicture.LoadFromFile(path);
            loaded = true;
        } catch (const Exception&) {
            // Not a picture we can read: the same as a missing file.
        }
    }
    // A missing or unreadable file leaves no picture at all, rather than the one shown before.
    if (!loaded)
        FPicture.Clear();
    if (keepColor != clNone)
        if (auto* bmp = dynamic_cast<TBitmap*>(FPicture.Graphic()))
            bmp->SetTransparentColor(keepColor);
    return loaded;
}

// --- frames and drawing ------------------------------------------------------------------------

TRect TPictureProp::FrameSize() const
{
    if (!HasGraphic())
        return {};
    // Whole-number division: a bitmap 100 wide in 3 columns has frames 33 wide, and the last pixel
    // column belongs to none of them.
    if (IsBitmap() || FFastBuffer)
        return {0, 0, FPictureWidth / FColumns, FPictureHeight / FRows};
    return {0, 0, FPictureWidth, FPictureHeight};
}

TRect TPictureProp::FrameRect(int index) const
{
    if (!HasGraphic())
        return {};
    TRect r{0, 0, FPictureWidth, FPictureHeight};
    // A negative index names no frame: the whole picture, as an index past the last row.
    if ((IsBitmap() || FFastBuffer) && index >= 0 && index / FColumns < FRows) {
        // Frames are numbered row by row. For a 90 by 40 bitmap with 3 columns and 2 rows, frames
        // are 30 by 20 and index 4 is column 1, row 1, at left 30, top 20. Index 6 would be row 2,
        // so it gets the whole picture.
        const int fw = FPictureWidth / FColumns, fh = FPictureHeight / FRows;
        r = OffsetRect({0, 0, fw, fh}, (index % FColumns) * fw, (index / FColumns) * fh);
    }
    return r;
}

std::unique_ptr<TBitmap> TPictureProp::ExtractFrame(TGraphic* graphic, int index) const
{
    auto* src = dynamic_cast<TBitmap*>(graphic);
    if (!src)
        return nullptr;
    TRect fr;
    // FrameRect works from the cached size, while the bitmap passed in may be smaller. Clipping to
    // its real bounds keeps the row copies inside its memory.
    if (!IntersectRect(fr, FrameRect(index), {0, 0, src->Width(), src->Height()}))
        return nullptr;
    auto frame = std::make_unique<TBitmap>(fr.Width(), fr.Height());
    frame->SetAlphaFormat(src->AlphaFormat());
    for (int y = 0; y < fr.Height(); ++y)
        std::memcpy(frame->ScanLine(y), src->ScanLine(fr.Top + y) + fr.Left, size_t(fr.Width()) * 4);
    // The colour in effect for the whole bitmap is passed on, so the frame does not pick another
    // one from its own pixels.
    frame->SetTransparentColor(src->TransparentColor());
    frame->SetTransparent(src->Transparent());
    return frame;
}

void TPictureProp::Draw(TCanvas& canvas, const TRect& r, TAlphaBuffer* alphaTarget, bool clipMasked, int index)
{
    const bool whole = (FColumns <= 1 && FRows <= 1) || index < 0;
    if (FFastBuffer && FBuffer && alphaTarget) {
        // The copy comes from the pre-rendered picture, so canvas and clipMasked play no part on
        // this path.
        TRect src = whole ? TRect{0, 0, FPictureWidth, FPictureHeight} : FrameRect(index);
        FBuffer->CopyTo(*alphaTarget, r, src);
        return;
    }
    TGraphic* graphic = FPicture.Graphic();
    if (!graphic || IsRectEmpty(r))
        return;
    std::unique_ptr<TBitmap> frame;
    TGraphic* g = graphic;
    if (!whole) {
        frame = ExtractFrame(graphic, index);
        g = frame.get();
    }
    if (!g)
        return;
    TRegion clip = TRegion::FromRect(r);
    if (auto* bmp = dynamic_cast<TBitmap*>(g); bmp && clipMasked && bmp->Transparent())
        AddBitmapMaskRgn(*bmp, r, clip);
    TClipRestorer restore(canvas, IntersectClipRgn(canvas, clip));
    // Set for the time of the paint, so that PictureChanged ignores notifications raised by
    // drawing.
    TFlagScope drawing(FDrawing);
    canvas.StretchDraw(r, *g);
}

void TPictureProp::PaintFastBuffer(TAlphaBuffer&, TCanvas& canvas, const TGraphic& graphic)
{
    // No alpha target is passed, which sends Draw down the ordinary path. With one, it would copy
    // from the very buffer that is being filled.
    Draw(canvas, {0, 0, graphic.Width(), graphic.Height()}, nullptr, true, -1);
}

void TPictureProp::RefillFastBuffer()
{
    if (!FBuffer)
        return;
    TGraphic* g = FPicture.Graphic();
    // Capture gets nullptr for a missing or empty graphic. Otherwise this travels along as the
    // owner that FastBufferPainter casts back.
    FBuffer->Capture(g && !g->Empty() ? g : nullptr, &FastBufferPainter, this);
}
