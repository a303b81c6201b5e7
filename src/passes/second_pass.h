// The second pass: rewrites the work file into the target file, matches every "End" to its
// block, copies the result back and lists it. Ends the program on unbalanced blocks.
#pragma once

#include <string>
#include <string_view>

#include "passes/run_state.h"

namespace quorlen {

// The end keyword for a block kind: EndIf, EndFor, EndWhile, or End.
std::string_view endKeyword(std::string_view kind);

void runSecondPass(RunState& state);

}  // namespace quorlen
