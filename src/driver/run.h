// The run order of one conversion, and the whole program around it.
#pragma once

#include "base/run_state.h"

namespace quorlen {

// The program's entry procedure: name entry, conversion, error handling. It ends only by ending
// the program (a ProgramEnd).
[[noreturn]] void runConversion(RunState& state);

// The conversion once both names are known and the input name is not "exit": splitter, first
// pass, second pass, copy step, final display. Ends the program; errors propagate as
// RunTimeError to the caller (runConversion hands them to the error handler).
[[noreturn]] void convertProgram(RunState& state);

// convertProgram up to the final display: the target file written, the work files still on the
// drive, #1 (target, writing) and #2 (work file, reading) open. Ends the program only on
// unbalanced blocks.
void writeConvertedProgram(RunState& state);

// Runs runConversion to its end and returns the exit status; every channel is closed when it
// returns.
int runProgram(RunState& state);

}  // namespace quorlen
