/*
 * Decodes JPEG data through libjpeg into packed RGB and from there into a 32-bit bitmap, keeping
 * the compressed bytes beside it. LoadFromStream and Assign both end in LoadFromBytes, so after
 * Assign the picture shows the losses of its own encoding. Inside Decode and Encode a library
 * error jumps to the setjmp branch and is returned as text; the callers turn that text into
 * EInvalidGraphic.
 */
#include "platform/graphics/Jpeg.h"

#include "platform/SysUtils.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace {

// libjpeg reports errors through a callback that must not return; it jumps back to the caller,
// which owns nothing that needs a destructor between setjmp and the jump.
struct TJpegError {
    // This must stay the first member: OnError casts the library's pointer to it back to the whole
    // TJpegError.
    jpeg_error_mgr Mgr;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->Message);
    // The text is formatted before the jump because the setjmp branch destroys cinfo.
    std::longjmp(err->Jump, 1);
}

// Warnings are not shown, except that data ending early is an error: the decoder would
// otherwise pad the picture with grey and report success.
void OnMessage(j_common_ptr cinfo, int level)
{
    // Level -1 is a warning; trace messages have levels from 0 up.
    if (level == -1 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        OnError(cinfo);
}

// Decodes into a plain RGB buffer; returns an error text or empty on success.
std::string Decode(const std::string& bytes, int& w, int& h, std::vector<unsigned char>& rgb)
{
    jpeg_decompress_struct cinfo;
    TJpegError err;
    cinfo.err = jpeg_std_error(&err.Mgr);
    err.Mgr.error_exit = OnError;
    err.Mgr.emit_message = OnMessage;
    err.Message[0] = 0;
    // Set before jpeg_create_decompress because creation can itself report an error. The buffer
    // rgb belongs to the caller, so the jump skips no destructor of it.
    if (setjmp(err.Jump)) {
        jpeg_destroy_decompress(&cinfo);
        return err.Message;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), (unsigned long)bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    // The size is checked on the header alone, before libjpeg sets up its decoding and before rgb
    // is allocated from it.
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > unsigned(MaxBitmapSide) ||
        cinfo.image_height > unsigned(MaxBitmapSide) ||
        int64_t(cinfo.image_width) * cinfo.image_height > MaxBitmapPixels) {
        std::snprintf(err.Message, sizeof err.Message, "size %u x %u is out of range", cinfo.image_width,
                      cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return err.Message;
    }
    // Must stand between reading the header and starting: it makes greyscale files deliver three
    // bytes per pixel too, which the buffer size below relies on.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    // The output size is filled in by jpeg_start_decompress and is not valid earlier.
    w = int(cinfo.output_width);
    h = int(cinfo.output_height);
    rgb.resize(size_t(w) * size_t(h) * 3);
    // jpeg_read_scanlines advances output_scanline itself, so the loop needs no counter.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rgb.data() + size_t(cinfo.output_scanline) * size_t(w) * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return {};
}

std::string Encode(const std::vector<unsigned char>& rgb, int w, int h, int quality, std::string& out)
{
    jpeg_compress_struct cinfo;
    TJpegError err;
    cinfo.err = jpeg_std_error(&err.Mgr);
    err.Mgr.error_exit = OnError;
    err.Mgr.emit_message = OnMessage;
    // With a null pointer jpeg_mem_dest allocates the output buffer itself. It belongs to this
    // function afterwards and is released with free on both ways out.
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    if (setjmp(err.Jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(mem);
        return err.Message;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set before; the quality comes after, or
    // the defaults would overwrite it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rgb.data()) + size_t(cinfo.next_scanline) * size_t(w) * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The pointer and size are final only once jpeg_finish_compress has flushed the last data.
    out.assign(reinterpret_cast<char*>(mem), size);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return {};
}

}  // namespace

void TJPEGImage::Draw(TCanvas& canvas, const TRect& r) const
{
    if (!FImage.Empty())
        canvas.StretchBlt(r, FImage, {0, 0, FImage.Width(), FImage.Height()});
}

void TJPEGImage::LoadFromBytes(const std::string& bytes)
{
    FImage.SetSize(0, 0);
    FBytes.clear();
    if (!bytes.empty()) {
        int w = 0, h = 0;
        std::vector<unsigned char> rgb;
        std::string error = Decode(bytes, w, h, rgb);
        if (!error.empty()) {
            // The previous picture is already gone, so listeners are told before the exception
            // leaves.
            Changed();
            throw EInvalidGraphic("Invalid JPEG image: " + error);
        }
        FImage.SetSize(w, h);
        for (int y = 0; y < h; ++y) {
            uint32_t* row = FImage.ScanLine(y);
            // The decoder's rows are packed without padding and start at the top, as the bitmap's
            // lines are numbered.
            const unsigned char* p = rgb.data() + size_t(y) * size_t(w) * 3;
            for (int x = 0; x < w; ++x)
                row[x] = 0xFF000000u | (uint32_t(p[3 * x]) << 16) | (uint32_t(p[3 * x + 1]) << 8) | p[3 * x + 2];
        }
        FBytes = bytes;
    }
    Changed();
}

void TJPEGImage::LoadFromStream(TStream& stream)
{
    std::string bytes;
    char chunk[65536];
    int64_t got;
    const int64_t limit = MaxBitmapPixels * 4;
    while ((got = stream.Read(chunk, sizeof chunk)) > 0) {
        bytes.append(chunk, size_t(got));
        // Checked after each chunk, so the buffer exceeds the limit by at most one chunk before
        // loading stops.
        if (int64_t(bytes.size()) > limit)
            throw EInvalidGraphic("Invalid JPEG image: data larger than 256 MB");
    }
    LoadFromBytes(bytes);
}

void TJPEGImage::SaveToStream(TStream& stream) const { stream.WriteBuffer(FBytes.data(), int64_t(FBytes.size())); }

void TJPEGImage::Assign(const TBitmap& bitmap, int quality)
{
    // A JPEG cannot hold a picture without pixels, so an empty bitmap clears the image instead of
    // being encoded.
    if (bitmap.Empty()) {
        LoadFromBytes({});
        return;
    }
    const int w = bitmap.Width(), h = bitmap.Height();
    std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            // The alpha byte is dropped and the colours are put in the order red, green, blue that
            // Encode declares.
            unsigned char* p = rgb.data() + (size_t(y) * size_t(w) + size_t(x)) * 3;
            p[0] = uint8_t(row[x] >> 16);
            p[1] = uint8_t(row[x] >> 8);
            p[2] = uint8_t(row[x]);
        }
    }
    std::string out;
    // Out-of-range qualities are pinned: 0 becomes 1 and 150 becomes 100.
    std::string error = Encode(rgb, w, h, std::clamp(quality, 1, 100), out);
    if (!error.empty())
        throw EInvalidGraphic("JPEG encoding failed: " + error);
    LoadFromBytes(out);
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const
{
    auto c = std::make_unique<TJPEGImage>();
    c->FImage.Assign(FImage);
    c->FBytes = FBytes;
    return c;
}
