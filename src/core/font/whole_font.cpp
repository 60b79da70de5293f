/*
 * Replaces a font's tables as a single undoable step. The new image is read into a scratch font
 * first, so a failure leaves the font as it was. The undo record holds the saved image from before
 * the change. Running it builds the current image, stores that as the opposite record, and moves
 * the record's tables in through TakeTables. RemoveHinting builds a hint-free image this way and
 * applies it through ReplaceFontContents.
 */
#include "font/whole_font.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "font/font.h"

namespace ovl {

namespace {

TGlyphSetResult Refused(const std::string& why) { return {TGlyphSetStatus::Refused, why}; }

// Reads `image` into `scratch`; the reason it could not in `why`.
bool ReadImage(TFTfont& scratch, ByteSpan image, std::string& why) {
    if (scratch.LoadFromMemory(image, "the new font"))
        return true;
    why = scratch.Messages.empty() ? "the font could not be read" : scratch.Messages.back().text;
    // Carriage returns in the loader's message become spaces, so the reason reads as one line.
    std::replace(why.begin(), why.end(), '\r', ' ');
    return false;
}

// Moves every table of `from` into `to`, keeping `to`'s glyph selection.
void TakeTables(TFTfont& to, TFTfont& from) {
    std::vector<int> selection;
    if (to.Glyf)
        selection = to.Glyf->Selection();
    to.SfntVersion = from.SfntVersion;
    to.Head = std::move(from.Head);
    to.Hhea = std::move(from.Hhea);
    to.Maxp = std::move(from.Maxp);
    to.Hmtx = std::move(from.Hmtx);
    to.Glyf = std::move(from.Glyf);
    to.OS2 = std::move(from.OS2);
    to.Cmap = std::move(from.Cmap);
    to.Gasp = std::move(from.Gasp);
    to.Kern = std::move(from.Kern);
    to.Name = std::move(from.Name);
    to.Post = std::move(from.Post);
    to.RawTables = std::move(from.RawTables);
    if (to.Glyf) {
        // Selected glyph numbers beyond the new glyph count are dropped; the rest keep their
        // selection.
        std::erase_if(selection, [&](int g) { return g > to.Glyf->Count(); });
        to.Glyf->SetSelection(selection);
    }
    to.Modified = true;
}

// Undo and redo: the font becomes `image` again, and the font as it is now
// becomes the record that reverses this.
void RestoreImage(TFTfont& font, TUndoBlock image) {
    Bytes now;
    std::string why;
    // The current state is captured before the font changes, so this record can be reversed in
    // turn. A failure throws, and the history handles it.
    if (!font.BuildSaveImage(now, why))
        throw std::runtime_error(why);
    TFTfont scratch;
    if (!ReadImage(scratch, image, why))
        throw std::runtime_error(why);
    font.UndoManager.AddUndo([&font](TUndoBlock a, TUndoBlock, TUndoBlock) { RestoreImage(font, a); }, now);
    TakeTables(font, scratch);
}

}  // namespace

TGlyphSetResult ReplaceFontContents(TFTfont& font, ByteSpan image, const std::string& caption) {
    Bytes before;
    std::string why;
    if (!font.BuildSaveImage(before, why))
        return Refused(why);
    // An image identical to the current one returns the default result and records nothing in the
    // history.
    if (std::equal(before.begin(), before.end(), image.begin(), image.end()))
        return {};
    TFTfont scratch;
    if (!ReadImage(scratch, image, why))
        return Refused(why);
    // The scope gives the record `caption` as its name and groups it as one step.
    TUndoUpdateScope level(font.UndoManager, caption);
    font.UndoManager.AddUndo([&font](TUndoBlock a, TUndoBlock, TUndoBlock) { RestoreImage(font, a); }, before);
    TakeTables(font, scratch);
    return {TGlyphSetStatus::Done, {}};
}

bool HasHinting(const TFTfont& font) {
    for (const char* tag : kHintingTables)
        if (font.FindRaw(tag))
            return true;
    if (!font.Glyf)
        return false;
    for (int g = 1; g <= font.Glyf->Count(); ++g) {
        if (font.Glyf->Counts(g).instructionLength)
            return true;
        if (const TGlyphCompositeData* c = font.Glyf->Composite(g))
            if (!c->instructions.empty())
                return true;
    }
    return false;
}

TGlyphSetResult RemoveHinting(TFTfont& font) {
    if (!HasHinting(font))
        return {};
    Bytes image;
    std::string why;
    if (!font.BuildSaveImage(image, why))
        return Refused(why);
    TFTfont scratch;
    // Working on a scratch copy read from the saved image keeps the font unchanged unless the
    // final replacement succeeds.
    if (!ReadImage(scratch, image, why))
        return Refused(why);
    if (scratch.Glyf)
        for (int g = 1; g <= scratch.Glyf->Count(); ++g)
            scratch.Glyf->RemoveInstructions(g);
    for (const char* tag : kHintingTables)
        scratch.RemoveTableRecord(tag);
    if (scratch.Maxp) {
        TFTmaxp& m = *scratch.Maxp;
        // In TrueType's maxp, maxZones 1 means no twilight zone. The other limits only matter to
        // instructions, which are now gone.
        m.maxZones = 1;
        m.maxTwilightPoints = m.maxStorage = m.maxFunctionDefs = m.maxInstructionDefs = 0;
        m.maxStackElements = m.maxSizeOfInstructions = 0;
    }
    if (!scratch.BuildSaveImage(image, why))
        return Refused(why);
    // Goes through ReplaceFontContents, so removing hints is a single undo step named "Remove
    // Hinting".
    return ReplaceFontContents(font, image, "Remove Hinting");
}

}  // namespace ovl
