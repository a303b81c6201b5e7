// The one handler of run-time errors.
#pragma once

#include "base/errors.h"
#include "passes/run_state.h"

namespace quorlen {

// Error 53: the file-not-found screen, a key, every channel closed; returns so that the run goes
// back to the input-name entry. Any other number: the fatal-error message, a key, the end of the
// program.
void handleRunTimeError(RunState& state, int number);
// The same, and an error that takes the fatal-error path is kept as the run's ending error.
void handleRunTimeError(RunState& state, const RunTimeError& error);

// An error raised while the handler ran: the unhandled-error report, a key, the end. The error
// becomes the run's ending error.
[[noreturn]] void reportUnhandledError(RunState& state, const RunTimeError& error);

}  // namespace quorlen
