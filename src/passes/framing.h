// The framing lines of a TI-89 program text file, and the copy step that writes the target file.
#pragma once

#include <string>

#include "passes/run_state.h"

namespace quorlen {

// The seven header lines, on channel #2.
void writeHeader(RunState& state);
// The three footer lines, on channel #2.
void writeFooter(RunState& state);

// Writes the target file once more from the work file; leaves #1 (target, writing) and #2 (work
// file, reading, at its end) open.
void copyToTarget(RunState& state);

}  // namespace quorlen
