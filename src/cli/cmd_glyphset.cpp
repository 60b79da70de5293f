// delete and insert: the overview's Delete Glyphs and Insert Glyphs on a file.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "font/font.h"
#include "font/glyphset.h"

namespace ovl::cli {

namespace {

// The glyph number (id + 1) of a PostScript name or "#N" (id N); 0 when the
// font has no such glyph. With `end`, "#count" (just past the last) is valid.
int GlyphNumber(const TFTfont& font, const char* text, bool end = false) {
    // Example, in a font of 10 glyphs: "#3" gives 4, and "#10" gives 0 unless end is set, in which
    // case it gives 11, one past the last glyph number. Names are searched only in a format 2 post
    // table, and the first match wins.
    const int n = font.NumGlyphs();
    if (text[0] == '#') {
        long id = 0;
        if (!ParseInt(text + 1, 0, end ? n : n - 1, id))
            return 0;
        return int(id) + 1;
    }
    if (font.Post && font.Post->format == TFTpost::kFormat2)
        for (int g = 1; g <= n; ++g) {
            TNameFormat2 e;
            if (font.Post->GetName(uint16_t(g), e) && e.name == text)
                return g;
        }
    return 0;
}

bool Load(TFTfont& font, const char* path) {
    // Unlike PrintMessages, this prints each message without its kind and turns both line breaks
    // into spaces.
    font.OnMessage = [](const TMessage& m) {
        std::string text = m.text;
        for (auto& c : text)
            if (c == '\r' || c == '\n')
                c = ' ';
        std::fprintf(stderr, "%s\n", text.c_str());
    };
    return font.LoadFromFile(path);
}

// Splits "IN OUT ARGS... [--remove-tables]".
bool Arguments(int argc, char** argv, std::vector<const char*>& args, bool& removeTables) {
    removeTables = false;
    // Only words starting with "--" are options, so a word with a single leading '-' is kept as an
    // argument. Any "--" word other than --remove-tables fails the whole call.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--remove-tables") == 0)
            removeTables = true;
        else if (argv[i][0] == '-' && argv[i][1] == '-')
            return false;
        else
            args.push_back(argv[i]);
    }
    return true;
}

// Exit status of a command's result: the font is written when it changed.
int Finish(TFTfont& font, const TGlyphSetResult& r, const char* out, const char* nothing) {
    // Done saves to out and exits 0, or 1 if the save fails. NeedsConfirmation, Refused and
    // Nothing write nothing and exit 1; Nothing prints the caller's text.
    switch (r.status) {
    case TGlyphSetStatus::Done: return font.SaveToFile(out) ? 0 : 1;
    case TGlyphSetStatus::NeedsConfirmation:
        std::fprintf(stderr, "ovalin-tool: %s\nNothing was written: give --remove-tables to remove these tables.\n",
                     r.message.c_str());
        return 1;
    case TGlyphSetStatus::Refused: std::fprintf(stderr, "ovalin-tool: %s\n", r.message.c_str()); return 1;
    case TGlyphSetStatus::Nothing: std::fprintf(stderr, "ovalin-tool: %s\n", nothing); return 1;
    }
    return 1;
}

}  // namespace

// args[0] is IN, args[1] is OUT and the rest name glyphs. An unknown glyph stops with status 2
// before the font changes. A font with no glyf table exits 1.
int CmdDelete(int argc, char** argv) {
    std::vector<const char*> args;
    bool removeTables = false;
    if (!Arguments(argc, argv, args, removeTables) || args.size() < 3) {
        std::fprintf(stderr, "usage: ovalin-tool delete IN OUT GLYPH... [--remove-tables]\n");
        return 2;
    }
    TFTfont font;
    if (!Load(font, args[0]) || !font.Glyf)
        return 1;
    std::vector<int> selection;
    for (size_t i = 2; i < args.size(); ++i) {
        int g = GlyphNumber(font, args[i]);
        if (g == 0) {
            std::fprintf(stderr, "ovalin-tool: the font has no glyph '%s'\n", args[i]);
            return 2;
        }
        selection.push_back(g);
    }
    font.Glyf->SetSelection(selection);
    return Finish(font, DeleteSelectedGlyphs(font, removeTables), args[1],
                  "Nothing was deleted: the glyphs named are empty.");
}

int CmdInsert(int argc, char** argv) {
    std::vector<const char*> args;
    bool removeTables = false;
    long count = 0;
    // COUNT must be a whole number from 1 to 65535, and exactly four plain arguments are needed.
    if (!Arguments(argc, argv, args, removeTables) || args.size() != 4 || !ParseInt(args[3], 1, 65535, count)) {
        std::fprintf(stderr, "usage: ovalin-tool insert IN OUT BEFORE COUNT [--remove-tables]\n");
        return 2;
    }
    TFTfont font;
    if (!Load(font, args[0]) || !font.Glyf)
        return 1;
    const int before = GlyphNumber(font, args[2], true);
    if (before == 0) {
        std::fprintf(stderr, "ovalin-tool: the font has no glyph '%s'\n", args[2]);
        return 2;
    }
    TGlyphSetResult r;
    // Only "#count" gives a number past the last glyph, and that inserts after the last glyph.
    // Otherwise the named glyph is selected and the new glyphs go before it.
    if (before > font.Glyf->Count()) {
        r = InsertGlyphs(font, InsertAfterLast, int(count), removeTables);
    } else {
        font.Glyf->SetSelection({before});
        r = InsertGlyphs(font, InsertBeforeSelected, int(count), removeTables);
    }
    return Finish(font, r, args[1], "Nothing was inserted.");
}

}  // namespace ovl::cli
