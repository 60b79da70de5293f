/*
 * Rewrites the hdmx, LTSH, vmtx and vhea tables for the new glyph order. Each surviving glyph
 * keeps the bytes it had at its old position, and an inserted glyph (OldOf below zero) gets a
 * fresh value. Vmtx and Vhea both rebuild the vertical rows from the font's raw vhea and vmtx, so
 * the long-metric count patched into vhea matches the one vmtx is written with. Each function
 * returns false, with a reason in why, when the input's counts or sizes do not fit.
 */
#include "font/renumber/metrics_rows.h"

#include <algorithm>
#include <cmath>

#include "font/font.h"

namespace ovl::renumber {

namespace {

uint16_t BE16(ByteSpan b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }

// A new glyph's metrics are those of the first glyph, as the commands give it.
uint16_t NewGlyphAdvance(const TFTfont& font) { return font.Hmtx ? font.Hmtx->Get(1).advanceWidth : 0; }

// The vertical metrics of every old glyph (advance height, top side bearing);
// false when vhea and vmtx disagree.
bool VerticalRows(const TFTfont& font, size_t oldCount, std::vector<std::pair<uint16_t, uint16_t>>& rows,
                  std::string& why) {
    const TFTunknown* vhea = font.FindRaw("vhea");
    const TFTunknown* vmtx = font.FindRaw("vmtx");
    if (!vhea || !vmtx) {
        why = "vmtx and vhea go together";
        return false;
    }
    if (vhea->data.size() < 36) {
        why = "vhea is too short";
        return false;
    }
    // numOfLongVerMetrics sits at offset 34. With 10 glyphs and 3 long entries, vmtx needs 3 * 4 +
    // 7 * 2 = 26 bytes.
    const size_t nLong = BE16(vhea->data, 34);
    const Bytes& v = vmtx->data;
    if (nLong == 0 || nLong > oldCount || v.size() < 4 * nLong + 2 * (oldCount - nLong)) {
        why = "vmtx is shorter than vhea states";
        return false;
    }
    rows.resize(oldCount);
    for (size_t i = 0; i < oldCount; ++i) {
        // Glyphs past the long entries store only a top side bearing and reuse the advance of the
        // last long entry.
        if (i < nLong)
            rows[i] = {BE16(v, 4 * i), BE16(v, 4 * i + 2)};
        else
            rows[i] = {rows[nLong - 1].first, BE16(v, 4 * nLong + 2 * (i - nLong))};
    }
    return true;
}

std::vector<std::pair<uint16_t, uint16_t>> NewVerticalRows(const std::vector<std::pair<uint16_t, uint16_t>>& rows,
                                                           const TGlyphIdMap& map, size_t& longCount) {
    std::vector<std::pair<uint16_t, uint16_t>> out(map.NewCount());
    for (size_t g = 0; g < out.size(); ++g) {
        int32_t o = map.OldOf(uint32_t(g));
        // An inserted glyph takes glyph 0's advance height and a top side bearing of 0.
        out[g] = o >= 0 ? rows[size_t(o)] : std::pair<uint16_t, uint16_t>{rows[0].first, 0};
    }
    // Trailing glyphs that share one advance need no long entry: advances 500, 600, 600, 600 give
    // a long count of 2.
    longCount = out.size();
    while (longCount > 1 && out[longCount - 1].first == out[longCount - 2].first)
        --longCount;
    return out;
}

}  // namespace

bool LTSH(ByteSpan t, const TGlyphIdMap& map, const TFTfont&, Bytes& out, std::string& why) {
    const size_t oldCount = map.OldCount();
    // The header holds the version and numGlyphs, followed by one byte per glyph.
    if (t.size() < 4 || BE16(t, 2) != oldCount || t.size() - 4 < oldCount) {
        why = "its glyph count is not the font's";
        return false;
    }
    out.assign(t.begin(), t.begin() + 4);
    out[2] = uint8_t(map.NewCount() >> 8);
    out[3] = uint8_t(map.NewCount());
    for (int32_t o : map.OldOfAll())
        out.push_back(o < 0 ? 1 : t[4 + size_t(o)]);
    return true;
}

bool Hdmx(ByteSpan t, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why) {
    const size_t oldCount = map.OldCount();
    if (t.size() < 8) {
        why = "it is too short";
        return false;
    }
    const uint16_t numRecords = BE16(t, 2);
    const uint32_t recSize = uint32_t(BE16(t, 4)) << 16 | BE16(t, 6);
    // Each record holds ppem, max width and one width per glyph, so it must span at least 2 +
    // oldCount bytes.
    if (recSize < 2 + oldCount || (t.size() - 8) / recSize < numRecords) {
        why = "its records do not fit";
        return false;
    }
    const size_t newCount = map.NewCount();
    // Records are padded to a multiple of 4: 7 glyphs give (2 + 7 + 3) / 4 * 4 = 12 bytes.
    const uint32_t newSize = uint32_t((2 + newCount + 3) / 4 * 4);
    out.assign(t.begin(), t.begin() + 8);
    out[4] = uint8_t(newSize >> 24);
    out[5] = uint8_t(newSize >> 16);
    out[6] = uint8_t(newSize >> 8);
    out[7] = uint8_t(newSize);
    // Falls back on 2048 when head is absent or its unitsPerEm is zero, which keeps the division
    // below defined.
    const uint16_t upem = font.Head && font.Head->unitsPerEm ? font.Head->unitsPerEm : 2048;
    const double adv = NewGlyphAdvance(font);
    for (uint16_t k = 0; k < numRecords; ++k) {
        size_t at = 8 + size_t(k) * recSize;
        uint8_t ppem = t[at];
        out.push_back(ppem);
        out.push_back(t[at + 1]);
        // A new glyph's width in pixels from its advance, so the table stays
        // truthful for rasterisers that trust it.
        const uint8_t fresh = uint8_t(std::clamp(std::lround(adv * ppem / upem), 0L, 255L));
        // With an advance of 1024, ppem 12 and 2048 units per em, an inserted glyph gets 6 pixels.
        // The record's max width is copied unchanged.
        for (int32_t o : map.OldOfAll())
            out.push_back(o >= 0 ? t[at + 2 + size_t(o)] : fresh);
        // Zero-fills the record up to its new padded size.
        out.resize(8 + size_t(k + 1) * newSize, 0);
    }
    return true;
}

bool Vmtx(ByteSpan, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why) {
    std::vector<std::pair<uint16_t, uint16_t>> rows;
    if (!VerticalRows(font, map.OldCount(), rows, why))
        return false;
    size_t longCount = 0;
    auto next = NewVerticalRows(rows, map, longCount);
    out.clear();
    out.reserve(4 * next.size());
    for (size_t i = 0; i < next.size(); ++i) {
        if (i < longCount) {
            out.push_back(uint8_t(next[i].first >> 8));
            out.push_back(uint8_t(next[i].first));
        }
        out.push_back(uint8_t(next[i].second >> 8));
        out.push_back(uint8_t(next[i].second));
    }
    return true;
}

bool Vhea(ByteSpan in, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why) {
    std::vector<std::pair<uint16_t, uint16_t>> rows;
    if (!VerticalRows(font, map.OldCount(), rows, why))
        return false;
    size_t longCount = 0;
    NewVerticalRows(rows, map, longCount);
    out.assign(in.begin(), in.end());
    // Patches in the same long count that Vmtx writes with, so both tables agree on where the
    // short entries begin.
    out[34] = uint8_t(longCount >> 8);
    out[35] = uint8_t(longCount);
    return true;
}

}  // namespace ovl::renumber
