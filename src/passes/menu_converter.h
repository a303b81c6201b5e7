// The menu converter: a TI-83 Plus Menu( statement becomes a TI-89 dialog with its jumps.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "passes/run_state.h"

namespace quorlen {

// A menu statement may leave out its final ")": the first pass and the warnings give it one.
inline bool lacksClosingParenthesis(std::string_view statement) {
  return statement.empty() || statement.back() != ')';
}

// The menu variable of menu number k: "MS" for 1, "MS" + (k - 1) for k >= 2.
std::string menuVariable(long menuNumber);

// The work-file lines of one menu statement; raises RunTimeError on a malformed one. Pure.
std::vector<std::string> buildMenu(std::string_view statement, long menuNumber);

// Converts the current statement: progress lines on the console, the lines on channel #2, the
// menu number one higher.
void convertMenu(RunState& state);

}  // namespace quorlen
