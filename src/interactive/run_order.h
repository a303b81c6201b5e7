// Layer interactive/: the interactive run order, the final display and the error handler.
//
// The interactive run order: the two names, the conversion, the final display, and the error
// handler between them.
#pragma once

#include "passes/run_state.h"

namespace quorlen {

// The program's entry procedure: name entry, conversion, error handling. It ends only by ending
// the program (a ProgramEnd).
[[noreturn]] void runNameEntryAndConversion(RunState& state);

// The conversion once both names are known and the input name is not "exit": the passes, then
// the final display, or the report screens of unbalanced blocks. Ends the program; errors
// propagate as RunTimeError to the caller (runNameEntryAndConversion hands them to the error
// handler).
[[noreturn]] void convertAndShowProgram(RunState& state);

// Runs runNameEntryAndConversion to its end and returns the exit status; every channel is closed
// when it returns.
int runInteractive(RunState& state);

}  // namespace quorlen
