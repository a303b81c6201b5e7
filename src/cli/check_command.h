// quorlen check SOURCE...: the conversion's warnings and errors, and nothing written.
#pragma once

#include <string>
#include <vector>

#include "cli/command_line.h"

namespace quorlen {

// `args` are the arguments after the word "check". Returns the exit status: 0 nothing to say,
// 1 a warning or an error, 64 a usage error.
int runCheckCommand(const std::vector<std::string>& args, const ProcessStart& start);

}  // namespace quorlen
