// The sheet of the first 64 glyphs of DejaVu Sans at 32 pixels per em,
// compared pixel for pixel with the image checked in under tests/data.
// That image was written by this program's own output mode (the third
// argument), so this test only catches a change in the drawing, not a fault
// that was there when the image was made. The independent check of the
// rasteriser is render_vs_freetype, which compares every glyph with FreeType.
// Usage: render_golden FONT GOLDEN.png [OUT.png to write the sheet instead]
#include <QImage>
#include <QString>

#include <cstdio>

#include "font/font.h"
#include "render/glyph_drawing.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: render_golden FONT GOLDEN.png [OUT.png]\n");
        return 2;
    }
    ovl::TFTfont font;
    if (!font.LoadFromFile(argv[1]))
        return 2;
    ovl::TPixelBuffer sheet;
    const ovl::TSheetResult r = ovl::DrawGlyphSheet(font, 1, 64, 32, 16, &sheet);
    QImage image(sheet.Width(), sheet.Height(), QImage::Format_ARGB32);
    for (int32_t y = 0; y < sheet.Height(); ++y)
        for (int32_t x = 0; x < sheet.Width(); ++x)
            image.setPixel(x, y, sheet.At(x, y));
    if (argc > 3)
        return image.save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;

    QImage golden(QString::fromLocal8Bit(argv[2]));
    if (golden.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    golden = golden.convertToFormat(QImage::Format_ARGB32);
    if (golden.size() != image.size()) {
        std::fprintf(stderr, "size %dx%d, golden %dx%d\n", image.width(), image.height(), golden.width(),
                     golden.height());
        return 1;
    }
    long differ = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            differ += image.pixel(x, y) != golden.pixel(x, y);
    std::printf("%d glyphs drawn, %d failed, %ld pixels differ from the golden image\n", r.drawn, r.failed, differ);
    return differ == 0 && r.failed == 0 ? 0 : 1;
}
