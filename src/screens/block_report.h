// The report screens of unbalanced blocks: an End that closes nothing, or the blocks left open.
#pragma once

#include "base/console.h"
#include "passes/second_pass.h"

namespace quorlen {

// Draws the report of the second pass's unbalanced blocks, takes a key and ends the program
// (status 1). Lines show as the user counts them, from the first converted statement on.
[[noreturn]] void showUnbalancedBlocks(Console& console, const UnbalancedBlocks& blocks);

}  // namespace quorlen
