/*
 * Keeps a shape's fill settings, hands hatches to the canvas brush and paints gradients and
 * bitmaps itself. Setup comes first and leaves the canvas brush clear for those two methods;
 * PaintAlternate then fills the area. The brush owns its bitmap and listens to it through
 * OnChange, so that edits made directly to the bitmap update the mask fields, drop the cached
 * tiles and count as changes of the property. Code that replaces or reloads the bitmap detaches
 * that handler first and attaches it again at the end.
 */
#include "VelaProps/BrushProp.h"

#include "VelaPath/Rotation.h"
#include "VelaUtils/FlagScope.h"
#include "VelaUtils/Units.h"
#include "platform/SysUtils.h"

#include <utility>

namespace {

// The position of a name is the value of its TBrushMethod member, so the two lists must keep the
// same order.
const std::vector<std::string> kMethodNames = {"bmHatch", "bmGradient", "bmBitmap"};
const std::vector<std::string> kBrushStyleNames = {"bsSolid", "bsClear", "bsHorizontal", "bsVertical",
                                                   "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"};
const std::vector<std::string> kDisplayNames = {"bdCenter", "bdTile", "bdStretch"};
const std::vector<std::string> kGradStyleNames = {"gsHorizontal", "gsVertical", "gsSquare", "gsElliptic",
                                                  "gsTopLeft", "gsTopRight", "gsBottomLeft", "gsBottomRight"};

}  // namespace

TBrushProp::TBrushProp(TPropList* list, TPropName name) : TComplexProp(list, name) {}

// The handler captures this, so it is taken off before the members are destroyed; FTileCache goes
// before FBitmap and must not be reached by a late notification.
TBrushProp::~TBrushProp() { Detach(); }

const TSubPropTable* TBrushProp::GetSubPropTable() const
{
    using P = TBrushProp;
    static const TSubPropTable table = {
        OrdSubPropFn<P>("Method", sptEnum, [](const P& p) { return p.Method(); },
                        [](P& p, int64_t v) { p.SetMethod(TBrushMethod(v)); }, bmHatch, kMethodNames),
        OrdSubPropFn<P>("Color", sptColor, [](const P& p) { return p.Color(); },
                        [](P& p, int64_t v) { p.SetColor(TColor(v)); }, clNone),
        OrdSubPropFn<P>("Style", sptEnum, [](const P& p) { return p.Style(); },
                        [](P& p, int64_t v) { p.SetStyle(TBrushStyle(v)); }, bsSolid, kBrushStyleNames),
        [] {
            TSubProp s = ObjectSubProp("Bitmap", spsTest);
            // A bitmap that came from a linked file is not stored itself; the link name stands for
            // it.
            s.StoredTest = [](const TCustomProp& p) { return static_cast<const P&>(p).IsBitmapStored(); };
            return s;
        }(),
        StrSubPropFn<P>("BitmapLinkName", [](const P& p) { return p.BitmapLinkName(); },
                        [](P& p, const std::string& v) { p.SetBitmapLinkName(v); }),
        OrdSubPropFn<P>("BitmapMasked", sptBoolean, [](const P& p) { return p.BitmapMasked(); },
                        [](P& p, int64_t v) { p.SetBitmapMasked(v != 0); }, 0),
        OrdSubPropFn<P>("BitmapMaskColor", sptColor, [](const P& p) { return p.BitmapMaskColor(); },
                        [](P& p, int64_t v) { p.SetBitmapMaskColor(TColor(v)); }, 0),
        OrdSubPropFn<P>("BitmapCache", sptBoolean, [](const P& p) { return p.BitmapCache(); },
                        [](P& p, int64_t v) { p.SetBitmapCache(v != 0); }, 0),
        OrdSubPropFn<P>("BitmapDisplay", sptEnum, [](const P& p) { return p.BitmapDisplay(); },
                        [](P& p, int64_t v) { p.SetBitmapDisplay(TBitmapDisplay(v)); }, bdTile, kDisplayNames),
        OrdSubPropFn<P>("GradStyle", sptEnum, [](const P& p) { return p.GradStyle(); },
                        [](P& p, int64_t v) { p.SetGradStyle(TGradientStyle(v)); }, gsHorizontal, kGradStyleNames),
        OrdSubPropFn<P>("GradBeginColor", sptColor, [](const P& p) { return p.GradBeginColor(); },
                        [](P& p, int64_t v) { p.SetGradBeginColor(TColor(v)); }, 0),
        OrdSubPropFn<P>("GradEndColor", sptColor, [](const P& p) { return p.GradEndColor(); },
                        [](P& p, int64_t v) { p.SetGradEndColor(TColor(v)); }, 0),
    };
    return &table;
}

TPropValueKind TBrushProp::GetPropKind(const std::string& propName)
{
    if (SameText(propName, "Bitmap"))
        return vkData;
    return TCustomProp::GetPropKind(propName);
}

TVariant TBrushProp::GetPropValue(const std::string& propName)
{
    if (!SameText(propName, "Bitmap"))
        return TCustomProp::GetPropValue(propName);
    // No bitmap gives an empty variant, which SetPropValue takes back as no bitmap.
    if (!FBitmap)
        return {};
    TMemoryStream s;
    FBitmap->SaveToStream(s);
    return TVariant(std::vector<uint8_t>(s.Data().begin(), s.Data().end()));
}

void TBrushProp::SetPropValue(const std::string& propName, const TVariant& value)
{
    if (!SameText(propName, "Bitmap")) {
        TCustomProp::SetPropValue(propName, value);
        return;
    }
    // The old bitmap goes first, so an empty value or one of another type simply clears it.
    // Replacing an existing bitmap therefore announces two changes, one here and one at the end.
    SetBitmap(nullptr);
    if (value.Type() != TVarType::varByteArray || value.AsByteArray().empty())
        return;
    const std::vector<uint8_t>& bytes = value.AsByteArray();
    TMemoryStream s(std::string(bytes.begin(), bytes.end()));
    TBitmap b;
    b.LoadFromStream(s);  // bad data raises; the brush stays without a bitmap
    SetBitmap(&b);
}

void TBrushProp::Setup(TCanvas* canvas, int32_t)
{
    if (!canvas)
        return;
    canvas->Brush = FBrush;
    canvas->Brush.Bitmap = nullptr;
    // The shape then draws its outline only and fills through PaintAlternate.
    if (FMethod != bmHatch || FBrush.Color == clNone)
        canvas->Brush.Style = bsClear;
}

// Tells whether the current method would leave the area unpainted; a gradient counts as filled
// whatever its colours.
bool TBrushProp::IsClear() const
{
    switch (FMethod) {
    case bmHatch: return FBrush.Color == clNone || FBrush.Style == bsClear;
    case bmBitmap: return !FBitmap || FBitmap->Empty();
    case bmGradient: return false;
    }
    return false;
}

void TBrushProp::PaintAlternate(TCanvas& canvas, const TRect& r, const TRect& clipRect, int32_t scale, bool clipMasked)
{
    if (FMethod == bmGradient)
        PaintGradient(canvas, r, FGradStyle, FGradBeginColor, FGradEndColor, canvas.Pen.Mode);
    else if (FMethod == bmBitmap && FBitmap)
        PaintBitmap(canvas, r, clipRect, FBitmap.get(), FBitmapDisplay, FBitmapCache ? &FTileCache : nullptr, scale,
                    clipMasked);
}

// --- bitmap ----------------------------------------------------------------------------------

void TBrushProp::Attach()
{
    if (FBitmap)
        FBitmap->OnChange = [this](TGraphic*) { BitmapChanged(); };
}

void TBrushProp::Detach()
{
    if (FBitmap)
        FBitmap->OnChange = nullptr;
}

void TBrushProp::BitmapChanged()
{
    // Tells a mask setter waiting on the bitmap that the change has been stored and announced
    // here.
    FNotified = true;
    if (FBitmap) {
        // The bitmap is the authority once it reports a change: its own mask settings overwrite
        // the fields.
        FBitmapMaskColor = FBitmap->TransparentColor();
        FBitmapMasked = FBitmap->Transparent();
    }
    FTileCache.Clear();
    DoChanged();
}

void TBrushProp::SetBitmap(const TBitmap* bitmap)
{
    // Null while there is no bitmap also ends here, so past this point a null argument means that
    // a bitmap exists and must go.
    if (bitmap == FBitmap.get() || IsReadOnlyNow())
        return;
    DoBeforeChanged();
    if (FBitmap)
        Detach();
    else
        FBitmap = std::make_unique<TBitmap>();
    FTileCache.Clear();
    if (bitmap) {
        FBitmap->Assign(*bitmap);
        // The brush's mask settings are put on the copy before Attach. With the handler in place,
        // the first call would run BitmapChanged, which could replace FBitmapMasked with the
        // copied bitmap's flag before it is applied.
        FBitmap->SetTransparentColor(FBitmapMaskColor);
        FBitmap->SetTransparent(FBitmapMasked);
        Attach();
    } else {
        FBitmap.reset();
    }
    DoChanged();
}

void TBrushProp::ClearBitmap()
{
    if (!FBitmap || IsReadOnlyNow())
        return;
    DoBeforeChanged();
    Detach();
    FBitmap.reset();
    FTileCache.Clear();
    // Unlike SetBitmap(nullptr), this also forgets the link.
    FBitmapLinkName.clear();
    DoChanged();
}

void TBrushProp::CreateBlankBitmap(int width, int height)
{
    TBitmap b(width, height);
    SetBitmap(&b);
}

bool TBrushProp::LoadLinkedBitmap()
{
    if (FBitmapLinkName.empty())
        return false;
    // LoadFromFile needs an object to load into; an empty 0 x 0 bitmap serves.
    if (!FBitmap)
        CreateBlankBitmap(0, 0);
    if (!FBitmap)
        return false;  // read-only
    // Loading may notify, even halfway through a file that then fails, so the handler is off and
    // BitmapChanged is called once by hand below.
    Detach();
    std::string path = ExpandLinkName(FBitmapLinkName);
    bool loaded = false;
    if (FileExists(path)) {
        try {
            FBitmap->LoadFromFile(path);
            loaded = true;
        } catch (const Exception&) {
            // A file that is not a readable image is treated as a missing one.
        }
    }
    if (loaded)
        Attach();
    else
        ClearBitmap();
    BitmapChanged();
    return loaded;
}

void TBrushProp::SetBitmapLinkName(const std::string& v)
{
    if (v == FBitmapLinkName || IsReadOnlyNow())
        return;
    DoBeforeChanged();
    FBitmapLinkName = v;
    {
        // The nested calls announce changes of their own; NoHistory covers just them, inside the
        // change already begun above.
        TFlagScope inner(NoHistory);
        if (!v.empty())
            LoadLinkedBitmap();
        else
            ClearBitmap();
    }
    DoChanged();
}

void TBrushProp::SetBitmapMasked(bool v)
{
    if (v == FBitmapMasked || IsReadOnlyNow())
        return;
    DoBeforeChanged();
    if (FBitmap) {
        // SetTransparent may or may not notify. If it does, BitmapChanged has already called
        // DoChanged, and going on would announce the change twice; if not, the field is stored
        // below.
        FNotified = false;
        FBitmap->SetTransparent(v);
        if (FNotified)
            return;  // BitmapChanged stored it and finished the change
    }
    FBitmapMasked = v;
    DoChanged();
}

void TBrushProp::SetBitmapMaskColor(TColor v)
{
    if (v == FBitmapMaskColor || IsReadOnlyNow())
        return;
    DoBeforeChanged();
    if (FBitmap) {
        // The same handshake as in SetBitmapMasked: the flag is lowered first so that an older
        // notification is not mistaken for this one.
        FNotified = false;
        FBitmap->SetTransparentColor(v);
        if (FNotified)
            return;
    }
    FBitmapMaskColor = v;
    DoChanged();
}

void TBrushProp::SetBitmapCache(bool v)
{
    if (StoreValue(FBitmapCache, v))
        FTileCache.Clear();
}

void TBrushProp::SetBitmapDisplay(TBitmapDisplay v)
{
    if (StoreValue(FBitmapDisplay, v))
        FTileCache.Clear();
}

// --- rotation and mirroring --------------------------------------------------------------------

void TBrushProp::SwapGradColors()
{
    // Both colours are read before either is set, as the first setter overwrites one of them. Each
    // setter announces its own change.
    TColor begin = FGradBeginColor, end = FGradEndColor;
    SetGradBeginColor(end);
    SetGradEndColor(begin);
}

void TBrushProp::Translate(const TVelaTransform& transform)
{
    if (FMethod != bmGradient)
        return;
    // Quarter turns counter-clockwise: 450 gives 1, and -90 gives -1, which becomes 3. An angle
    // such as 359 rounds to 4, which acts as no turn below.
    int q = RoundHalfEven(double(transform.Angle % 360) / 90.0);
    if (q < 0)
        q += 4;
    switch (FGradStyle) {
    case gsHorizontal:
        // Mirroring comes before the turn, as in RotatePoint. It flips x only, so the vertical
        // case has no such step.
        if (transform.Mirror)
            SwapGradColors();
        if (q == 1) {
            SetGradStyle(gsVertical);
            SwapGradColors();
        } else if (q == 2) {
            SwapGradColors();
        } else if (q == 3) {
            SetGradStyle(gsVertical);
        }
        break;
    case gsVertical:
        if (q == 1) {
            SetGradStyle(gsHorizontal);
        } else if (q == 2) {
            SwapGradColors();
        } else if (q == 3) {
            SetGradStyle(gsHorizontal);
            SwapGradColors();
        }
        break;
    case gsSquare:
    case gsElliptic:
        break;
    default: {
        // Corners in counter-clockwise order, so a quarter turn is one step forward.
        static const TGradientStyle cycle[4] = {gsTopLeft, gsBottomLeft, gsBottomRight, gsTopRight};
        int i = 0;
        // The search relies on each style reaching this case being in the cycle; a further style
        // needs a place there or its own case.
        while (cycle[i] != FGradStyle)
            ++i;
        if (transform.Mirror)
            i = 3 - i;
        // For gsTopLeft mirrored and turned by 90, i is 3 and q is 1, so index 0 gives gsTopLeft
        // again.
        SetGradStyle(cycle[(q + i) % 4]);
        break;
    }
    }
}
