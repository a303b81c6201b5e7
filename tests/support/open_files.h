// What another process of ours has open, as /proc shows it.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace quorlen::testing {

// The process holds a file open in `folder` that has no name there (made unnamed, or removed):
// the files a conversion writes as it goes.
inline bool holdsUnnamedFileIn(pid_t pid, const std::filesystem::path& folder) {
  std::error_code e;
  const std::string prefix = std::filesystem::canonical(folder, e).string() + "/";
  const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fds, e)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), e).string();
    if (target.starts_with(prefix) && target.ends_with(" (deleted)")) return true;
  }
  return false;
}

}  // namespace quorlen::testing
