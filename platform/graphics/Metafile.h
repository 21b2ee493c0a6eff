// Vector pictures. A metafile either holds enhanced or placeable Windows metafile bytes found in
// a document (kept and written back unchanged; their common records are replayed, and a framed
// placeholder of their size stands in when none could be), or a recording made through a
// TMetafileCanvas, replayed scaled into any rectangle and inside the clip of the canvas it is
// drawn on.
#pragma once

#include "platform/Graphics.h"

struct TMetafileImpl;

class TMetafile : public TGraphic {
public:
    TMetafile();
    ~TMetafile() override;
    std::string ClassName() const override { return "TMetafile"; }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    void SetSize(int w, int h);
    void Draw(TCanvas& canvas, const TRect& r) const override;
    // Reads the rest of the stream as metafile bytes; the size comes from the header.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    std::unique_ptr<TGraphic> Clone() const override;
    void LoadFromBytes(const std::string& bytes);
    const std::string& Bytes() const { return FBytes; }
    bool IsRecording() const;

private:
    friend class TMetafileCanvas;
    void PlayRecording(TCanvas& canvas, const TRect& r) const;
    std::unique_ptr<TMetafileImpl> FImpl;
    std::string FBytes;
    int FWidth = 0, FHeight = 0;
};

// Records drawing into a metafile until it is destroyed. Played at its own size, the recording
// inks what the same drawing inks on a bitmap (glyph edges aside, which it fills as outlines).
class TMetafileCanvas {
public:
    explicit TMetafileCanvas(TMetafile& metafile);
    ~TMetafileCanvas();
    TCanvas& Canvas() { return *FCanvas; }

private:
    TMetafile& FMetafile;
    std::unique_ptr<TCanvas> FCanvas;
};
