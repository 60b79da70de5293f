// trace: turns an image into the outline of one glyph of a new font, with
// the Import Image dialog's settings, so the tracer can be run and checked
// on whole images from scripts.
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"
#include "font/font.h"
#include "font/glyf.h"
#include "font/templates.h"
#include "trace/tracer.h"

namespace ovl::cli {

namespace {

// The glyph that receives the outline: glyph id 1, the first after .notdef.
constexpr int kTracedGlyph = 2;

int Usage() {
    std::fprintf(stderr,
                 "usage: ovalin-tool trace IMAGE OUT.ttf [--threshold T] [--multiplier M] [--negative]\n"
                 "  T: grey level 0 to 255 separating ink from paper (default 192)\n"
                 "  M: font units per pixel, 1 to 100 (default 4)\n");
    return 2;
}

// Grey levels as the tracer reads them. Transparent parts of an image count
// as the white paper they would be shown on.
TTraceImage GreyImage(const QImage& source) {
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    TTraceImage out(img.width(), img.height(), 255);
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = row[x];
            const int a = qAlpha(c);
            auto overWhite = [a](int v) { return static_cast<std::uint8_t>((v * a + 255 * (255 - a) + 127) / 255); };
            out.At(x, y) = GreyLevelOf(overWhite(qRed(c)), overWhite(qGreen(c)), overWhite(qBlue(c)));
        }
    }
    return out;
}

}  // namespace

int CmdTrace(int argc, char** argv) {
    const char* imagePath = nullptr;
    const char* outPath = nullptr;
    TTraceSettings settings = TTraceSettings::DialogDefaults();
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        long v = 0;
        if (std::strcmp(argv[i], "--threshold") == 0 && hasValue) {
            if (!ParseInt(argv[++i], 0, 255, v)) return Usage();
            settings.Threshold = static_cast<std::uint8_t>(v);
        } else if (std::strcmp(argv[i], "--multiplier") == 0 && hasValue) {
            if (!ParseInt(argv[++i], 1, 100, v)) return Usage();
            settings.Multiplier = static_cast<std::int32_t>(v);
        } else if (std::strcmp(argv[i], "--negative") == 0) {
            settings.NegativeImage = true;
        } else if (argv[i][0] != '-' && !imagePath) {
            imagePath = argv[i];
        } else if (argv[i][0] != '-' && !outPath) {
            outPath = argv[i];
        } else {
            return Usage();
        }
    }
    if (!imagePath || !outPath) return Usage();

    QImageReader reader(QString::fromLocal8Bit(imagePath));
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty()) {
        std::fprintf(stderr, "ovalin-tool trace: cannot read %s: %s\n", imagePath,
                     reader.errorString().toLocal8Bit().constData());
        return 1;
    }
    if (format != "png" && format != "bmp" && format != "pbm") {
        std::fprintf(stderr, "ovalin-tool trace: %s is a %s image; PNG, BMP and PBM images can be traced\n",
                     imagePath, format.constData());
        return 1;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "ovalin-tool trace: cannot read %s: %s\n", imagePath,
                     reader.errorString().toLocal8Bit().constData());
        return 1;
    }
    if (static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()) > kMaxTracePixels) {
        std::fprintf(stderr, "ovalin-tool trace: %s: the image is too large to trace: %d x %d pixels (at most %zu pixels).\n",
                     imagePath, image.width(), image.height(), kMaxTracePixels);
        return 1;
    }

    const TTraceOutcome outcome = TraceBitmap(GreyImage(image), settings);
    if (outcome.Status != TTraceStatus::Done) {
        std::fprintf(stderr, "ovalin-tool trace: %s: %s\n", imagePath, outcome.Message.c_str());
        return 1;
    }
    if (outcome.Contours.Empty()) {
        std::fprintf(stderr, "ovalin-tool trace: %s: no contours found (nothing darker than the threshold %d)\n",
                     imagePath, int(settings.Threshold));
        return 1;
    }

    TFTfont font;
    font.OnMessage = [](const TMessage& m) { std::fprintf(stderr, "%s\n", m.text.c_str()); };
    if (!LoadTemplateFont(TTemplateKind::Unicode, font) || !font.Glyf || !font.Glyf->Valid(kTracedGlyph)) {
        std::fprintf(stderr, "ovalin-tool trace: the built-in Unicode template could not be loaded\n");
        return 1;
    }
    font.Glyf->MakeSimple(kTracedGlyph);
    TGlyphSimpleData& glyph = *font.Glyf->EditSimple(kTracedGlyph);
    glyph.points.clear();
    glyph.endPoints.clear();
    glyph.instructions.clear();
    for (const auto& contour : outcome.Contours) {
        for (const auto& p : contour.Points())
            glyph.points.push_back({p.Kind == TScreenTrueTypePoint::OnCurve, double(p.X), double(p.Y)});
        glyph.endPoints.push_back(static_cast<std::uint16_t>(glyph.points.size() - 1));
    }
    font.Modified = true;
    if (!font.SaveToFile(outPath)) return 1;
    std::printf("%d contours, %zu points\n", outcome.Contours.Count(), glyph.points.size());
    return 0;
}

}  // namespace ovl::cli
