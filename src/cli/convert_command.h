// quorlen convert SOURCE... TARGET: conversions without any screen or key, one program or a
// whole collection.
#pragma once

#include <string>
#include <vector>

#include "cli/command_line.h"

namespace quorlen {

// `args` are the arguments after the word "convert". Prints its own messages (the help on
// standard output, everything else on standard error) and returns the exit status: 0 every
// program converted, 1 an error in any (nothing written for it), 64 a usage error.
int runConvertCommand(const std::vector<std::string>& args, const ProcessStart& start);

}  // namespace quorlen
