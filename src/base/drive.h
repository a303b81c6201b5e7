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

// What keeps a file made with Drive::createNew in being while its maker holds it, so that its
// identity stays its own: the number of a file that is gone can be given to the next new one.
class DriveHold {
 public:
  virtual ~DriveHold() = default;
};

// A file made with Drive::createNew.
struct MadeFile {
  FileIdentity identity;
  std::unique_ptr<DriveHold> hold;  // may be empty where identities are never used again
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
  // Opens a new empty file of the caller's own at `path` for writing, and gives what it made. An
  // entry of that name (a file, a link) is removed first: that takes away one name and never the
  // data held under another name. The file is then created exclusively, without following links,
  // so no other file can be opened instead of it. A folder of that name gives EISDIR.
  virtual int createNew(const std::string& path, std::unique_ptr<DriveFile>& file,
                        MadeFile& made) = 0;
  virtual int remove(const std::string& path) = 0;
  // Removes the name only while it is the file `identity` itself (not a link to it); ENOENT when
  // the name is gone or stands for another file, which then stays.
  virtual int removeIfSame(const std::string& path, const FileIdentity& identity) = 0;
  // The identity of the file at `path`; a link gives that of the file it leads to.
  virtual int identify(const std::string& path, FileIdentity& identity) = 0;
  // Takes the exclusive lock of a folder ("" is the root), held until `lock` is destroyed:
  // EWOULDBLOCK while another holder (another process) has it. The host drive holds it on the
  // folder itself, so that nothing done to the files in it can end it, and it goes with the
  // process.
  virtual int lock(const std::string& folder, std::unique_ptr<DriveLock>& lock) = 0;
};

// The host file system below a root folder.
class HostDrive : public Drive {
 public:
  explicit HostDrive(std::string root);
  int list(const std::string& folder, std::vector<std::string>& names) override;
  int kind(const std::string& path, EntryKind& kind) override;
  int openRead(const std::string& path, std::unique_ptr<DriveFile>& file) override;
  int openWrite(const std::string& path, std::unique_ptr<DriveFile>& file) override;
  int createNew(const std::string& path, std::unique_ptr<DriveFile>& file, MadeFile& made) override;
  int remove(const std::string& path) override;
  int removeIfSame(const std::string& path, const FileIdentity& identity) override;
  int identify(const std::string& path, FileIdentity& identity) override;
  int lock(const std::string& folder, std::unique_ptr<DriveLock>& lock) override;

 private:
  std::string hostPath(const std::string& path) const;
  std::string root_;
};

}  // namespace quorlen
