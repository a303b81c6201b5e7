#include "driver/run.h"

#include <new>
#include <stdexcept>

#include "base/channels.h"
#include "base/console.h"
#include "base/errors.h"
#include "driver/error_handler.h"
#include "driver/final_display.h"
#include "driver/first_pass.h"
#include "driver/target_file.h"
#include "frontend/name_entry.h"
#include "passes/block_matcher.h"
#include "passes/splitter.h"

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

void runConversion(RunState& state) {
  // After the handler has dealt with a missing source file the run resumes at the input name;
  // the output name, the target file, the current statement and the menu number stay.
  bool fromStart = true;
  for (;;) {
    try {
      asRunTimeErrors([&] {
        if (fromStart) {
          state.currentStatement.clear();
          state.menuNumber = 1;
          state.channels.closeChannels({1, 2, 3});
          askOutputName(state);
        }
        askInputName(state);
        if (state.inputName == "exit") {
          sayGoodBye(state);
        }
        convertProgram(state);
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

void convertProgram(RunState& state) {
  Channels& ch = state.channels;
  splitStatements(state);
  ch.openInput(kStatementFile, 1);
  ch.openOutput(kWorkFile, 2);
  state.console.clearScreen();
  writeHeader(state);
  runFirstPass(state);
  writeFooter(state);
  // The work file is complete on disk; #1 stays on the statement file until the second pass.
  ch.closeChannels({2});
  runSecondPass(state);
  copyToTarget(state);
  showFinishedProgram(state);
}

int runProgram(RunState& state) {
  int status = kExitFailed;
  try {
    runConversion(state);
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
