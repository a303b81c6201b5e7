// The disk behind the channels: a narrow interface with a real implementation rooted at a host
// folder and an in-memory one for tests.
//
// Paths given to a Drive are already resolved: host names of the components, joined by '/',
// relative to the drive root ("" is the root itself). Every operation returns 0 or an errno
// value; the channels turn those into run-time error numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quorlen {

enum class EntryKind { kNone, kFile, kDirectory };

class DriveFile {
 public:
  virtual ~DriveFile() = default;
  // Reads up to `size` bytes; `got` is 0 at the end of the file.
  virtual int read(char* data, std::size_t size, std::size_t& got) = 0;
  // Writes all `size` bytes at the end of what was written so far.
  virtual int write(const char* data, std::size_t size) = 0;
  // Cuts the file to length 0.
  virtual int truncate() = 0;
  virtual int close() = 0;
};

// Which file an entry is: two names with one identity are one file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// An exclusive lock taken with Drive::lock; destroying it releases it.
class DriveLock {
 public:
  virtual ~DriveLock() = default;
};

class Drive {
 public:
  virtual ~Drive() = default;
  // The names of the entries of a folder, in byte order.
  virtual int list(const std::string& folder, std::vector<std::string>& names) = 0;
  virtual int kind(const std::string& path, EntryKind& kind) = 0;
  virtual int openRead(const std::string& path, std::unique_ptr<DriveFile>& file) = 0;
  // Opens a file for writing without cutting it, creating it when missing. Never writes through
  // a symbolic link: a link as the file or as one of its folders gives ELOOP.
  virtual int openWrite(const std::string& path, std::unique_ptr<DriveFile>& file) = 0;
  virtual int remove(const std::string& path) = 0;
  // The identity of the file at `path`; a link gives that of the file it leads to.
  virtual int identify(const std::string& path, FileIdentity& identity) = 0;
  // Takes the exclusive lock of `paths.front()`, held until `lock` is destroyed, for files that
  // are written together: EWOULDBLOCK while another holder (another process) has it, ELOOP when
  // any of the paths is a symbolic link. The host drive holds it on that first file, which it
  // creates empty when missing; deleting that file ends what the lock guards.
  virtual int lock(const std::vector<std::string>& paths, std::unique_ptr<DriveLock>& lock) = 0;
};

// The host file system below a root folder.
class HostDrive : public Drive {
 public:
  explicit HostDrive(std::string root);
  int list(const std::string& folder, std::vector<std::string>& names) override;
  int kind(const std::string& path, EntryKind& kind) override;
  int openRead(const std::string& path, std::unique_ptr<DriveFile>& file) override;
  int openWrite(const std::string& path, std::unique_ptr<DriveFile>& file) override;
  int remove(const std::string& path) override;
  int identify(const std::string& path, FileIdentity& identity) override;
  int lock(const std::vector<std::string>& paths, std::unique_ptr<DriveLock>& lock) override;

 private:
  std::string hostPath(const std::string& path) const;
  std::string root_;
};

// Files and folders in memory. Tests read and set its contents directly.
class MemoryDrive : public Drive {
 public:
  MemoryDrive();
  int list(const std::string& folder, std::vector<std::string>& names) override;
  int kind(const std::string& path, EntryKind& kind) override;
  int openRead(const std::string& path, std::unique_ptr<DriveFile>& file) override;
  int openWrite(const std::string& path, std::unique_ptr<DriveFile>& file) override;
  int remove(const std::string& path) override;
  int identify(const std::string& path, FileIdentity& identity) override;
  int lock(const std::vector<std::string>& paths, std::unique_ptr<DriveLock>& lock) override;

  // Contents by path; folders are the paths in `folders` ("" is always there).
  std::map<std::string, std::string> files;
  std::vector<std::string> folders;
  // Counters of calls that move data, so that tests can check the buffering.
  std::size_t reads = 0;
  std::size_t writes = 0;
  // The paths whose lock is held; two channel sets on one drive stand for two processes.
  std::set<std::string> locked;

 private:
  std::map<std::string, std::uint64_t> inodes_;  // handed out on first use
};

}  // namespace quorlen
