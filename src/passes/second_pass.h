// The second pass: rewrites the work file into the target file, matches every "End" to its
// block, copies the result back and lists it. Throws UnbalancedBlocks when the Ends and the
// blocks do not match.
#pragma once

#include "passes/blocks.h"
#include "passes/run_state.h"

namespace quorlen {

// The Ends of a work file do not match its blocks: an End closes no block, or blocks are still
// open at its end. Lines are work-file lines. Not a run-time error: the interactive run shows
// the report screens, the convert command names the source lines.
struct UnbalancedBlocks {
  long extraEnd = 0;      // the End that closes no block; 0 when blocks were left open
  BlockStack openBlocks;  // the blocks left open (forEach: outermost first)
};

// The target file stays as far as the pass wrote it, with #1 and #2 open, when it throws.
void runSecondPass(RunState& state);

}  // namespace quorlen
