// The run order of one conversion, and the whole program around it.
#pragma once

#include "base/run_state.h"

namespace quorlen {

// The program's entry procedure; it ends only by ending the program (a ProgramEnd).
[[noreturn]] void runConversion(RunState& state);

// Runs runConversion to its end and returns the exit status; every channel is closed when it
// returns.
int runProgram(RunState& state);

}  // namespace quorlen
