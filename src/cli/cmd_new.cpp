// new: a font file from one of the built-in templates, as File > New makes it.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "font/font.h"
#include "font/templates.h"

namespace ovl::cli {

// Any first word other than the three template names, or a wrong argument count, exits 2 before a
// font is made.
int CmdNew(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "unicode") != 0 && std::strcmp(argv[1], "symbol") != 0 &&
                      std::strcmp(argv[1], "samples") != 0)) {
        std::fprintf(stderr, "usage: ovalin-tool new unicode|symbol OUT\n");
        return 2;
    }
    const std::string kind = argv[1];
    // The last arm is reached only by "unicode", because the check above has refused every other
    // word.
    TTemplateKind k = kind == "symbol"    ? TTemplateKind::Symbol
                      : kind == "samples" ? TTemplateKind::Samples
                                          : TTemplateKind::Unicode;
    TFTfont font;
    font.OnMessage = [](const TMessage& m) { std::fprintf(stderr, "%s\n", m.text.c_str()); };
    // A template that fails to load reports through the handler and exits 1; otherwise the exit
    // follows the save.
    if (!LoadTemplateFont(k, font))
        return 1;
    return font.SaveToFile(argv[2]) ? 0 : 1;
}

}  // namespace ovl::cli
