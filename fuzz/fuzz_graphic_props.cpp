// Property blocks of the graphic properties as documents hold them: brush, pen, line cap, font,
// picture and background options read from text, written back and painted once.
#include "VelaBase/Control.h"
#include "VelaProps/BackgroundProp.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/FontProp.h"
#include "VelaProps/LineCapProp.h"
#include "VelaProps/PenProp.h"
#include "VelaProps/PictureProp.h"
#include "VelaProps/PropList.h"
#include "VelaFormat/Filer.h"
#include "platform/SysUtils.h"

#include <cstdint>
#include <string>

// Loads the input into one property list, saves that list to memory, then paints with the same
// property objects. The written text is not compared with anything.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TPropList list(nullptr);
    // An empty sub-name leaves the caller's stored flag as it came in; only a named sub-property
    // is asked about itself.
    list.Events().OnPropStored = [](TPropList*, TCustomProp* p, const std::string& sub, bool& stored) {
        if (!sub.empty())
            stored = p->IsSubPropStored(sub);
    };
    auto* brush = new TBrushProp(&list, "Brush");
    auto* pen = new TPenProp(&list, "Pen");
    auto* cap = new TLineCapProp(&list, "BeginCap");
    auto* font = new TFontProp(&list, "Font");
    auto* picture = new TPictureProp(&list, "Picture");
    auto* background = new TBackgroundOptionsProp(&list, "Background");
    // An exception ends the reading but not the run: whatever the earlier statements set stays in
    // the properties and is still saved and painted.
    try {
        TMemoryStream in(std::string(reinterpret_cast<const char*>(data), size));
        TVelaFiler reader(&in);
        TVelaStatement st;
        while (reader.ReadStatement(st))
            list.LoadPropDeferred(reader, st, nullptr);
    } catch (const Exception&) {
    }
    // From here on no handler is in place, so an exception from saving or painting leaves the
    // function and stops the fuzzer.
    TMemoryStream out;
    TVelaFiler writer(&out);
    list.SaveProps(writer, true);
    TBitmap canvas(32, 24);
    TCanvas& c = canvas.Canvas();
    // Only the middle pass, scale 100, gives the background true as its last argument.
    for (int32_t scale : {10, 100, 400}) {
        background->Paint(c, {0, 0, 32, 24}, picture, brush, scale, {0, 0, 32, 24}, scale == 100);
        picture->Draw(c, {2, 2, 30, 22}, nullptr, true, 1);
        pen->Setup(&c, scale);
        font->Setup(&c, scale);
    }
    (void)cap->ActualSize(pen->ActualWidth(), 1000);
    (void)font->Size();
    // Comes last, so the transform affects neither the saved text nor the painting.
    brush->Translate(TVelaTransform{{0, 0}, -270, true});
    return 0;
}
