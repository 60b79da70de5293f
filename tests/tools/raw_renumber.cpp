// Runs the renumbering of every table kept as bytes that a font holds, for
// checking the results with outside tools:
//   raw_renumber FONT MAP OUTDIR
// MAP is text: the font's glyph count, then the old id of each new glyph in
// order (-1 for an inserted glyph). Each renumbered table is written to
// OUTDIR/TAG.bin (blanks in the tag become '_'); a table that cannot be
// renumbered is named with its reason on stderr and the exit status is 1.
#include <cstdio>
#include <fstream>
#include <iterator>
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
    std::ifstream fontIn(argv[1], std::ios::binary);
    const Bytes font((std::istreambuf_iterator<char>(fontIn)), std::istreambuf_iterator<char>());
    std::ifstream mapIn(argv[2]);
    size_t oldCount = 0;
    mapIn >> oldCount;
    std::vector<int32_t> oldOf;
    for (int32_t v; mapIn >> v;)
        oldOf.push_back(v);
    const TGlyphIdMap map(std::move(oldOf), oldCount);

    Reader r(font);
    r.U32();
    const uint16_t numTables = r.U16();
    r.Skip(6);
    if (!r.NeedRecords(numTables, 16)) {
        std::fprintf(stderr, "raw_renumber: %s: not a font\n", argv[1]);
        return 2;
    }
    const TFTfont none;
    int status = 0;
    for (uint16_t i = 0; i < numTables; ++i) {
        const Tag tag = r.U32();
        r.U32();
        const uint32_t offset = r.U32();
        const uint32_t length = r.U32();
        const TRawRenumberRow* row = FindRawRenumberRow(tag);
        if (!row)
            continue;
        ByteSpan table;
        std::string name = TagToString(tag);
        if (!r.Sub(offset, length, table)) {
            std::fprintf(stderr, "%s: directory record past the file's end\n", name.c_str());
            return 2;
        }
        Bytes out;
        std::string why;
        if (!row->renumber(table, map, none, out, why)) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
            status = 1;
            continue;
        }
        for (char& c : name)
            if (c == ' ')
                c = '_';
        std::ofstream(std::string(argv[3]) + "/" + name + ".bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
        std::printf("%s\n", TagToString(tag).c_str());
    }
    return status;
}
