// The end of a run: the finished program in random colours, the key, the clean-up; and the
// good-bye of a user who typed exit.
#pragma once

#include "passes/run_state.h"

namespace quorlen {

[[noreturn]] void showFinishedProgram(RunState& state);
[[noreturn]] void sayGoodBye(RunState& state);

}  // namespace quorlen
