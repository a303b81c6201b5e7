/*
 * Puts the framing lines around the converted statements on #2, then copies the work file to the
 * target; writeHeader runs before the first pass and writeFooter after it, because both record the
 * lines written so far.
 */
#include "passes/framing.h"

#include "base/channels.h"

namespace quorlen {

std::array<std::string, kHeaderLines - 1> headerLines(std::string_view inputName,
                                                      std::string_view outputName) {
  return {"\\START92\\",
          "\\COMMENT=89 code by Orvane",
          "\\NAME=" + std::string(inputName),
          "\\FILE=" + std::string(outputName) + ".89P",
          "()",
          "Prgm"};
}

void writeHeader(RunState& state) {
  Channels& ch = state.channels;
  const auto header = headerLines(state.inputName, state.outputName);
  for (std::size_t i = 0; i < header.size(); ++i) {
    // Counted before the write: "()" has i = 4, so a new work file gives 4 here and 7 for
    // statementsFrom.
    if (i + 1 == kProgramTextHeaderLine) state.framing.programTextFrom = ch.lineCount(2);
    ch.writeLine(2, header[i]);
  }
  ch.writeLine(2, kCreditLine);
  state.framing.statementsFrom = ch.lineCount(2);
}

void writeFooter(RunState& state) {
  Channels& ch = state.channels;
  state.framing.statementsTo = ch.lineCount(2);
  for (std::size_t i = 0; i < kFooter.size(); ++i) {
    ch.writeLine(2, kFooter[i]);
    // Counted after the write to include EndPrgm: ten converted lines give statementsTo 17 and
    // programTextTo 18.
    if (i + 1 == kProgramTextFooterLines) state.framing.programTextTo = ch.lineCount(2);
  }
}

void copyToTarget(RunState& state) {
  Channels& ch = state.channels;
  ch.closeChannels({1, 2});
  ch.openOutput(state.targetFile(), 1);
  ch.openInput(kWorkFile, 2);
  while (!ch.atEnd(2)) {
    ch.writeLine(1, ch.readLine(2));
  }
}

}  // namespace quorlen
