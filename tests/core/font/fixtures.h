// Small fonts built in memory for the font model's tests.
#pragma once

#include <string>
#include <vector>

#include "font/font.h"

namespace ovl::test {

// A square contour (x0,y0)-(x1,y1), counter-clockwise.
TGlyphSimpleData Square(double x0, double y0, double x1, double y1);

// A document with head, hhea, maxp, hmtx, glyf and loca holding `glyphs`
// (each with advance 500 and lsb = its xMin) and the given raw tables.
std::unique_ptr<TFTfont> MakeFont(std::vector<TGlyphEntry> glyphs, std::vector<TFTunknown> raw = {});
TGlyphEntry SimpleEntry(TGlyphSimpleData s);
TGlyphEntry CompositeEntry(std::vector<TGlyphComponent> comps);
TGlyphComponent Component(uint16_t glyphId, int16_t dx = 0, int16_t dy = 0);

Bytes ImageOf(TFTfont& font);
std::unique_ptr<TFTfont> Load(const Bytes& image);

// The directory of an image: tag -> (offset, length), in directory order.
struct DirEntry {
    std::string tag;
    uint32_t checkSum, offset, length;
};
std::vector<DirEntry> Directory(const Bytes& image);

Bytes ReadFile(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace ovl::test
