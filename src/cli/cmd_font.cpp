// info and resave: reading and writing whole fonts.
#include <cstdio>
#include <map>
#include <string>

#include "commands.h"
#include "font/font.h"

namespace ovl::cli {

// Messages the editor shows in a box are printed: information and warnings
// to stderr with their kind.
void PrintMessages(TFTfont& font) {
    // Replaces any handler already set. Carriage returns become spaces so that each message stays
    // on one line of stderr.
    font.OnMessage = [](const TMessage& m) {
        std::string text = m.text;
        for (auto& c : text)
            if (c == '\r')
                c = ' ';
        const char* kind = m.kind == TMessageKind::Warning ? "warning"
                           : m.kind == TMessageKind::Error ? "error"
                                                           : "message";
        std::fprintf(stderr, "%s: %s\n", kind, text.c_str());
    };
}

namespace {}  // namespace

// Load messages reach stderr through the handler, and a failed load exits 1 with nothing on
// stdout; a wrong argument count exits 2.
int CmdInfo(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ovalin-tool info FONT\n");
        return 2;
    }
    TFTfont font;
    PrintMessages(font);
    if (!font.LoadFromFile(argv[1]))
        return 1;
    std::printf("file: %s\n", argv[1]);
    std::printf("size: %lld bytes\n", static_cast<long long>(font.FileSize));
    std::printf("sfnt version: 0x%08X\n", font.SfntVersion);
    // TableInfo lists every table in the file, while TableCount counts only those the document
    // keeps, so the two numbers can differ.
    std::printf("tables (%zu in the file, %u kept):\n", font.TableInfo.size(), font.TableCount());
    for (const auto& t : font.TableInfo) {
        // A table that FindRaw finds is kept as bytes. Any other table shows as parsed or dropped
        // by its own flag.
        bool raw = font.FindRaw(t.tag) != nullptr;
        std::printf("  %-4s %10u  %-8s %s\n", t.tag.c_str(), t.length, raw ? "raw" : (t.parsed ? "parsed" : "dropped"),
                    t.description.c_str());
    }
    std::printf("glyphs: %u\n", font.NumGlyphs());
    if (font.Glyf) {
        size_t simple = 0, composite = 0, empty = 0, points = 0;
        // Glyph numbers run from 1 to Count. Any kind other than simple or composite counts as
        // empty, and only simple glyphs add to the point total.
        for (int g = 1; g <= font.Glyf->Count(); ++g) {
            switch (font.Glyf->Kind(g)) {
            case GlyphSimple:
                ++simple;
                points += size_t(font.Glyf->Counts(g).points);
                break;
            case GlyphComposite: ++composite; break;
            default: ++empty;
            }
        }
        std::printf("  simple: %zu (%zu points)\n  composite: %zu\n  empty: %zu\n", simple, points, composite, empty);
    }
    if (font.Head)
        std::printf("unitsPerEm: %u\n", font.Head->unitsPerEm);
    if (font.OS2)
        std::printf("OS/2 version: %u\n", font.OS2->version);
    if (font.Cmap) {
        std::printf("cmap subtables: %zu\n", font.Cmap->SubtableCount());
        // Subtables are numbered from 1. Editable ones show their number of mappings; the others
        // are shown as kept as bytes.
        for (size_t i = 1; i <= font.Cmap->SubtableCount(); ++i) {
            const TCmapSubtable* t = font.Cmap->Subtable(i);
            std::printf("  (%u,%u) format %u, language %u, %s: %s\n", t->platformID, t->encodingID, t->format,
                        t->language, PlatformEncodingName(t->platformID, t->encodingID).c_str(),
                        t->IsEditable() ? (std::to_string(t->mappings.size()) + " mappings").c_str() : "kept as bytes");
        }
    }
    if (font.Name) {
        std::printf("name records: %zu (format %u)\n", font.Name->RecordCount(), font.Name->format);
        for (size_t i = 1; i <= font.Name->RecordCount(); ++i) {
            TOneRec r = font.Name->GetRecord(i);
            // A text longer than 60 characters is cut to 57 plus "...", so a line shows at most 60
            // characters of the name. For example, 80 characters become 57 plus the dots.
            std::string text = r.text.size() > 60 ? r.text.substr(0, 57) + "..." : r.text;
            for (auto& c : text)
                if (c == '\n' || c == '\r')
                    c = ' ';
            std::printf("  (%u,%u,0x%X) id %u: %s\n", r.platformID, r.encodingID, r.languageID, r.nameID, text.c_str());
        }
    }
    // Problems noted while loading are listed as warnings, and info still exits 0 when there are
    // some.
    if (font.Problems.empty()) {
        std::printf("problems: none\n");
    } else {
        std::printf("problems:\n");
        for (const auto& p : font.Problems)
            std::printf("  warning: %s\n", p.c_str());
    }
    return 0;
}

// Loads and saves without edits. Load problems are printed as warnings but do not stop the save.
// The exit is 1 when loading or saving fails and 2 on a wrong argument count.
int CmdResave(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ovalin-tool resave IN OUT\n");
        return 2;
    }
    TFTfont font;
    PrintMessages(font);
    if (!font.LoadFromFile(argv[1]))
        return 1;
    for (const auto& p : font.Problems)
        std::fprintf(stderr, "warning: %s\n", p.c_str());
    if (!font.SaveToFile(argv[2]))
        return 1;
    return 0;
}

}  // namespace ovl::cli
