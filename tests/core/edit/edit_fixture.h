// A real font with one glyph made two squares, for the editor's operations.
#pragma once

#include <memory>

#include "edit/outline_ops.h"
#include "font/font.h"
#include "font/glyph_records.h"

namespace ovl::test {

inline constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline Bytes OutlineBytes(const TOutlineEditor& e) {
    LEWriter w;
    records::WriteOutline(*e.Outline(), w);
    return w.Data();
}

// DejaVu Sans with one glyph made a square of two contours: (0,0)-(100,100)
// and (200,0)-(300,100). The editor's history keeps one level per command.
struct TSquares {
    TFTfont Font;
    TvrcUndoRedoRepeat History;
    int Glyph = 0;
    std::unique_ptr<TOutlineEditor> Editor;

    TSquares() {
        if (!Font.LoadFromFile(kDejaVu))
            return;
        for (int g = 1; g <= Font.Glyf->Count() && !Glyph; ++g)
            if (Font.Glyf->Kind(g) == GlyphSimple)
                Glyph = g;
        TGlyphSimpleData* s = Font.Glyf->EditSimple(Glyph);
        s->points = {{true, 0, 0},   {true, 100, 0}, {true, 100, 100}, {true, 0, 100},
                     {true, 200, 0}, {true, 300, 0}, {true, 300, 100}, {true, 200, 100}};
        s->endPoints = {3, 7};
        s->instructions.clear();
        History.SetAllowGroupUndo(false);
        Editor = std::make_unique<TOutlineEditor>(Font, Glyph, History);
    }
    TGlyphPoint P(int number) const { return Editor->Outline()->points[size_t(number - 1)]; }
};

}  // namespace ovl::test
