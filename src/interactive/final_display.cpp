#include "interactive/final_display.h"

#include <cmath>

#include "base/channels.h"
#include "base/console.h"
#include "base/errors.h"
#include "passes/framing.h"

namespace quorlen {

namespace {

// A colour 1..15 from the next random number. The product is formed in double so that r < 1
// can never round up to 15.
long randomColour(Random& random) {
  return static_cast<long>(std::floor(static_cast<double>(random.nextRandom()) * 15.0)) + 1;
}

}  // namespace

void showFinishedProgram(RunState& state) {
  Console& console = state.console;
  Channels& ch = state.channels;

  console.setColor(15);
  console.clearScreen();
  console.printLine("FINISHED PROGRAM (PRESS ANY KEY)");
  console.printLine("");

  state.random.seedRandom();
  ch.closeChannels({1, 2, 3});
  ch.openInput(state.targetFile(), 1);
  while (!ch.atEnd(1)) {
    const long foreground = randomColour(state.random);
    const long background = randomColour(state.random);
    console.setColor(foreground, background);
    console.printLine(ch.readLine(1));
  }
  ch.closeChannels({1});

  console.setColor(15);
  console.printLine("");
  console.printLine("(Press any key to continue)");
  console.takeKey();

  // The target is complete: a work file that is already gone (removed by hand) is no failure.
  ch.deleteFileIfPresent(kWorkFile);
  ch.deleteFileIfPresent(kStatementFileLower);
  endProgram(kExitFinished);
}

void sayGoodBye(RunState& state) {
  state.console.clearScreen();
  state.console.setColor(12);
  state.console.printLine("Good Bye");
  endProgram(kExitFinished);
}

}  // namespace quorlen
