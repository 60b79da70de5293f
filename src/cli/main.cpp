// ovalin-tool: headless commands for scripts and benchmarks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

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
};

// Commands of the image module: name, entry point in the module, usage.
struct ImageCommand {
    const char* name;
    const char* symbol;
    const char* usage;
};

const ImageCommand kImageCommands[] = {
    {"render", "OvalinCmdRender", "render FONT [--size PX] [--first N] [--count M] [--png OUT.png]"},
    {"trace", "OvalinCmdTrace", "trace IMAGE OUT.ttf [--threshold T] [--multiplier M] [--negative]"},
};

// The module lies beside the tool in a build tree, or in lib/ovalin of an
// installed tree. Only those two fixed places are tried: no search path.
int RunImageCommand(const ImageCommand& c, int argc, char** argv) {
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
        if (module) break;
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

void Usage() {
    std::fprintf(stderr, "usage: ovalin-tool COMMAND ...\n");
    for (const auto& c : kCommands) std::fprintf(stderr, "  %s\n", c.usage);
    for (const auto& c : kImageCommands) std::fprintf(stderr, "  %s\n", c.usage);
}

}  // namespace

// A large font holds millions of outline points in many small blocks; on
// 4 KiB pages the first touch of each costs more than reading the font.
// glibc backs its heap with huge pages only when told so before the process
// starts, so the tool starts itself once more with that tunable set (unless
// the caller chose tunables of their own).
static void UseHugePagesForTheHeap(char** argv) {
    if (std::getenv("GLIBC_TUNABLES") != nullptr) return;
    if (::setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 0) != 0) return;
    ::execv("/proc/self/exe", argv);
    // execv only returns on failure: go on with the ordinary heap.
}

int main(int argc, char** argv) {
    UseHugePagesForTheHeap(argv);
    if (argc < 2) {
        Usage();
        return 2;
    }
    for (const auto& c : kCommands)
        if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 1, argv + 1);
    for (const auto& c : kImageCommands)
        if (std::strcmp(argv[1], c.name) == 0) return RunImageCommand(c, argc - 1, argv + 1);
    std::fprintf(stderr, "ovalin-tool: unknown command '%s'\n", argv[1]);
    Usage();
    return 2;
}
