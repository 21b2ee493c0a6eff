#include "VelaControls/Picture.h"

#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Panel.h"
#include "VelaBase/PanelClipboard.h"
#include "VelaBase/Schemes.h"
#include "VelaProps/PictureProp.h"
#include "VelaUtils/Units.h"

#include <algorithm>

namespace {

// A pasted picture: a picture control on the active scheme and layer, sized to the picture.
TVelaControl* PastePicture(TVelaPanel* panel, const TPicture& picture)
{
    if (!panel->ActiveScheme() || !panel->ActiveLayer() || !picture.Graphic())
        return nullptr;
    TControlPtr<TVelaPicture> c(TVelaControl::Create<TVelaPicture>(panel, panel->ActiveScheme(), panel->ActiveLayer()));
    c->Picture()->SetGraphic(picture.Graphic());
    c->SetAutoSize(true);
    c->SetAutoSize(false);
    return c.release();  // the scheme keeps it
}

}  // namespace

void RegisterPictureShape()
{
    RegisterControlClass<TVelaPicture>("TVelaPicture", {crCreatePic});
    InstallPastePictureHook(&PastePicture);
}

void TVelaPicture::MakeProps()
{
    TVelaControl::MakeProps();
    FAutoSize = new TBoolProp(&Props(), "AutoSize");
    FPicture = new TPictureProp(&Props(), "Picture");
    FFrameIndex = new TIntProp(&Props(), "FrameIndex");
}

void TVelaPicture::AfterCreate()
{
    SetWidth(1);
    SetHeight(1);
    TVelaControl::AfterCreate();
    SetVisible(true);
}

void TVelaPicture::PaintTree(TCanvas* canvas, int32_t paintX, int32_t paintY)
{
    // Once painted from a fast buffer, always through the alpha buffer: the picture looks the
    // same either way, and the fast buffer needs a buffer to copy into.
    if (FPicture->FastBuffer())
        SetAlphaMode(amAlways);
    TVelaControl::PaintTree(canvas, paintX, paintY);
}

void TVelaPicture::PaintSelf(TCanvas* canvas, TRect& paintRect)
{
    TVelaPanel* owner = Owner();
    if (!FPicture->IsEmpty()) {
        // A transparent bitmap is clipped to its opaque pixels by a region whenever it does not
        // paint straight onto the window's bitmap: into a supplied device, or into the alpha
        // buffer (its own transparency or its layer's).
        const bool clipMasked = (owner && owner->View().DeviceFlag2()) || Transparency() > 0 || FAlphaBuffer;
        FPicture->Draw(*canvas, paintRect, FAlphaBuffer, clipMasked, FrameIndex());
        return;
    }
    if (owner && owner->EditingEnabled && !owner->View().ForExport())
        owner->PaintPlaceholder(canvas, this, paintRect);  // where it is painted now (a clone shows it elsewhere)
}

bool TVelaPicture::ContainsPoint(int x, int y)
{
    if ((Owner() && Owner()->EditingEnabled) || !FPicture->IsEmpty())
        return TVelaControl::ContainsPoint(x, y);
    return false;
}

void TVelaPicture::SetSizeReadOnly(bool readOnly)
{
    for (TIntProp* p : {WidthProp(), HeightProp()}) {
        if (readOnly)
            p->Options |= poReadOnly;
        else
            p->Options &= TPropOptions(~poReadOnly);
    }
}

void TVelaPicture::DoAutoSize()
{
    const TRect frame = FPicture->FrameSize();
    if (frame.Width() <= 0 || frame.Height() <= 0)
        return;
    if (AutoSize())
        SetSizeReadOnly(false);
    // A header may claim any size: the product saturates rather than wrapping round.
    SetWidth(SaturateToInt32(int64_t(frame.Width()) * 1000));
    SetHeight(SaturateToInt32(int64_t(frame.Height()) * 1000));
    if (AutoSize())
        SetSizeReadOnly(true);
}

void TVelaPicture::PropUpdated(TPropList* sender, TCustomProp* prop)
{
    TVelaControl::PropUpdated(sender, prop);
    if (prop == FAutoSize) {
        if (AutoSize())
            DoAutoSize();
        else
            SetSizeReadOnly(false);
    } else if (prop == FPicture && AutoSize() && !FPicture->IsEmpty()) {
        DoAutoSize();
    }
}

void TVelaPicture::QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored)
{
    if (prop == FAutoSize)
        isStored = AutoSize();
    else if (prop == FFrameIndex)
        isStored = FrameIndex() != 0;
    else
        TVelaControl::QueryPropStored(sender, prop, propName, isStored);
}

void TVelaPicture::GetLinkPointPos(int index, TPoint& pt)
{
    // A picture narrower or lower than a pixel keeps its points on its own edge.
    const int32_t w = std::max(Width() - 1000, 0), h = std::max(Height() - 1000, 0);
    const TPoint points[9] = {{0, 0}, {w / 2, 0}, {w, 0}, {w, h / 2}, {w, h}, {w / 2, h}, {0, h}, {0, h / 2}, {w / 2, h / 2}};
    if (index >= 0 && index < 9)
        pt = points[index];
}
