// The SVG and PDF devices behind vector files. The PDF writer clips and keeps opacity itself.
// The SVG generator knows neither clipping nor groups: the SVG device runs it once per stretch of
// drawing under one clip and wraps each stretch's elements in a group clipped by a clip path of
// its own, and the drawing of a translucent group in a group with that opacity, so the group is
// seen through as one, as on screen.
#include "platform/graphics/VectorFile.h"

#include "platform/GuiApp.h"
#include "platform/qt/KnockoutGroup.h"
#include "platform/qt/VectorDevice.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <stdexcept>

namespace {

// Whether r lies wholly inside region (QRegion::contains tells overlap only).
bool Inside(const QRect& r, const QRegion& region) { return QRegion(r).subtracted(region).isEmpty(); }

}  // namespace

QPainter* TVectorDevice::Prepare(const QRegion* clip, const QRect* ink)
{
    // A clip that holds the whole page clips nothing.
    const QRegion* wanted = clip && !Inside(FPage, *clip) ? clip : nullptr;
    const bool same = FClipKnown && (wanted ? FClip && *FClip == *wanted : !FClip);
    // The clip in force may stay when neither it nor the wanted one cuts into this call's ink.
    const bool inkUncut = ink && FClipKnown && (!FClip || Inside(*ink, *FClip)) && (!wanted || Inside(*ink, *wanted));
    if (!same && !inkUncut) {
        ApplyClip(wanted);
        FClip = wanted ? std::optional<QRegion>(*wanted) : std::nullopt;
        FClipKnown = true;
    }
    QPainter* p = Painter();
    if (!p)
        return nullptr;
    ResetPainterPlacement(p);
    if (p->compositionMode() != QPainter::CompositionMode_SourceOver)
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return p;
}

namespace {

class TPdfDevice final : public TVectorDevice {
public:
    explicit TPdfDevice(const QString& title) : FTitle(title) { FBuffer.open(QIODevice::WriteOnly); }

    void BeginPage(int w, int h)
    {
        QPageSize size(QSizeF(w, h), QPageSize::Point, QString(), QPageSize::ExactMatch);
        if (!FWriter) {
            FWriter = std::make_unique<QPdfWriter>(&FBuffer);
            FWriter->setResolution(72);
            FWriter->setCreator(QStringLiteral("Velart"));
            FWriter->setTitle(FTitle);
            FWriter->setPageMargins(QMarginsF(0, 0, 0, 0));
            FWriter->setPageSize(size);
            if (!FPainter.begin(FWriter.get()))
                throw std::runtime_error("cannot start a PDF page");
            // Pictures keep their pixels: the writer would store many-coloured ones as JPEG.
            FPainter.setRenderHint(QPainter::LosslessImageRendering);
        } else {
            FWriter->setPageSize(size);
            FWriter->newPage();
        }
        FPage = QRect(0, 0, w, h);
        FClipKnown = false;
    }

    QByteArray Finish()
    {
        if (FPainter.isActive())
            FPainter.end();
        return FBuffer.data();
    }

    // The writer has no groups: a translucent group is recorded and then drawn knocked out.
    void BeginOpacity(qreal opacity) override
    {
        FGroups.push_back({std::make_unique<TKnockoutGroup>(FPage), opacity});
        FClipKnown = false;
    }
    void EndOpacity() override
    {
        if (FGroups.empty())
            return;
        TGroup group = std::move(FGroups.back());
        FGroups.pop_back();
        if (!FGroups.empty())
            group.Group->DrawInto(*FGroups.back().Group, group.Opacity);
        else if (FPainter.isActive())
            group.Group->DrawOnto(FPainter, group.Opacity);
        FClipKnown = false;
    }
    bool HasGlyphRunText() const override { return true; }
    void DrawGlyphRun(QPainter* p, const QGlyphRun& run) override
    {
        if (FGroups.empty())
            p->drawGlyphRun(QPointF(0, 0), run);
        else
            FGroups.back().Group->AddGlyphRun(run, p->pen().color());
    }

protected:
    QPainter* Painter() override
    {
        if (!FGroups.empty())
            return FGroups.back().Group->Painter();
        return FPainter.isActive() ? &FPainter : nullptr;
    }
    void ApplyClip(const QRegion* clip) override
    {
        if (!FGroups.empty()) {
            FGroups.back().Group->SetClip(clip);
            return;
        }
        if (!FPainter.isActive())
            return;
        // The painter takes a clip in its current coordinates: the page's, not a turned text's.
        FPainter.resetTransform();
        if (clip)
            FPainter.setClipRegion(*clip);
        else
            FPainter.setClipping(false);
    }

private:
    struct TGroup {
        std::unique_ptr<TKnockoutGroup> Group;
        qreal Opacity;
    };
    QString FTitle;
    QBuffer FBuffer;
    std::unique_ptr<QPdfWriter> FWriter;
    QPainter FPainter;
    std::vector<TGroup> FGroups;
};

class TSvgDevice final : public TVectorDevice {
public:
    explicit TSvgDevice(const QString& title) : FTitle(title) {}

    void BeginPage(int w, int h)
    {
        FPage = QRect(0, 0, w, h);
        FClipKnown = false;
    }

    QByteArray Finish()
    {
        EndStretch();
        CloseClipGroup();
        while (FDepth > 0) {
            FBody += "</g>\n";
            --FDepth;
        }
        QByteArray out;
        out.reserve(FBody.size() + FDefs.size() + 1024);
        const QByteArray w = QByteArray::number(FPage.width()), h = QByteArray::number(FPage.height());
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
        out += "<svg width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
               "\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\">\n";
        out += "<title>" + FTitle.toHtmlEscaped().toUtf8() + "</title>\n";
        out += "<desc>Velart</desc>\n<defs>\n" + FDefs + "</defs>\n";
        out += "<g fill=\"none\" stroke=\"black\" stroke-width=\"1\" fill-rule=\"evenodd\" stroke-linecap=\"square\" "
               "stroke-linejoin=\"bevel\">\n";
        out += FBody;
        out += "</g>\n</svg>\n";
        return out;
    }

    void BeginOpacity(qreal opacity) override
    {
        EndStretch();
        CloseClipGroup();
        FBody += "<g opacity=\"" + QByteArray::number(opacity, 'g', 4) + "\">\n";
        ++FDepth;
    }
    void EndOpacity() override
    {
        if (FDepth == 0)
            return;
        EndStretch();
        CloseClipGroup();
        FBody += "</g>\n";
        --FDepth;
    }
    bool HasGlyphRunText() const override { return false; }

protected:
    QPainter* Painter() override
    {
        if (!FPainter.isActive())
            BeginStretch();
        return FPainter.isActive() ? &FPainter : nullptr;
    }

    void ApplyClip(const QRegion* clip) override
    {
        EndStretch();
        CloseClipGroup();
        if (!clip)
            return;
        const QByteArray id = "c" + QByteArray::number(++FClipPaths);
        FDefs += "<clipPath id=\"" + id + "\"><path d=\"";
        for (const QRect& r : *clip)
            FDefs += "M" + QByteArray::number(r.x()) + "," + QByteArray::number(r.y()) + "h" +
                     QByteArray::number(r.width()) + "v" + QByteArray::number(r.height()) + "h" +
                     QByteArray::number(-r.width()) + "z";
        FDefs += "\"/></clipPath>\n";
        FBody += "<g clip-path=\"url(#" + id + ")\">\n";
        FClipOpen = true;
    }

private:
    // A group opened or closed ends the clip group in force; the next drawing opens its own.
    void CloseClipGroup()
    {
        if (FClipOpen)
            FBody += "</g>\n";
        FClipOpen = false;
        FClipKnown = false;
    }

    void BeginStretch()
    {
        FBuffer = std::make_unique<QBuffer>();
        FBuffer->open(QIODevice::WriteOnly);
        FGenerator = std::make_unique<QSvgGenerator>();
        FGenerator->setOutputDevice(FBuffer.get());
        FGenerator->setSize(FPage.size());
        FGenerator->setViewBox(FPage);
        FPainter.begin(FGenerator.get());
    }

    void EndStretch()
    {
        if (!FPainter.isActive())
            return;
        FPainter.end();
        AppendElements(FBuffer->data());
        FGenerator.reset();
        FBuffer.reset();
    }

    // Takes the drawing elements of one generator's document into the body: its defs, and the
    // groups inside its outer group, without the attributes that say nothing (an identity
    // transform, full opacities, the font of a group that draws no text: a text element names
    // its own) and without empty groups.
    void AppendElements(const QByteArray& doc)
    {
        const qsizetype defsOpen = doc.indexOf("<defs>\n"), defsEnd = doc.indexOf("</defs>\n");
        if (defsOpen < 0 || defsEnd < 0)
            return;
        FDefs += doc.mid(defsOpen + 7, defsEnd - defsOpen - 7);
        const qsizetype start = doc.indexOf(">\n", defsEnd + 8);
        const qsizetype end = doc.lastIndexOf("</g>", doc.lastIndexOf("</svg>"));
        if (start < 0 || end <= start)
            return;
        std::vector<QByteArray> open;  // the lines of a group's start tag not yet written
        bool inOpen = false;
        for (QByteArray line : doc.mid(start + 2, end - start - 2).split('\n')) {
            if (line.isEmpty() || line.startsWith("font-family=\""))
                continue;
            line.replace(" transform=\"matrix(1,0,0,1,0,0)\"", "")
                .replace(" vector-effect=\"none\"", "")
                .replace(" fill-opacity=\"1\"", "")
                .replace(" stroke-opacity=\"1\"", "");
            if (!inOpen && line.startsWith("<g ")) {
                open.clear();
                inOpen = true;
            }
            if (inOpen) {
                open.push_back(line);
                if (line.endsWith(">"))
                    inOpen = false;
                continue;
            }
            if (!open.empty()) {
                if (line == "</g>") {
                    open.clear();
                    continue;
                }
                for (const QByteArray& o : open)
                    FBody += o + "\n";
                open.clear();
            }
            FBody += line + "\n";
        }
    }

    QString FTitle;
    std::unique_ptr<QBuffer> FBuffer;
    std::unique_ptr<QSvgGenerator> FGenerator;
    QPainter FPainter;
    QByteArray FBody, FDefs;
    int FClipPaths = 0, FDepth = 0;
    bool FClipOpen = false;
};

}  // namespace

struct TVectorFileImpl {
    std::unique_ptr<TSvgDevice> Svg;
    std::unique_ptr<TPdfDevice> Pdf;
    std::unique_ptr<TCanvas> Canvas;
    int Pages = 0;
    bool Finished = false;
    std::string Bytes;
    TVectorDevice* Device() const { return Svg ? static_cast<TVectorDevice*>(Svg.get()) : Pdf.get(); }
};

TVectorFile::TVectorFile(TVectorFormat format, const std::string& title)
    : FFormat(format), FImpl(std::make_unique<TVectorFileImpl>())
{
    EnsureGuiApplication();
    const QString t = QString::fromStdString(title);
    if (format == vfSvg)
        FImpl->Svg = std::make_unique<TSvgDevice>(t);
    else
        FImpl->Pdf = std::make_unique<TPdfDevice>(t);
    auto impl = std::make_unique<TCanvasImpl>();
    impl->Vector = FImpl->Device();
    FImpl->Canvas = std::make_unique<TCanvas>(std::move(impl));
}

TVectorFile::~TVectorFile() = default;

TCanvas& TVectorFile::BeginPage(int width, int height)
{
    if (FImpl->Finished)
        throw std::logic_error("the vector file is finished");
    if (FImpl->Svg && FImpl->Pages > 0)
        throw std::logic_error("an SVG file has one page");
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (FImpl->Svg)
        FImpl->Svg->BeginPage(width, height);
    else
        FImpl->Pdf->BeginPage(width, height);
    ++FImpl->Pages;
    FImpl->Canvas->ResetState();
    FImpl->Canvas->Impl()->Bounds = {0, 0, width, height};
    return *FImpl->Canvas;
}

int TVectorFile::PageCount() const { return FImpl->Pages; }

const std::string& TVectorFile::Bytes()
{
    if (!FImpl->Finished) {
        if (FImpl->Pages == 0)
            BeginPage(1, 1);
        FImpl->Finished = true;
        const QByteArray b = FImpl->Svg ? FImpl->Svg->Finish() : FImpl->Pdf->Finish();
        FImpl->Bytes.assign(b.constData(), size_t(b.size()));
    }
    return FImpl->Bytes;
}

bool WriteFileReplacing(const std::string& fileName, const std::string& bytes)
{
    QSaveFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
