// The framing lines of a TI-89 program text file, where the parts of a converted program stand
// between them, and the copy step that writes the target file.
//
// The second pass writes one target-file line for each work-file line, so a line number means
// the same in both files.
#pragma once

#include <string>

#include "passes/run_state.h"

namespace quorlen {

// The header lines in front of the converted statements: \START92\ to the credit line.
constexpr long kHeaderLines = 7;

// The header lines, on channel #2. Where the program text ("()" through "EndPrgm") and the
// converted statements stand, the framing records as it writes them (RunState::framing), so that
// nothing takes them at fixed offsets.
void writeHeader(RunState& state);
// The footer lines, on channel #2.
void writeFooter(RunState& state);

// The line as the user counts it: the converted statements from 1 on (the header lines count 0
// and below).
constexpr long convertedLineOf(long line) {
  return line - kHeaderLines;
}

// Writes the target file once more from the work file; leaves #1 (target, writing) and #2 (work
// file, reading, at its end) open.
void copyToTarget(RunState& state);

}  // namespace quorlen
