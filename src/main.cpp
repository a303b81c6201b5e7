// Quorlen: the command line, handed over whole.

#include <algorithm>
#include <string>
#include <vector>

#include "cli/command_line.h"

int main(int argc, char** argv) {
  return quorlen::runCommandLine(argc > 0 ? argv[0] : "quorlen",
                                 std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
}
