// Random, well-formed TI-83 Plus programs for the differential check, as compiler testers
// generate C programs: assignments of numbers, lists and strings, nested If, For(, While and
// Repeat blocks, getKey loops, menus, Disp and Output(, each terminating by construction (every
// loop has a counter of its own). The keys come from the seed too: those the program compares
// getKey with, the menus' digits and ENTER.
#pragma once

#include <cstdint>
#include <string>

#include "support/basic/machine.h"

namespace quorlen::difftest {

struct Generated {
  std::string program;  // lines ended by LF
  basic::KeyScript keys;
};

Generated generateProgram(std::uint64_t seed);

}  // namespace quorlen::difftest
