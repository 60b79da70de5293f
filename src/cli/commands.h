// ovalin-tool commands. Each takes argv with argv[0] the command's name and
// returns the exit status.
#pragma once

#include <cstdlib>

namespace ovl {
class TFTfont;
}

namespace ovl::cli {

// Prints the messages the editor would show in a box to stderr, with their kind.
void PrintMessages(ovl::TFTfont& font);

// A whole decimal number within [lo, hi]; false for anything else.
inline bool ParseInt(const char* text, long lo, long hi, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

int CmdInfo(int argc, char** argv);
int CmdResave(int argc, char** argv);
int CmdRender(int argc, char** argv);  // image module (Qt Gui)
int CmdTrace(int argc, char** argv);   // image module (Qt Gui)
int CmdNew(int argc, char** argv);
int CmdDelete(int argc, char** argv);  // cmd_glyphset.cpp
int CmdInsert(int argc, char** argv);
int CmdKern(int argc, char** argv);
int CmdExport(int argc, char** argv);
int CmdAutohint(int argc, char** argv);
int CmdDehint(int argc, char** argv);
int CmdDiff(int argc, char** argv);

}  // namespace ovl::cli

// Commands defined in their own files.
