// One kerning pair set where applications read it: in GPOS when the font has
// a kern feature there (what shapers use), and in the kern table when the
// font has one (what FreeType's FT_Get_Kerning and older programs use).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font/otl/gpos_kern.h"
#include "font/tables/kern.h"

namespace ovl {

class TFTfont;

// Where a pair went in the kern table.
enum class TKernTablePlace { Unchanged, Changed, Added, Removed };

struct TKernTableResult {
    TKernTablePlace place = TKernTablePlace::Unchanged;
    size_t subtable = 0;       // position from 0 of the subtable that holds the pair
    size_t copiesRemoved = 0;  // the same pair in later subtables, taken out
    std::string why;           // set when refused (a full subtable)
};

// Sets (left, right) once in the kern table: changed where the first
// subtable that holds it has it, else added to the last subtable (a new
// one when the last is full or there is none). Later copies of the pair are
// removed: FreeType adds the values of every subtable. A value of 0 with
// `removeZero` takes the pair out instead.
TKernTableResult SetKernTablePair(TFTkern& kern, uint16_t left, uint16_t right, int16_t value, bool removeZero);

// The font's kerning as the dialogs and the tool edit it.
class TFontKerning {
public:
    // `script`: the tag of the script whose kern lookups are read (0: Latin
    // when the font kerns it, see TGposKerning).
    explicit TFontKerning(TFTfont& font, uint32_t script = 0);

    // The font has a GPOS kern feature, or a GPOS table that cannot be read:
    // its pairs are the ones edited (read only when damaged or without pair
    // lookups), since a kern table edit would not be what shapers apply.
    bool UsesGpos() const { return Gpos_.HasKernFeature() || Gpos_.Damaged(); }
    const otl::TGposKerning& Gpos() const { return Gpos_; }
    // Why the GPOS pairs cannot be edited; empty when they can.
    std::string ReadOnlyReason() const;

    // Sets the pair in GPOS (with a kern feature) and in the kern table (when
    // there is one; a font with neither gets a kern table). `status` says
    // where it went. False with `why`, nothing changed, when refused.
    bool Set(uint16_t left, uint16_t right, int32_t value, std::string& status, std::string& why);
    // Deletes the pair from GPOS as TGposKerning::DeletePair does and gives
    // the kern table the value GPOS then applies.
    bool Delete(uint16_t left, uint16_t right, std::string& status, std::string& why);

private:
    bool StoreGpos(std::string& why);
    std::string MirrorToKernTable(uint16_t left, uint16_t right, int32_t value);

    TFTfont& Font;
    otl::TGposKerning Gpos_;
};

// A glyph named as the tool and the search field take it: "#N" (the file's
// glyph id from 0) or a PostScript glyph name; -1 when there is none.
int32_t GlyphByName(const TFTfont& font, const std::string& text);

// The characters each glyph stands for in the font's Unicode cmap
// subtables: the lowest code of each glyph, 0 for none.
std::vector<uint32_t> CharactersOfGlyphs(const TFTfont& font);

}  // namespace ovl
