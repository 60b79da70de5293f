/*
 * Fills three per-glyph arrays (name, kind and mapped flag) in one pass over the font, so the
 * overview can read them by 0-based glyph index. Build first sizes all three to the glyph count.
 * It then marks glyphs used as composite components, sets each kind, and takes names from a format
 * 1 or format 2 post table. Last, it sets mapped flags from the mappings of every editable cmap
 * subtable and from the raw bytes of format 12 subtables. Name falls back to the index as a number
 * when no name was found.
 */
#include "overview/glyph_captions.h"

#include <string>
#include <utility>

#include "font/font.h"
#include "font/glyf.h"
#include "font/tables/cmap.h"
#include "font/tables/post.h"
#include "overview/overview_layout.h"

namespace ovl {

namespace {

// Glyph ids of a format 12 subtable (kept as bytes by the cmap object):
// groups of (start code, end code, start glyph id).
void MarkFormat12(const Bytes& raw, std::vector<bool>& mapped) {
    auto u32 = [&](size_t at) -> uint32_t {
        return uint32_t(raw[at]) << 24 | uint32_t(raw[at + 1]) << 16 | uint32_t(raw[at + 2]) << 8 | raw[at + 3];
    };
    // Fewer than 16 bytes cannot hold the header up to the group count at offset 12.
    if (raw.size() < 16)
        return;
    const uint32_t groups = u32(12);
    // Each group takes 12 bytes after the 16-byte header; e.g. 40 bytes allow at most (40 - 16) /
    // 12 = 2 groups, and a larger count marks nothing at all.
    if (groups > (raw.size() - 16) / 12)
        return;
    for (uint32_t k = 0; k < groups; ++k) {
        const size_t at = 16 + size_t(k) * 12;
        const uint32_t first = u32(at), last = u32(at + 4), glyph = u32(at + 8);
        if (last < first)
            continue;
        // The 64-bit counter keeps glyph plus range from wrapping around; ids at or past the glyph
        // count are skipped.
        for (uint64_t g = glyph; g <= uint64_t(glyph) + (last - first) && g < mapped.size(); ++g)
            mapped[size_t(g)] = true;
    }
}

}  // namespace

void TGlyphCaptions::Build(const TFTfont& font) {
    const int count = font.HasGlyf() ? font.Glyf->Count() : 0;
    Names.assign(size_t(count), QString());
    Kinds.assign(size_t(count), KindEmpty);
    MappedFlags.assign(size_t(count), false);
    if (count == 0)
        return;

    std::vector<bool> used(size_t(count), false);
    // Glyph numbers here run from 1, while component ids and the arrays run from 0, hence the g -
    // 1.
    for (int g = 1; g <= count; ++g) {
        if (font.Glyf->Kind(g) != GlyphComposite)
            continue;
        if (const TGlyphCompositeData* c = font.Glyf->Composite(g))
            for (const TGlyphComponent& comp : c->components)
                if (comp.glyphIndex < count)
                    used[comp.glyphIndex] = true;
    }
    for (int g = 1; g <= count; ++g) {
        switch (font.Glyf->Kind(g)) {
        case GlyphSimple: Kinds[size_t(g - 1)] = used[size_t(g - 1)] ? KindSimpleUsed : KindSimple; break;
        case GlyphComposite: Kinds[size_t(g - 1)] = KindComposite; break;
        default: Kinds[size_t(g - 1)] = KindEmpty; break;
        }
    }

    if (const TFTpost* post = font.Post.get()) {
        if (post->format == TFTpost::kFormat2) {
            TNameFormat2 entry;
            // Names are read only for glyphs that also have a post entry; the rest stay empty and
            // show their number.
            for (int g = 1; g <= count && size_t(g) <= post->EntryCount(); ++g)
                if (post->GetName(uint16_t(g), entry))
                    Names[size_t(g - 1)] = QString::fromUtf8(entry.name.data(), qsizetype(entry.name.size()));
        } else if (post->format == TFTpost::kFormat1) {
            // Format 1 takes names from the standard Macintosh list for the first glyphs, up to
            // that list's length.
            for (int g = 0; g < count && g < int(StandardMacGlyphNames.size()); ++g)
                Names[size_t(g)] = QString::fromLatin1(StandardMacGlyphNames[size_t(g)]);
        }
    }

    if (const TFTcmap* cmap = font.Cmap.get()) {
        for (size_t s = 1; s <= cmap->SubtableCount(); ++s) {
            const TCmapSubtable* sub = cmap->Subtable(s);
            if (sub == nullptr)
                continue;
            if (sub->IsEditable()) {
                for (const TCmapMapping& m : sub->mappings)
                    if (m.glyphId < count)
                        MappedFlags[m.glyphId] = true;
            } else if (sub->format == 12) {
                MarkFormat12(sub->raw, MappedFlags);
            }
        }
    }
}

QString TGlyphCaptions::Name(int index) const {
    if (index < 0 || index >= Count())
        return QString();
    const QString& n = Names[size_t(index)];
    // E.g. a nameless glyph at index 36 shows "36".
    return n.isEmpty() ? QString::number(index) : n;
}

}  // namespace ovl
