// One run of the converter in the mode its standard files call for.
//
// Standard input a terminal: the screens are drawn on that terminal, and when standard output
// is redirected the last screen also goes there as a dump at the end. Standard input anything
// else: headless, its bytes are the keys and the dump goes to standard output.
#pragma once

#include <string>

#include "base/errors.h"
#include "cli/command_line.h"

namespace quorlen {

// Runs the converter and gives the exit status.
int runInteractiveCommand(const ProcessStart& start);

// The line on standard error for the error that ended a run, without the program's name:
// "error 61 (Disk full) writing c:\outsput.txt: No space left on device". Bytes that are not
// printable ASCII show as their screen glyphs, so the line cannot disturb the terminal.
std::string causeLine(const RunTimeError& error);

// The program's first word in a command for the user: "quorlen" when the shell finds this
// program by that name on `searchPath` (PATH), else the path it was started by, or where it is.
// Quoted for the shell where needed.
std::string programAsStarted(const std::string& startedAs, const char* searchPath);

}  // namespace quorlen
