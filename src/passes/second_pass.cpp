/*
 * Turns work-file lines into target-file lines: a statement goes out rewritten, an End as the end
 * keyword of the innermost open block. The blocks a line opens go on a stack and each End takes
 * one off, so the stack must be empty when the work file runs out. Then the files trade roles: the
 * target is copied over the work file, which is listed last. The line number and text are kept in
 * the shared run state as the pass goes.
 */
#include "passes/second_pass.h"

#include <string>
#include <utility>

#include "base/errors.h"
#include "base/strings.h"
#include "passes/framing.h"
#include "passes/rewriter.h"

namespace quorlen {

namespace {

constexpr long kWorkChannel = 1;
constexpr long kTargetChannel = 2;

// Rewrites one work-file line; a failure names the line and the statement it held.
RewriteResult rewriteLine(const std::string& line, long lineCounter) {
  try {
    return rewriteStatement(line);
  } catch (const RunTimeError& error) {
    const std::string where =
        convertedLineOf(lineCounter) > 0
            ? "in the converted line " + std::to_string(convertedLineOf(lineCounter))
            : "in the header line " + std::to_string(lineCounter);
    throw RunTimeError(error.number(), where + ": " + line);
  }
}

}  // namespace

void runSecondPass(RunState& state) {
  Console& console = state.console;
  Channels& channels = state.channels;
  const std::string targetFile = state.targetFile();
  state.step = PassStep::kSecondPass;

  channels.closeChannels({kWorkChannel, kTargetChannel});
  channels.openInput(kWorkFile, kWorkChannel);
  channels.openOutput(targetFile, kTargetChannel);

  BlockStack blocks;
  // A reference, so that the count in the run state is current when a rewrite or an unbalanced End
  // throws.
  long& lineCounter = state.workLinesTaken;
  lineCounter = 0;
  while (!channels.atEnd(kWorkChannel)) {
    ++lineCounter;
    state.currentLine = channels.readLine(kWorkChannel);
    console.setColor(13);
    RewriteResult result = rewriteLine(state.currentLine, lineCounter);
    // The header names the program; a name that ends in Then opens nothing.
    if (convertedLineOf(lineCounter) > 0) {
      for (BlockKind kind : result.openedKinds) blocks.push(kind, lineCounter);
    }
    if (result.isBlockEnd) {
      // An End with nothing open stops here, so the calls below have a top block to name.
      if (blocks.depth() == 0) throw UnbalancedBlocks{lineCounter, {}};
      console.printText("Fixing ");
      console.printLine(blockKind(blocks.topKind()).reportName);
      channels.writeLine(kTargetChannel, blockKind(blocks.topKind()).endKeyword);
      blocks.pop();
    } else {
      if (result.echo) console.printLine(*result.echo);
      channels.writeLine(kTargetChannel, result.text);
    }
  }
  if (blocks.depth() != 0) throw UnbalancedBlocks{0, std::move(blocks)};

  console.clearScreen();
  // Both files change direction, so both are closed before they are opened the other way round.
  channels.closeChannels({kWorkChannel, kTargetChannel});
  channels.openOutput(kWorkFile, kWorkChannel);
  channels.openInput(targetFile, kTargetChannel);
  while (!channels.atEnd(kTargetChannel)) {
    channels.writeLine(kWorkChannel, channels.readLine(kTargetChannel));
  }

  console.setColor(12);
  channels.closeChannels({kWorkChannel, kTargetChannel});
  channels.openInput(kWorkFile, kWorkChannel);
  while (!channels.atEnd(kWorkChannel)) console.printLine(channels.readLine(kWorkChannel));
  console.setColor(14);
}

}  // namespace quorlen
