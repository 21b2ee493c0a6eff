// The system clipboard as the engine sees it: formats registered by name (numbered once per
// process), raw blocks under those formats, text, and pictures in a form the picture classes read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The number of a named format, registered on first use and the same for the rest of the run.
// Registered formats are numbered from 0xC000 up, as the window system numbers them.
uint16_t RegisterClipboardFormat(const std::string& name);
// The name a number was registered under; empty for an unknown number.
std::string ClipboardFormatName(uint16_t format);

// A picture on the clipboard: the graphic class that reads it ("TBitmap", "TJPEGImage",
// "TMetafile", "TIcon") and the bytes that class loads from a stream.
struct TClipboardPicture {
    std::string GraphicClass;
    std::string Data;
};

class TClipboard {
public:
    bool HasFormat(uint16_t format) const;
    // The whole block held under format; empty when there is none.
    std::string GetData(uint16_t format) const;
    // Replaces the clipboard's content by one block under format.
    void SetData(uint16_t format, const std::string& bytes);
    // Adds a block under format to what SetData or SetText put there.
    void AddData(uint16_t format, const std::string& bytes);

    bool HasText() const;
    std::string Text() const;  // UTF-8
    void SetText(const std::string& text);

    // Whether a picture format is present, readable or not.
    bool HasPicture() const;
    // The first format, in the clipboard's own order, that a picture class can read; false when
    // none can.
    bool GetPicture(TClipboardPicture& picture) const;
    // Puts picture bytes on the clipboard under the matching format (for tests and copying).
    void SetPicture(const TClipboardPicture& picture);

    void Clear();
};

// The process's clipboard.
TClipboard& Clipboard();
