#include "passes/pass_order.h"

#include "base/channels.h"
#include "base/console.h"
#include "passes/first_pass.h"
#include "passes/framing.h"
#include "passes/second_pass.h"
#include "passes/splitter.h"

namespace quorlen {

void runPasses(RunState& state, const std::function<void()>& afterSplit) {
  Channels& ch = state.channels;
  state.step = PassStep::kSplitting;
  splitStatements(state);
  if (afterSplit) afterSplit();
  ch.openInput(kStatementFile, 1);
  ch.openOutput(kWorkFile, 2);
  state.console.clearScreen();
  writeHeader(state);
  state.step = PassStep::kFirstPass;
  runFirstPass(state);
  writeFooter(state);
  // The work file is complete on disk; #1 stays on the statement file until the second pass.
  ch.closeChannels({2});
  runSecondPass(state);
  copyToTarget(state);
}

}  // namespace quorlen
