// The glyph-set commands run over any font that loads: every glyph is drawn,
// glyphs are inserted, copied, pasted, cleared and deleted, everything is
// undone (the saved bytes must be those from before), and the font is
// written and read again after the commands and after the undo.
//
// Shared by the libFuzzer target and by the tests that replay its findings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font/font.h"
#include "font/glyphset.h"
#include "render/glyph_drawing.h"

namespace ovl::fuzz {

// Why the run failed; empty when it held.
inline std::string ExerciseGlyphSet(ByteSpan data) {
    TFTfont font;
    if (!font.LoadFromMemory(data) || !font.Glyf || !font.Head)
        return {};
    font.UndoManager.SetMaxCount(0);
    font.UndoManager.SetMaxSize(0);

    TPixelBuffer cell(40, 40);
    for (int g = 1; g <= font.Glyf->Count(); ++g) {
        cell.Reset(40, 40);
        DrawGlyphToBitmap(font, g, 24, 0, 32, 4, TScreenResolution{}, cell);
    }

    // A writable font must read back; one that cannot be written says why.
    auto save = [](TFTfont& f, Bytes& image) {
        try {
            f.RecalculateMetrics();
            image = f.BuildFileImage();
        } catch (const TFontWriteError&) {
            return true;
        }
        TFTfont again;
        return again.LoadFromMemory(image);
    };
    Bytes before;
    if (!save(font, before))
        return "the font as read was written unreadable";

    // Glyphs picked by the input, so that the fuzzer steers them too.
    const int n = font.Glyf->Count();
    const int step = 2 + int(data.size() % 5);
    std::vector<int> some;
    for (int g = 1 + int(data.size() % 3); g <= n && some.size() < 64; g += step)
        some.push_back(g);

    font.Glyf->SetSelection(some);
    InsertGlyphs(font, InsertBeforeSelected, 2, true);
    font.Glyf->SetSelection(some);
    const Bytes block = CopySelectedGlyphs(font);
    std::vector<int> targets;
    for (int g : some)
        targets.push_back(g + 1);
    font.Glyf->SetSelection(targets);
    PasteGlyphs(font, block);
    font.Glyf->SetSelection(some);
    ClearSelectedGlyphs(font);
    font.Glyf->SetSelection(targets);
    DeleteSelectedGlyphs(font, true);

    Bytes changed;
    if (!save(font, changed))
        return "the font after the commands was written unreadable";
    while (font.UndoManager.CanUndo())
        if (!font.UndoManager.Undo())
            return "undo failed: " + font.UndoManager.LastError();
    Bytes after;
    if (!save(font, after))
        return "the font after undoing was written unreadable";
    if (after != before)
        return "undoing everything did not give the bytes back";
    return {};
}

}  // namespace ovl::fuzz
