// Fuzzes the glyph variations codec: any byte string read as a gvar table.
// Reading never goes past the data; every glyph that decodes encodes to data
// that decode to the same tuples, and splicing it back keeps the table
// readable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "font/variations/gvar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ovl;
    const ByteSpan table(data, size);
    const uint16_t glyphs = size >= 14 ? uint16_t(data[12] << 8 | data[13]) : 0;
    TGvarTable gvar;
    std::string why;
    if (!gvar.Parse(table, glyphs, why))
        return 0;
    // The check at load agrees with decoding glyph by glyph.
    std::vector<uint32_t> counts;
    bool each = true;
    for (uint16_t g = 0; g < gvar.GlyphCount(); ++g) {
        counts.push_back(4 + (uint32_t(g) * 7) % 300);
        TGlyphVariations v;
        each = each && gvar.Decode(g, counts.back(), v, why);
    }
    if (gvar.Validate(counts, why) != each)
        std::abort();
    for (uint16_t g = 0; g < gvar.GlyphCount() && g < 64; ++g) {
        const uint32_t points = 4 + (uint32_t(g) * 7) % 300;
        TGlyphVariations v;
        if (!gvar.Decode(g, points, v, why))
            continue;
        // Decoding only some tuples gives those tuples, in order.
        TGlyphVariations some;
        auto positive = [](const TTupleVariation& t, const void*) { return !t.peak.empty() && t.peak[0] > 0; };
        if (!gvar.Decode(g, points, some, why, positive, nullptr))
            std::abort();
        size_t k = 0;
        for (const TTupleVariation& t : v.tuples)
            if (positive(t, nullptr) && !(k < some.tuples.size() && some.tuples[k++] == t))
                std::abort();
        const Bytes encoded = gvar.Encode(v);
        TGlyphVariations again;
        if (!DecodeGlyphVariations(encoded, gvar.AxisCount(), gvar.SharedTuples(), points, again, why) || !(again == v))
            std::abort();
        const Bytes spliced = gvar.Splice(g, encoded);
        TGvarTable after;
        if (!after.Parse(spliced, glyphs, why))
            std::abort();
        TGlyphVariations third;
        if (!after.Decode(g, points, third, why) || !(third == v))
            std::abort();
    }
    return 0;
}
