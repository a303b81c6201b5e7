// Layer passes/: the conversion core that both commands run, with its run state and its
// wiring on a drive.
//
// The pass order: the source file through the passes to the target file.
#pragma once

#include <functional>

#include "passes/run_state.h"

namespace quorlen {

// Splitter, first pass between the framing lines, second pass, copy step: the target file
// written, the work files still on the drive, #1 (target, writing) and #2 (work file, reading)
// open. `afterSplit`, when given, is called once the statement file is complete; from then on
// the passes only read it. Errors propagate as RunTimeError; unbalanced blocks as
// UnbalancedBlocks. The run state records the step that runs.
void runPasses(RunState& state, const std::function<void()>& afterSplit = {});

}  // namespace quorlen
