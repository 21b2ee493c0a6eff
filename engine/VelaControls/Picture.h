// TVelaPicture: a raster or vector picture stretched into the control's rectangle, one frame of
// it when the picture is cut into frames. With AutoSize the control takes the size of one frame
// at 100 % and keeps it. A picture that keeps a fast buffer is always composed through the alpha
// buffer, into which the fast buffer copies it straight.
#pragma once

#include "VelaBase/Control.h"

class TPictureProp;

class TVelaPicture : public TVelaControl {
public:
    const char* ClassName() const override { return "TVelaPicture"; }

    TPictureProp* Picture() const { return FPicture; }
    bool AutoSize() const { return FAutoSize->Value(); }
    void SetAutoSize(bool v) { FAutoSize->SetValue(v); }
    int32_t FrameIndex() const { return FFrameIndex->Value(); }
    void SetFrameIndex(int32_t v) { FFrameIndex->SetValue(v); }

    void PaintSelf(TCanvas* canvas, TRect& paintRect) override;
    void PaintTree(TCanvas* canvas, int32_t paintX, int32_t paintY) override;
    void PropUpdated(TPropList* sender, TCustomProp* prop) override;
    void QueryPropStored(TPropList* sender, TCustomProp* prop, const std::string& propName, bool& isStored) override;
    // On the last pixel column and row of the picture, like a sharp box's points otherwise.
    void GetLinkPointPos(int index, TPoint& pt) override;
    int LinkPointPosCount() override { return 9; }
    // An empty picture cannot be hit in a running application.
    bool ContainsPoint(int x, int y) override;

protected:
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
    void MakeProps() override;
    void AfterCreate() override;

private:
    // Sizes the control to one frame at 100 %; nothing for a picture of no size.
    void DoAutoSize();
    void SetSizeReadOnly(bool readOnly);

    TBoolProp* FAutoSize = nullptr;
    TPictureProp* FPicture = nullptr;
    TIntProp* FFrameIndex = nullptr;
};

// Registers the picture with the class registry and installs the clipboard's picture paste (the
// engine's initialisation calls it).
void RegisterPictureShape();
