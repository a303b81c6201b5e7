// A drive whose files and folders are in memory, for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/drive.h"

namespace quorlen {

// Files and folders in memory. Tests read and set its contents directly.
class MemoryDrive : public Drive {
 public:
  MemoryDrive();
  int list(const std::string& folder, std::vector<std::string>& names) override;
  int kind(const std::string& path, EntryKind& kind) override;
  int openRead(const std::string& path, std::unique_ptr<DriveFile>& file) override;
  int openWrite(const std::string& path, std::unique_ptr<DriveFile>& file) override;
  int createNew(const std::string& path, std::unique_ptr<DriveFile>& file, MadeFile& made) override;
  int remove(const std::string& path) override;
  int removeIfSame(const std::string& path, const FileIdentity& identity) override;
  int identify(const std::string& path, FileIdentity& identity) override;
  int lock(const std::string& folder, std::unique_ptr<DriveLock>& lock) override;

  // Contents by path; folders are the paths in `folders` ("" is always there).
  std::map<std::string, std::string> files;
  std::vector<std::string> folders;
  // Counters of calls that move data, so that tests can check the buffering.
  std::size_t reads = 0;
  std::size_t writes = 0;
  // The folders whose lock is held; two channel sets on one drive stand for two processes.
  std::set<std::string> locked;

 private:
  std::uint64_t inodeOf(const std::string& path);
  std::map<std::string, std::uint64_t> inodes_;  // handed out on first use, new for a new file
  std::uint64_t lastInode_ = 0;
};

}  // namespace quorlen
