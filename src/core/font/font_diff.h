// What differs between two TrueType files: tables added, removed or changed,
// and within the tables the program reads, the glyphs, names, character
// mappings, kerning pairs and head and OS/2 fields that differ. Differences
// of encoding alone (loca's format, head's checksum adjustment, how many
// metrics hmtx stores in full) are no difference.
#pragma once

#include <string>
#include <vector>

#include "font/binary.h"

namespace ovl {

// One difference found inside a table.
struct TFontDifference {
    std::string Table;  // "glyf", "name", "OS/2", ...
    std::string Kind;   // "outline", "advance", "side bearing", "instructions",
                        // "record", "mapping", "kerning", "glyph name", "field", "glyph", "subtable"
    std::string What;   // what differs: "glyph 36 'A'", "(3,1,0x409) id 1", "U+0041", "usWeightClass"
    std::string A, B;   // the values in each font; empty where one has none
};

struct TFontDiff {
    std::vector<std::string> Added;    // tables only B has
    std::vector<std::string> Removed;  // tables only A has
    std::vector<std::string> Changed;  // tables both have that differ
    std::vector<TFontDifference> Details;
    bool Same() const { return Added.empty() && Removed.empty() && Changed.empty() && Details.empty(); }
};

// Compares two font file images; false with the reason in `error` when
// either cannot be read (`error` names it as "A" or "B").
bool DiffFonts(ByteSpan a, ByteSpan b, TFontDiff& diff, std::string& error);

// The report for a person: one line per difference, "same" when none.
std::string FormatFontDiff(const TFontDiff& diff);
// The report as a JSON object for scripts.
std::string FormatFontDiffJson(const TFontDiff& diff);

}  // namespace ovl
