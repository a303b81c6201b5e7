#include "interactive/run_order.h"

#include <new>
#include <stdexcept>

#include "base/channels.h"
#include "base/console.h"
#include "base/errors.h"
#include "interactive/error_handler.h"
#include "interactive/final_display.h"
#include "passes/pass_order.h"
#include "passes/second_pass.h"
#include "screens/block_report.h"
#include "screens/name_entry.h"

namespace quorlen {

namespace {

// Runs one stretch of the run, turning the library's memory failures into the run-time error
// that stands for them, so that they take the handler's path like any other.
template <typename Step>
void asRunTimeErrors(Step&& step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
    throw RunTimeError(kOutOfStringSpace);
  } catch (const std::length_error&) {
    throw RunTimeError(kOutOfStringSpace);
  }
}

}  // namespace

void runNameEntryAndConversion(RunState& state) {
  // After the handler has dealt with a missing source file the run resumes at the input name;
  // the output name, the target file, the current statement and the menu number stay.
  bool fromStart = true;
  for (;;) {
    try {
      asRunTimeErrors([&] {
        if (fromStart) {
          // One run at a time in the folder, from before the first screen: a second run is
          // turned away before it creates anything, even its target.
          state.channels.lockWorkFolder();
          state.currentStatement.clear();
          state.menuNumber = 1;
          state.channels.closeChannels({1, 2, 3});
          askOutputName(state);
        }
        askInputName(state);
        if (state.inputName == "exit") {
          sayGoodBye(state);
        }
        convertAndShowProgram(state);
      });
    } catch (const RunTimeError& error) {
      fromStart = false;
      try {
        asRunTimeErrors([&] { handleRunTimeError(state, error); });
      } catch (const RunTimeError& inner) {
        reportUnhandledError(state, inner);
      }
    }
  }
}

void convertAndShowProgram(RunState& state) {
  try {
    runPasses(state);
  } catch (const UnbalancedBlocks& blocks) {
    showUnbalancedBlocks(state.console, blocks);
  }
  showFinishedProgram(state);
}

int runInteractive(RunState& state) {
  int status = kExitFailed;
  try {
    runNameEntryAndConversion(state);
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (...) {
    // Only reached when the unhandled-error report itself fails, or on a fault that is not a
    // run-time error; the program still ends in order.
    status = kExitFailed;
  }
  try {
    state.channels.closeAll();
  } catch (...) {
    // The program is ending either way; a buffer that cannot be written out changes nothing now.
  }
  return status;
}

}  // namespace quorlen
