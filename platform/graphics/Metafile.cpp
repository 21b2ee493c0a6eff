#include "platform/graphics/Metafile.h"

#include "platform/SysUtils.h"
#include "platform/graphics/BmpFormat.h"
#include "platform/graphics/MetafilePlayer.h"
#include "platform/qt/QtPrivate.h"

// Keeps QPicture out of the header. Picture counts only while Recorded is set; otherwise the bytes
// are what is drawn.
struct TMetafileImpl {
    QPicture Picture;
    bool Recorded = false;
};

TMetafile::TMetafile() : FImpl(std::make_unique<TMetafileImpl>()) {}
TMetafile::~TMetafile() = default;

bool TMetafile::IsRecording() const { return FImpl->Recorded; }

// For a recording this size is its coordinate space, so changing it afterwards changes the scale
// at which Draw replays it.
void TMetafile::SetSize(int w, int h)
{
    FWidth = std::clamp(w, 0, MaxBitmapSide);
    FHeight = std::clamp(h, 0, MaxBitmapSide);
    Changed();
}

void TMetafile::Draw(TCanvas& canvas, const TRect& r) const
{
    if (r.Width() == 0 || r.Height() == 0)
        return;
    QPainter* p = PreparePainter(canvas, pmCopy);
    if (!p)
        return;
    if (FImpl->Recorded) {
        if (FWidth <= 0 || FHeight <= 0)
            return;
        PlayRecording(canvas, r);
        return;
    }
    if (FBytes.empty())
        return;
    // Foreign records are replayed as far as the small reader understands them; when it drew
    // nothing at all, a framed cross stands in for the picture.
    if (PlayMetafile(FBytes, canvas, r).Drawn > 0)
        return;
    p = PreparePainter(canvas, pmCopy);
    if (!p)
        return;
    QRect q(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
    p->setPen(QPen(Qt::gray, 0));
    p->setBrush(Qt::NoBrush);
    p->drawRect(q.normalized());
    p->drawLine(q.topLeft(), q.bottomRight());
    p->drawLine(q.topRight(), q.bottomLeft());
}

void TMetafile::PlayRecording(TCanvas& canvas, const TRect& r) const
{
    const QTransform place = QTransform::fromScale(double(r.Width()) / FWidth, double(r.Height()) / FHeight) *
                             QTransform::fromTranslate(r.Left, r.Top);
    TBitmap* target = canvas.Bitmap();
    if (!target || target->Empty()) {
        // Into another recording: that one is confined to its canvas's clip when it is played.
        if (QPainter* p = PreparePainter(canvas, pmCopy)) {
            p->setTransform(place);
            p->drawPicture(0, 0, FImpl->Picture);
        }
        return;
    }
    // A recording switches clipping off and on as it was drawn, which on the canvas would undo
    // the canvas's own clip. So it is played onto a copy of the pixels it can reach, and the copy
    // goes back through the canvas's clip: raster operations meet the pixels they would have met
    // and nothing lands outside the clip.
    QRect reach = place.mapRect(FImpl->Picture.boundingRect()).adjusted(-2, -2, 2, 2);
    reach &= ToQRect(canvas.ClipRect()) & QRect(0, 0, target->Width(), target->Height());
    if (reach.isEmpty())
        return;
    QImage layer = BitmapImage(*target).copy(reach);
    {
        QPainter lp(&layer);
        lp.setTransform(place * QTransform::fromTranslate(-reach.left(), -reach.top()));
        lp.drawPicture(0, 0, FImpl->Picture);
    }
    if (QPainter* p = PreparePainter(canvas, pmCopy)) {
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->drawImage(reach.topLeft(), layer);
    }
}

void TMetafile::LoadFromBytes(const std::string& bytes)
{
    FImpl->Picture = QPicture();
    FImpl->Recorded = false;
    FBytes.clear();
    FWidth = FHeight = 0;
    const auto* d = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() >= 88 && GetLE32(d) == 1 && GetLE32(d + 40) == 0x464D4520) {
        // Enhanced metafile: the frame rectangle is in hundredths of a millimetre.
        int32_t l = int32_t(GetLE32(d + 24)), t = int32_t(GetLE32(d + 28));
        int32_t rr = int32_t(GetLE32(d + 32)), b = int32_t(GetLE32(d + 36));
        // At 96 pixels per inch a frame 2540 units wide gives 96 pixels. The 64-bit difference
        // cannot overflow, and a reversed frame is clamped to 0.
        FWidth = int(std::clamp<int64_t>((int64_t(rr) - l) * 96 / 2540, 0, MaxBitmapSide));
        FHeight = int(std::clamp<int64_t>((int64_t(b) - t) * 96 / 2540, 0, MaxBitmapSide));
    } else if (bytes.size() >= 22 && GetLE32(d) == 0x9AC6CDD7) {
        // Placeable Windows metafile: a bounding box in units of 1/inch.
        int l = int16_t(GetLE16(d + 6)), t = int16_t(GetLE16(d + 8)), rr = int16_t(GetLE16(d + 10)),
            b = int16_t(GetLE16(d + 12));
        int inch = GetLE16(d + 14);
        if (inch == 0)
            throw EInvalidGraphic("Invalid metafile: zero units per inch");
        // A box 2880 units wide at 1440 units per inch is two inches, so 192 pixels.
        FWidth = std::clamp((rr - l) * 96 / inch, 0, MaxBitmapSide);
        FHeight = std::clamp((b - t) * 96 / inch, 0, MaxBitmapSide);
    } else if (!bytes.empty()) {
        // The old content has been cleared, so listeners hear of it before the throw.
        Changed();
        throw EInvalidGraphic("Invalid metafile: unknown header");
    }
    FBytes = bytes;
    Changed();
}

void TMetafile::LoadFromStream(TStream& stream)
{
    std::string bytes;
    char chunk[65536];
    int64_t got;
    while ((got = stream.Read(chunk, sizeof chunk)) > 0) {
        bytes.append(chunk, size_t(got));
        if (bytes.size() > (size_t(1) << 28))
            throw EInvalidGraphic("Invalid metafile: larger than 256 MB");
    }
    LoadFromBytes(bytes);
}

void TMetafile::SaveToStream(TStream& stream) const { stream.WriteBuffer(FBytes.data(), int64_t(FBytes.size())); }

std::unique_ptr<TGraphic> TMetafile::Clone() const
{
    auto c = std::make_unique<TMetafile>();
    c->FImpl->Picture = FImpl->Picture;
    c->FImpl->Recorded = FImpl->Recorded;
    c->FBytes = FBytes;
    c->FWidth = FWidth;
    c->FHeight = FHeight;
    return c;
}

TMetafileCanvas::TMetafileCanvas(TMetafile& metafile) : FMetafile(metafile)
{
    FMetafile.FBytes.clear();
    FMetafile.FImpl->Picture = QPicture();
    // Set at once, so Draw treats the metafile as a recording even if nothing is drawn into it.
    FMetafile.FImpl->Recorded = true;
    FCanvas = CreatePictureCanvas(&FMetafile.FImpl->Picture, {0, 0, metafile.Width(), metafile.Height()});
}

TMetafileCanvas::~TMetafileCanvas()
{
    FCanvas.reset();  // ends the recording
    // Sent after the recording has ended, so a listener that redraws finds the complete picture.
    FMetafile.Changed();
}
