// What the overview shows about each glyph besides its outline: the
// PostScript name, the kind (with "used by a composite") and whether any
// character maps to it. Computed once per redraw of the whole font, because
// asking the tables per cell would cost a scan of every composite and every
// mapping for each of thousands of cells.
#pragma once

#include <QString>

#include <vector>

namespace ovl {

class TFTfont;

class TGlyphCaptions {
public:
    void Build(const TFTfont& font);

    int Count() const { return int(Kinds.size()); }
    // Glyph indices from 0.
    QString Name(int index) const;
    int Kind(int index) const { return index >= 0 && index < Count() ? Kinds[size_t(index)] : 0; }
    bool Mapped(int index) const { return index >= 0 && index < int(MappedFlags.size()) && MappedFlags[size_t(index)]; }

private:
    std::vector<QString> Names;  // empty entry: no name, the glyph id is shown
    std::vector<int> Kinds;
    std::vector<bool> MappedFlags;
};

}  // namespace ovl
