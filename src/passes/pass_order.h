// The conversion core that both commands run: the source file through the passes to the target
// file.
#pragma once

#include "passes/run_state.h"

namespace quorlen {

// Splitter, first pass between the framing lines, second pass, copy step: the target file
// written, the work files still on the drive, #1 (target, writing) and #2 (work file, reading)
// open. Errors propagate as RunTimeError; ends the program only on unbalanced blocks.
void runPasses(RunState& state);

}  // namespace quorlen
