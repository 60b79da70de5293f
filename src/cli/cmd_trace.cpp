// trace: turns an image into the outline of one glyph of a new font, with
// the Import Image dialog's settings, so the tracer can be run and checked
// on whole images from scripts.
#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"
#include "font/font.h"
#include "font/glyf.h"
#include "font/templates.h"
#include "trace/image_loader.h"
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

}  // namespace

int CmdTrace(int argc, char** argv) {
    const char* imagePath = nullptr;
    const char* outPath = nullptr;
    TTraceSettings settings = TTraceSettings::DialogDefaults();
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        long v = 0;
        if (std::strcmp(argv[i], "--threshold") == 0 && hasValue) {
            if (!ParseInt(argv[++i], 0, 255, v))
                return Usage();
            settings.Threshold = static_cast<std::uint8_t>(v);
        } else if (std::strcmp(argv[i], "--multiplier") == 0 && hasValue) {
            if (!ParseInt(argv[++i], 1, 100, v))
                return Usage();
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
    if (!imagePath || !outPath)
        return Usage();

    // The same loader as the Import Image dialog: the size is checked from
    // the header before anything is decoded. Qt Gui reads the common formats
    // itself; for those this one-shot run does not look through the image
    // format plugins at all (Qt reads every plugin's description first).
    const QString path = QString::fromLocal8Bit(imagePath);
    if (IsBuiltInImageFile(path))
        QCoreApplication::setLibraryPaths({});
    const TLoadedImage image = LoadImageFile(path, false);
    if (!image.Ok()) {
        std::fprintf(stderr, "ovalin-tool trace: %s\n", image.Error.toLocal8Bit().constData());
        return 1;
    }

    const TTraceOutcome outcome = TraceBitmap(image.Grey, settings);
    if (outcome.Status != TTraceStatus::Done) {
        std::fprintf(stderr, "ovalin-tool trace: %s: %s\n", imagePath, outcome.Message.c_str());
        return 1;
    }
    if (outcome.Contours.Empty()) {
        // Pixels that count as set, read as the tracer reads them: when there
        // are some, their shapes were all smaller than the smallest contour.
        bool anySet = false;
        for (const std::uint8_t grey : image.Grey.Pixels)
            if ((grey <= settings.Threshold) != settings.NegativeImage) {
                anySet = true;
                break;
            }
        if (anySet)
            std::fprintf(stderr,
                         "ovalin-tool trace: %s: no contours found (every dark shape is smaller than the smallest "
                         "contour, %d points)\n",
                         imagePath, int(settings.MinimumPoints));
        else
            std::fprintf(stderr, "ovalin-tool trace: %s: no contours found (nothing %s than the threshold %d)\n",
                         imagePath, settings.NegativeImage ? "lighter" : "darker", int(settings.Threshold));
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
    if (!font.SaveToFile(outPath))
        return 1;
    std::printf("%d contours, %zu points\n", outcome.Contours.Count(), glyph.points.size());
    return 0;
}

}  // namespace ovl::cli
