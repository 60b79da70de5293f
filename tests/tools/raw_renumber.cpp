// Runs the renumbering of every table kept as bytes that a font holds (the
// font loaded by the document, which the rows may read), for checking the
// results with outside tools:
//   raw_renumber FONT MAP OUTDIR
// MAP is text: the font's glyph count, then the old id of each new glyph in
// order (-1 for an inserted glyph). Each renumbered table is written to
// OUTDIR/TAG.bin (blanks in the tag become '_'); a table that cannot be
// renumbered is named with its reason on stderr and the exit status is 1.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "font/font.h"
#include "font/renumber/renumber.h"

int main(int argc, char** argv) {
    using namespace ovl;
    if (argc != 4) {
        std::fprintf(stderr, "usage: raw_renumber FONT MAP OUTDIR\n");
        return 2;
    }
    std::ifstream mapIn(argv[2]);
    size_t oldCount = 0;
    mapIn >> oldCount;
    std::vector<int32_t> oldOf;
    for (int32_t v; mapIn >> v;)
        oldOf.push_back(v);
    const TGlyphIdMap map(std::move(oldOf), oldCount);

    TFTfont font;
    if (!font.LoadFromFile(argv[1])) {
        std::fprintf(stderr, "raw_renumber: %s does not load\n", argv[1]);
        return 2;
    }
    int status = 0;
    for (const TFTunknown& table : font.RawTables) {
        const TRawRenumberRow* row = FindRawRenumberRow(table.tag);
        if (!row)
            continue;
        std::string name = TagToString(table.tag);
        Bytes out;
        std::string why;
        if (!row->renumber(table.data, map, font, out, why)) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
            status = 1;
            continue;
        }
        for (char& c : name)
            if (c == ' ')
                c = '_';
        std::ofstream(std::string(argv[3]) + "/" + name + ".bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
        std::printf("%s\n", TagToString(table.tag).c_str());
    }
    return status;
}
