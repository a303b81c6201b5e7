/*
 * Picks one of two messages by extraEnd, which is itself the work line of the surplus End when it
 * is not 0. With 0, the stack of open blocks is walked instead and each entry gets its own line.
 * Both ways convert work lines through lineNumber before printing, then meet again for the key and
 * the exit.
 */
#include "screens/block_report.h"

#include <cstdint>
#include <string>

#include "base/errors.h"
#include "base/strings.h"
#include "passes/framing.h"

namespace quorlen {

namespace {

std::string lineNumber(std::int64_t workLine) {
  return formatNumber(static_cast<double>(convertedLineOf(static_cast<long>(workLine))));
}

void reportTooManyEnds(Console& console, long workLine) {
  console.clearScreen();
  console.setColor(14);
  console.printLine("Please Check Your code for If Then/End Statements");
  console.setColor(13);
  console.printLine("There is more End's than For's Then's or While's");
  console.setColor(15);
  console.printLine("Please Check");
  console.setColor(13);
  console.printText("On Line:");
  console.printLine(lineNumber(workLine));
}

void reportOpenBlocks(Console& console, const BlockStack& blocks) {
  console.clearScreen();
  console.setColor(14);
  console.printLine("Please Check Your code for If Then/End Statements");
  console.setColor(13);
  console.printLine("There are more Then's, For's, While's");
  console.setColor(15);
  console.printLine("Please Look At the Following");
  blocks.forEach([&console](BlockKind kind, std::int64_t workLine) {
    console.setColor(11);
    console.printText(blockKind(kind).reportName);
    console.setColor(13);
    console.printText(" On Line:");
    console.setColor(12);
    console.printLine(lineNumber(workLine));
  });
  // Colour 0 stays set while the key is awaited.
  console.setColor(0);
}

}  // namespace

void showUnbalancedBlocks(Console& console, const UnbalancedBlocks& blocks) {
  // 0 means no surplus End, so a work line of 0 could not be reported here.
  if (blocks.extraEnd != 0) {
    reportTooManyEnds(console, blocks.extraEnd);
  } else {
    reportOpenBlocks(console, blocks.openBlocks);
  }
  // The key comes before endProgram, so the report stays up until the user answers it.
  console.takeKey();
  endProgram(kExitFailed);
}

}  // namespace quorlen
