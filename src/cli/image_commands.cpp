// Entry points of the commands that read or write images with Qt Gui. They
// live in a module of their own so that the font commands never load Qt.
#include "commands.h"

extern "C" int OvalinCmdRender(int argc, char** argv) { return ovl::cli::CmdRender(argc, argv); }
extern "C" int OvalinCmdTrace(int argc, char** argv) { return ovl::cli::CmdTrace(argc, argv); }
