// Provisional: builds the template fonts at run time from their values until
// the stored data blocks are generated.
#include "font/templates.h"

#include <cstring>

#include "font/font.h"

namespace ovl {

namespace {

// HeaderText adds to this prefix and resizes the result to exactly kHeaderLength, 63 bytes, so
// MakeResourceBlock always writes 63 as its length byte.
const char kHeaderStart[] = "vrcResourceInline v1.0 - ";
const char kMaker[] = "Velloran";
// ResourcePayload returns these bytes in place of a payload when a block fails its checks, so
// callers always get bytes back.
const char kCorrupt[] = "Corrupt resource data.";
constexpr size_t kHeaderLength = 63;

std::string HeaderText() {
    std::string h = std::string(kHeaderStart) + "(c) Velloran, all rights reserved.";
    h.resize(kHeaderLength, ' ');
    return h;
}

// Builds a two-contour frame: four outer corners, then four inner points. endPoints 3 and 7 close
// each contour.
TGlyphSimpleData Frame(double o0, double o1, double i0, double i1) {
    TGlyphSimpleData s;
    s.points = {{true, o0, 0}, {true, o0, o1}, {true, o1, o1}, {true, o1, 0},
                {true, i0, i0 - o0}, {true, i1, i0 - o0}, {true, i1, i1}, {true, i0, i1}};
    s.endPoints = {3, 7};
    return s;
}

}  // namespace

Bytes MakeResourceBlock(ByteSpan payload) {
    std::string h = HeaderText();
    Bytes b;
    b.push_back(uint8_t(h.size()));
    b.insert(b.end(), h.begin(), h.end());
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes ResourcePayload(ByteSpan block) {
    if (!block.empty()) {
        size_t n = block[0];
        // The block is not empty here, so size() - 1 cannot wrap. The test makes sure all n header
        // bytes are present before they are copied.
        if (block.size() - 1 >= n) {
            std::string header(reinterpret_cast<const char*>(block.data() + 1), n);
            // The maker's name may appear anywhere in the header. The payload starts right after
            // the n header bytes.
            if (header.find(kMaker) != std::string::npos) return Bytes(block.begin() + 1 + ptrdiff_t(n), block.end());
        }
    }
    return Bytes(kCorrupt, kCorrupt + std::strlen(kCorrupt));
}

// Returns an empty span for every kind.
ByteSpan TemplateBlock(TTemplateKind) { return {}; }

bool LoadTemplateFont(TTemplateKind kind, TFTfont& font) {
    // Only Symbol selects the second set of values; Unicode and Samples both get the first.
    const bool symbol = kind == TTemplateKind::Symbol;
    font.Head = std::make_unique<TFThead>();
    font.Head->unitsPerEm = symbol ? 2048 : 1204;
    font.Hhea = std::make_unique<TFThhea>();
    font.Hhea->ascender = symbol ? 1638 : 1158;
    font.Hhea->descender = symbol ? -410 : -291;
    font.Maxp = std::make_unique<TFTmaxp>();
    font.Maxp->numGlyphs = 4;
    font.Hmtx = std::make_unique<TFThmtx>();
    font.Glyf = std::make_unique<TFTglyf>();
    TGlyphEntry frame;
    frame.kind = GlyphSimple;
    frame.simple = std::make_unique<TGlyphSimpleData>(symbol ? Frame(256, 1280, 288, 1248) : Frame(150, 752, 169, 734));
    font.Glyf->AppendEntry(std::move(frame));
    // Three empty entries follow the frame, giving the four glyphs that maxp counts and that hmtx
    // gives entries for.
    for (int i = 0; i < 3; ++i) font.Glyf->AppendEntry(TGlyphEntry{});
    if (symbol) font.Hmtx->entries = {{1280, 160}, {1024, 128}, {1024, 128}, {1280, 160}};
    else font.Hmtx->entries = {{962, 60}, {0, 0}, {602, 0}, {602, 0}};
    font.RecalculateMetrics();
    font.Modified = false;
    return true;
}

}  // namespace ovl
