// quorlen convert SOURCE TARGET: a conversion without any screen or key.
#pragma once

#include <string>
#include <vector>

namespace quorlen {

// `args` are the arguments after the word "convert". Prints its own messages (the help on
// standard output, everything else on standard error) and returns the exit status: 0
// converted, 1 an error with nothing written, 64 a usage error.
int runConvertCommand(const std::vector<std::string>& args);

}  // namespace quorlen
