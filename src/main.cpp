// Quorlen: the command line, handed over whole.

#include <string>
#include <vector>

#include "cli/command_line.h"

int main(int argc, char** argv) {
  return quorlen::runCommandLine(std::vector<std::string>(argv + 1, argv + argc));
}
