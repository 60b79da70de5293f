// diff: what differs between two TrueType files.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "commands.h"
#include "font/font_diff.h"

namespace ovl::cli {

namespace {

// Reads the whole file in binary through stream iterators. A failed open reports the text of
// errno, and a stream left bad after reading counts as a read error; reaching the end of the file
// does not.
bool ReadFile(const char* path, Bytes& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("cannot open ") + path + ": " + std::strerror(errno);
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = std::string("cannot read ") + path;
        return false;
    }
    return true;
}

}  // namespace

// Exit status: 0 when the two fonts compare the same, 1 when they differ, 2 for bad arguments or
// for a file that cannot be read or compared. The report goes to stdout in either format.
int CmdDiff(int argc, char** argv) {
    bool json = false;
    const char* paths[2] = {nullptr, nullptr};
    int n = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0)
            json = true;
        else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "ovalin-tool: diff: unknown option '%s'\n", argv[i]);
            return 2;
        } else if (n < 2)
            paths[n++] = argv[i];
        else
            n = 3;
    }
    if (n != 2) {
        std::fprintf(stderr, "usage: ovalin-tool diff A B [--json]\n");
        return 2;
    }
    Bytes a, b;
    std::string error;
    TFontDiff diff;
    // The first failure stops the chain, so error holds only the message of the step that failed.
    if (!ReadFile(paths[0], a, error) || !ReadFile(paths[1], b, error) || !DiffFonts(a, b, diff, error)) {
        std::fprintf(stderr, "ovalin-tool: diff: %s\n", error.c_str());
        return 2;
    }
    const std::string text = json ? FormatFontDiffJson(diff) : FormatFontDiff(diff);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return diff.Same() ? 0 : 1;
}

}  // namespace ovl::cli
