// The If-Then joiner: writes the current statement, joined with a following "Then".
#pragma once

#include "passes/run_state.h"

namespace quorlen {

// Channel #1 reads the statement file just after the current statement; channel #2 writes the
// work file. A next statement that is not "Then" is left in the run state's pending statement,
// for the first pass to handle as its next one.
void joinIfThen(RunState& state);

}  // namespace quorlen
