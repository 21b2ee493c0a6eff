// Picture data as documents hold it: class name, then bitmap, icon, metafile or JPEG bytes. What
// reads is drawn as well, so that the metafile records are replayed.
#include "platform/Graphics.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"
#include "platform/graphics/Picture.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream in(std::string(reinterpret_cast<const char*>(data), size));
    TPicture pic;
    try {
        pic.ReadData(in);
        if (pic.Graphic()) {
            TMemoryStream out;
            pic.WriteData(out);
            TBitmap target(48, 32);
            target.Canvas().StretchDraw({0, 0, 48, 32}, *pic.Graphic());
        }
    } catch (const EInvalidGraphic&) {
    } catch (const EStreamError&) {
    }
    return 0;
}
