// The framing lines of a TI-89 program text file, where the parts of a converted program stand
// between them, and the copy step that writes the target file.
//
// The second pass writes one target-file line for each work-file line, so a line number means
// the same in both files.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "passes/run_state.h"

namespace quorlen {

// The header lines in front of the converted statements: \START92\ to the credit line.
constexpr long kHeaderLines = 7;

// The footer lines after them: EndPrgm, an empty line, \STOP92\.
constexpr long kFooterLines = 3;
// The program text that a TI-89 program file holds runs from "()", the fifth header line,
// through "EndPrgm", the first footer line.
constexpr long kProgramTextHeaderLine = 5;
constexpr long kProgramTextFooterLines = 1;

// The header lines up to "Prgm" (all but the credit line) of program `inputName` written as
// `outputName`, and the credit line.
std::array<std::string, kHeaderLines - 1> headerLines(std::string_view inputName,
                                                      std::string_view outputName);
constexpr std::string_view kCreditLine = "Disp \"89 Code By Orvane\"";
constexpr std::array<std::string_view, kFooterLines> kFooter = {"EndPrgm", "", "\\STOP92\\"};

// The header lines, on channel #2. Where the program text ("()" through "EndPrgm") and the
// converted statements stand, the framing records as it writes them (RunState::framing), so that
// what reads a target back takes them from there, not at fixed offsets.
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
