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
  for (const std::string& line : headerLines(state.inputName, state.outputName)) {
    ch.writeLine(2, line);
  }
  ch.writeLine(2, kCreditLine);
}

void writeFooter(RunState& state) {
  Channels& ch = state.channels;
  for (std::string_view line : kFooter) ch.writeLine(2, line);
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
