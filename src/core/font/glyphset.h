// Commands on whole glyphs of a font document: clear, delete, insert, copy and
// paste. They touch every table that names glyphs by number, so they live
// beside the document rather than in one table. Each changing command is one
// level of the document's UndoManager; undoing it restores the font exactly.
//
// Free functions on TFTfont: the document header stays free of the command
// types, and the user interface reaches them with the document it holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font/binary.h"
#include "font/renumber/renumber.h"

namespace ovl {

class TFTfont;

enum class TGlyphSetStatus {
    Done,               // the font changed; one undo level was recorded
    Nothing,            // nothing to do (empty selection, empty block)
    NeedsConfirmation,  // ask `message`; call again with confirmed = true on Yes
    Refused,            // not possible; `message` says why; nothing changed
};

struct TGlyphSetResult {
    TGlyphSetStatus status = TGlyphSetStatus::Nothing;
    std::string message;
    bool Changed() const { return status == TGlyphSetStatus::Done; }
};

// Insert places (the captions of the insert dialog).
enum TInsertMode : int {
    InsertAtTop = 1,           // "At top"
    InsertAfterLast = 2,       // "After last glyph"
    InsertBeforeSelected = 3,  // "Before all selected glyphs"
    InsertAfterSelected = 4,   // "After all selected glyphs"
};

// The registered clipboard format of a glyph selection block.
inline constexpr const char* kGlyphSelectionFormat = "OVL Glyph Selection";
inline constexpr uint32_t kGlyphSelectionLayout = 100;

// What Delete answers when every selected glyph has to stay.
inline constexpr const char* kNothingDeletableMessage =
    "None of the selected glyphs can be deleted: composite glyphs and glyphs used by a composite are kept.";

// A command that would change nothing opens no undo level at all, so the
// history (redo levels included) and the document's Modified flag stay as
// they were.

// Empties every selected simple glyph ("Clear Glyphs"); Nothing when no
// selected glyph is simple.
TGlyphSetResult ClearSelectedGlyphs(TFTfont& font);

// Deletes every selected simple glyph that no composite uses ("Delete
// Glyphs"). When the font keeps tables that name glyphs by number and cannot
// be renumbered (damaged, or the VTT sources), the first call asks whether to
// remove them;
// with confirmed = true they are removed in the same undo level. When the
// selection holds composite glyphs or glyphs a composite uses and nothing else
// that could go, the answer is Refused with kNothingDeletableMessage; a
// selection of empty glyphs only gives Nothing.
TGlyphSetResult DeleteSelectedGlyphs(TFTfont& font, bool confirmed = false);

// Inserts count empty glyphs at each place of the mode ("Insert Glyphs").
// Appending after the last glyph never needs the question above.
TGlyphSetResult InsertGlyphs(TFTfont& font, int mode, int count, bool confirmed = false);

// The "OVL Glyph Selection" block of the selected glyphs (little-endian);
// empty when nothing is selected.
Bytes CopySelectedGlyphs(const TFTfont& font);

// Pastes a block made by CopySelectedGlyphs ("Paste Glyphs"). When the block
// holds as many glyphs as are selected, the k-th goes to the k-th selected
// glyph; otherwise each goes to its stored glyph number, and those whose
// number lies beyond the font are appended as new glyphs in their order (with
// every table kept in step, as inserting after the last glyph does). A block
// that does not hold what its counts state is refused as a whole.
TGlyphSetResult PasteGlyphs(TFTfont& font, ByteSpan block);

// The tables kept as bytes that a renumbering by `map` would leave wrong, by
// tag in the font's order: those that name glyphs and have no renumbering
// (the VTT sources, for one) and those that cannot be read (damaged). Every
// other table follows the glyph-set commands (font/renumber/).
std::vector<std::string> TablesBlockingRenumbering(const TFTfont& font, const TGlyphIdMap& map);

}  // namespace ovl
