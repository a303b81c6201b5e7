/*
 * Sorts run-time errors by number: a missing file returns to the loop in
 * runNameEntryAndConversion, which asks for the input name again, while any other number ends in
 * endProgram.
 */
#include "interactive/error_handler.h"

#include <string>

#include "base/strings.h"

namespace quorlen {

void handleRunTimeError(RunState& state, int number) {
  Console& console = state.console;
  if (number == kFileNotFound) {
    console.clearScreen();
    console.setColor(14, 5);
    console.printLine("Error: File Not Found Please retype file name or type exit to quit.");
    console.printLine("PRESS ANYKEY TO CONTINUE");
    console.setColor(10, 0);
    // The key stays in the queue: it is the first key of the name typed next.
    console.waitKey();
    // The next attempt opens #1 and #2 anew.
    state.channels.closeAll();
    return;
  }
  // The message goes under whatever the failing step printed.
  console.setColor(4);
  console.printLine("A Fatal Error has occured and will now end this program");
  console.takeKey();
  endProgram(kExitFailed);
}

void handleRunTimeError(RunState& state, const RunTimeError& error) {
  // A missing file is not kept, since the run goes on after it.
  if (error.number() != kFileNotFound) state.endingError = error;
  handleRunTimeError(state, error.number());
}

void reportUnhandledError(RunState& state, const RunTimeError& error) {
  std::string where = error.detail();
  if (!where.empty()) where += ' ';
  // Stored before the console calls, so the error is kept even if printing fails. An empty detail
  // adds no leading space.
  state.endingError = RunTimeError(error.number(), where + "in the error handler");
  Console& console = state.console;
  console.printLine("");
  console.printLine(concat(errorMessage(error.number()), " in the error handler"));
  console.clearKeys();
  console.printLine("Hit any key to return to system");
  console.takeKey();
  endProgram(kExitFailed);
}

}  // namespace quorlen
