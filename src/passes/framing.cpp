#include "passes/framing.h"

#include "base/channels.h"

namespace quorlen {

void writeHeader(RunState& state) {
  Channels& ch = state.channels;
  ch.writeLine(2, "\\START92\\");
  ch.writeLine(2, "\\COMMENT=89 code by Orvane");
  // The name line goes out in two writes; the file holds the same bytes either way.
  ch.writeText(2, "\\NAME=");
  ch.writeLine(2, state.inputName);
  ch.writeLine(2, "\\FILE=" + state.outputName + ".89P");
  state.framing.programTextFrom = ch.lineCount(2);
  ch.writeLine(2, "()");
  ch.writeLine(2, "Prgm");
  ch.writeLine(2, "Disp \"89 Code By Orvane\"");
  state.framing.statementsFrom = ch.lineCount(2);
}

void writeFooter(RunState& state) {
  Channels& ch = state.channels;
  state.framing.statementsTo = ch.lineCount(2);
  ch.writeLine(2, "EndPrgm");
  state.framing.programTextTo = ch.lineCount(2);
  ch.writeLine(2, "");
  ch.writeLine(2, "\\STOP92\\");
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
