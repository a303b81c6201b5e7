// The keys of a run as a file gives them: key codes of the TI-83 Plus (or ENTER, CLEAR, LEFT,
// RIGHT, UP, DOWN, NONE), values to type in double quotes, '#' to the end of a line a comment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/basic/machine.h"

namespace quorlen::difftest {

// The script, or nullopt with `error` set (the line and what is wrong).
std::optional<basic::KeyScript> readKeys(std::string_view text, std::string& error);

}  // namespace quorlen::difftest
