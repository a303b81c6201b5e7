// How often a process has gone to sleep in the kernel and been woken again: its voluntary
// context switches, from /proc. A process that sleeps until a key comes adds none while idle.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <optional>
#include <string>

namespace quorlen::testing {

inline std::optional<long> voluntarySwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const std::string key = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, key.size(), key) == 0) return std::stol(line.substr(key.size()));
  }
  return std::nullopt;
}

}  // namespace quorlen::testing
