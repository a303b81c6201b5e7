// The first pass: each statement of the statement file to the work file, menus and Ifs handed
// to their converters.
#pragma once

#include "passes/run_state.h"

namespace quorlen {

void runFirstPass(RunState& state);

}  // namespace quorlen
