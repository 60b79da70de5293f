// ovalin-tool: headless commands for scripts and benchmarks.
#include <cstdio>
#include <cstring>

#include "commands.h"

namespace {

struct Command {
    const char* name;
    int (*run)(int, char**);
    const char* usage;
};

const Command kCommands[] = {
    {"info", ovl::cli::CmdInfo, "info FONT                 tables, glyph counts and problems found"},
    {"resave", ovl::cli::CmdResave, "resave IN OUT             read a font and write it again"},
    {"new", ovl::cli::CmdNew, "new unicode|symbol OUT    a new font from a built-in template"},
#ifdef OVALIN_CLI_QT
    {"render", ovl::cli::CmdRender, "render FONT [--size PX] [--first N] [--count M] [--png OUT.png]"},
    {"trace", ovl::cli::CmdTrace, "trace IMAGE OUT.ttf [--threshold T] [--multiplier M] [--negative]"},
#endif

};

void Usage() {
    std::fprintf(stderr, "usage: ovalin-tool COMMAND ...\n");
    for (const auto& c : kCommands) std::fprintf(stderr, "  %s\n", c.usage);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        Usage();
        return 2;
    }
    for (const auto& c : kCommands)
        if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 1, argv + 1);
    std::fprintf(stderr, "ovalin-tool: unknown command '%s'\n", argv[1]);
    Usage();
    return 2;
}
