// ovalin-tool: headless commands for scripts and benchmarks.
#include <dlfcn.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"

namespace {

// Every command: its name, its arguments and what it does, for the usage
// text and for "help COMMAND". The font commands run here; the image
// commands live in a module of their own (entry point `symbol`).
struct Command {
    const char* name;
    int (*run)(int, char**);
    const char* symbol;
    const char* arguments;
    const char* summary;
    const char* details;
};

const Command kCommands[] = {
    {"info", ovl::cli::CmdInfo, nullptr, "FONT", "tables, glyph counts and problems found",
     "Reads FONT and lists its tables, its glyph counts and the problems found while reading.\n"},
    {"resave", ovl::cli::CmdResave, nullptr, "IN OUT", "read a font and write it again",
     "Reads the font IN and writes it to OUT as the editor's Save would.\n"},
    {"delete", ovl::cli::CmdDelete, nullptr, "IN OUT GLYPH... [--remove-tables]",
     "delete glyphs, as Delete Glyphs does",
     "Deletes the glyphs named from the font IN, as the overview's Delete Glyphs does, and writes\n"
     "the result to OUT. GLYPH is a PostScript glyph name or #N for glyph id N (from 0, as in the\n"
     "file). Every table that names glyphs by number follows the new numbers; a table that cannot\n"
     "follow (damaged, or a VTT source table) makes the command refuse unless --remove-tables is\n"
     "given, which removes it. Exit status: 0 written; 1 refused (composite glyphs and glyphs a\n"
     "composite uses stay, nothing to delete, a table in the way), with the reason; 2 usage.\n"},
    {"insert", ovl::cli::CmdInsert, nullptr, "IN OUT BEFORE COUNT [--remove-tables]",
     "insert empty glyphs, as Insert Glyphs does",
     "Inserts COUNT empty glyphs before the glyph BEFORE of the font IN, as the overview's Insert\n"
     "Glyphs does, and writes the result to OUT. BEFORE is a PostScript glyph name or #N for glyph\n"
     "id N (from 0); #numGlyphs appends after the last glyph. Tables, --remove-tables and the exit\n"
     "status as for delete.\n"},
    {"kern", ovl::cli::CmdKern, nullptr, "IN OUT LEFT RIGHT VALUE", "set one kerning pair",
     "Reads the font IN, sets the kerning of the glyph pair LEFT RIGHT to VALUE font units and\n"
     "writes the font to OUT, as the Kerning dialog would. LEFT and RIGHT are PostScript glyph\n"
     "names or #N, the glyph id N in the file (from 0). With a kern feature in GPOS the pair is\n"
     "set there, as an exception that shapers apply before the classes, and also in the kern\n"
     "table when the font has one; otherwise in the kern table (made when missing).\n"
     "Exit status 0 when written, 1 with a message when refused.\n"},
    {"new", ovl::cli::CmdNew, nullptr, "unicode|symbol OUT", "a new font from a built-in template",
     "Writes a new font made from the built-in Unicode or symbol template to OUT.\n"},
    {"export", ovl::cli::CmdExport, nullptr, "IN OUT", "write a font as a web font (WOFF2 or WOFF)",
     "Reads the font IN and writes it, as the editor's Save would, compressed as a web font to OUT:\n"
     "WOFF2 when OUT ends in .woff2, WOFF when it ends in .woff.\n"},
    {"diff", ovl::cli::CmdDiff, nullptr, "A B [--json]", "what differs between two fonts",
     "Compares the fonts A and B table by table: tables added, removed or changed; glyphs whose\n"
     "outline, advance or instructions differ (by id and name); name records, character mappings,\n"
     "kerning pairs and head, hhea, maxp and OS/2 fields that differ. Prints \"same\" when nothing does.\n"
     "  --json: the report as a JSON object.\n"
     "Exit status: 0 same, 1 different, 2 trouble (a file that cannot be read).\n"},
    {"autohint", ovl::cli::CmdAutohint, nullptr, "IN OUT [OPTIONS]", "hint a font again with ttfautohint",
     "Replaces every instruction of the font IN by new ones from the ttfautohint library and writes OUT.\n"
     "  --range-min N        lowest size (ppem) with its own hint set (default 8, at least 2)\n"
     "  --range-max N        highest such size (default 50)\n"
     "  --limit N            no hinting above this size; 0 for no limit (default 200)\n"
     "  --x-height N         round the x height up more often up to this size; 0 for off (default 14)\n"
     "  --fallback-script S  script of glyphs no script claims (default none)\n"
     "  --composites         hint composite glyphs on their own\n"
     "  --symbol             a symbol font: no standard characters needed\n"
     "  --strong LIST        strong stem widths for gray, gdi, dw (comma-separated), or none\n"
     "                       (default gdi)\n"},
    {"dehint", ovl::cli::CmdDehint, nullptr, "IN OUT", "remove every instruction of a font",
     "Reads the font IN, removes every glyph's instructions and the tables fpgm, prep, cvt, hdmx,\n"
     "LTSH and VDMX, and writes OUT.\n"},
    {"render", nullptr, "OvalinCmdRender", "FONT [--size PX] [--first N] [--count M] [--png OUT.png]",
     "draw glyphs as the overview window does",
     "Draws M glyphs from glyph number N (default: all, from 1) into cells of PX pixels\n"
     "(default 48) and counts the glyphs drawn and the pixels filled; --png writes the cells\n"
     "as one sheet.\n"},
    {"trace", nullptr, "OvalinCmdTrace", "IMAGE OUT.ttf [--threshold T] [--multiplier M] [--negative]",
     "trace an image into the outline of a new font's glyph 1",
     "Traces the dark parts of IMAGE into contours and writes them as glyph 1 of a new font OUT.ttf.\n"
     "  T: grey level 0 to 255 separating ink from paper (default 192)\n"
     "  M: font units per pixel, 1 to 100 (default 4)\n"
     "  --negative: the image is light ink on dark paper.\n"},
};

const Command* FindCommand(const char* name) {
    for (const auto& c : kCommands)
        if (std::strcmp(name, c.name) == 0)
            return &c;
    return nullptr;
}

// The module lies beside the tool in a build tree, or in lib/ovalin of an
// installed tree. Only those two fixed places are tried: no search path.
int RunImageCommand(const Command& c, int argc, char** argv) {
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        std::fprintf(stderr, "ovalin-tool: cannot locate the program to load its image commands\n");
        return 1;
    }
    self[n] = '\0';
    std::string dir(self);
    dir.resize(dir.find_last_of('/'));
    void* module = nullptr;
    for (const std::string& path : {dir + "/ovalin-tool-images.so", dir + "/../lib/ovalin/ovalin-tool-images.so"}) {
        module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module)
            break;
    }
    if (!module) {
        std::fprintf(stderr, "ovalin-tool: the image commands are not available (%s)\n", ::dlerror());
        return 1;
    }
    auto run = reinterpret_cast<int (*)(int, char**)>(::dlsym(module, c.symbol));
    if (!run) {
        std::fprintf(stderr, "ovalin-tool: the image module lacks %s\n", c.symbol);
        return 1;
    }
    return run(argc, argv);
}

void Usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: ovalin-tool COMMAND [ARGUMENTS]\n"
                 "       ovalin-tool help [COMMAND]\n"
                 "       ovalin-tool --help | --version\n"
                 "\n"
                 "Headless commands of Ovalin, the TrueType font editor.\n"
                 "\n"
                 "commands:\n");
    for (const auto& c : kCommands)
        std::fprintf(out, "  %-8s %s\n", c.name, c.summary);
    std::fprintf(out, "\n\"ovalin-tool help COMMAND\" shows a command's arguments.\n");
}

void CommandHelp(const Command& c) { std::printf("usage: ovalin-tool %s %s\n\n%s", c.name, c.arguments, c.details); }

// Exit status 2 for every mistake in the command line, as the commands do.
int Mistake(const char* what, const char* name) {
    std::fprintf(stderr, "ovalin-tool: %s '%s'\n\n", what, name);
    Usage(stderr);
    return 2;
}

bool IsHelpOption(const char* a) { return std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        Usage(stderr);
        return 2;
    }
    const char* first = argv[1];
    if (IsHelpOption(first) || (std::strcmp(first, "help") == 0 && argc == 2)) {
        Usage(stdout);
        return 0;
    }
    if (std::strcmp(first, "--version") == 0) {
        std::printf("ovalin-tool %s\n", OVALIN_VERSION);
        return 0;
    }
    if (std::strcmp(first, "help") == 0) {
        if (argc > 3)
            return Mistake("help takes one command; extra argument", argv[3]);
        const Command* c = FindCommand(argv[2]);
        if (!c)
            return Mistake("unknown command", argv[2]);
        CommandHelp(*c);
        return 0;
    }
    if (first[0] == '-')
        return Mistake("unknown option", first);
    const Command* c = FindCommand(first);
    if (!c)
        return Mistake("unknown command", first);
    // "ovalin-tool COMMAND --help" as "ovalin-tool help COMMAND".
    for (int i = 2; i < argc; ++i)
        if (IsHelpOption(argv[i])) {
            CommandHelp(*c);
            return 0;
        }
    return c->run ? c->run(argc - 1, argv + 1) : RunImageCommand(*c, argc - 1, argv + 1);
}
