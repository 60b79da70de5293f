// Deletes glyphs and inserts three empty ones into a font, as the overview's
// commands do, writes the result, and checks that undoing both gives back the
// exact bytes and that redoing them gives the written bytes again. The layout
// checks of the written font are layout_renumber.py's.
//
// usage: glyphset_layout FONT OUT BEFORE ID... [--remove-tables]
//   ID: glyph ids (from 0) to delete; BEFORE: the id, after the deletion,
//   before which three glyphs are inserted.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "font/font.h"
#include "font/glyphset.h"

using namespace ovl;

namespace {

bool Image(TFTfont& f, Bytes& out) {
    try {
        f.RecalculateMetrics();
        out = f.BuildFileImage();
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot write the font: %s\n", e.what());
        return false;
    }
}

bool Done(const TGlyphSetResult& r, const char* what) {
    if (r.Changed())
        return true;
    std::fprintf(stderr, "%s did not change the font: %s\n", what, r.message.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> ids;
    bool removeTables = false;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--remove-tables") == 0)
            removeTables = true;
        else
            ids.push_back(std::atoi(argv[i]));
    }
    if (argc < 5 || ids.empty()) {
        std::fprintf(stderr, "usage: glyphset_layout FONT OUT BEFORE ID... [--remove-tables]\n");
        return 2;
    }
    TFTfont font;
    if (!font.LoadFromFile(argv[1]))
        return 1;
    Bytes original;
    if (!Image(font, original))
        return 1;

    std::vector<int> numbers;
    for (int id : ids)
        numbers.push_back(id + 1);
    font.Glyf->SetSelection(numbers);
    if (!Done(DeleteSelectedGlyphs(font, removeTables), "Delete Glyphs"))
        return 1;
    font.Glyf->SetSelection({std::atoi(argv[3]) + 1});
    if (!Done(InsertGlyphs(font, InsertBeforeSelected, 3, removeTables), "Insert Glyphs"))
        return 1;
    if (!font.SaveToFile(argv[2]))
        return 1;
    Bytes edited;
    if (!Image(font, edited))
        return 1;

    int failures = 0;
    font.UndoManager.Undo();
    font.UndoManager.Undo();
    Bytes undone;
    if (!Image(font, undone))
        return 1;
    if (undone != original) {
        std::fprintf(stderr, "undoing both commands did not give back the original bytes\n");
        ++failures;
    }
    font.UndoManager.Redo();
    font.UndoManager.Redo();
    Bytes redone;
    if (!Image(font, redone))
        return 1;
    if (redone != edited) {
        std::fprintf(stderr, "redoing both commands did not give the written bytes\n");
        ++failures;
    }
    return failures ? 1 : 0;
}
