// ovalin-tool commands. Each takes argv with argv[0] the command's name and
// returns the exit status.
#pragma once

namespace ovl::cli {

int CmdInfo(int argc, char** argv);
int CmdResave(int argc, char** argv);
int CmdRender(int argc, char** argv);  // needs Qt Gui (OVALIN_CLI_QT)
int CmdTrace(int argc, char** argv);   // needs Qt Gui (OVALIN_CLI_QT)
int CmdNew(int argc, char** argv);

}  // namespace ovl::cli

// Commands defined in their own files.

