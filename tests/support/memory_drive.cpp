/*
 * Keeps a drive's files and folders in two public containers and answers calls with the errno
 * values a real file system would give. Most operations first ask kind() what a path stands for,
 * then act on the containers. An open file holds a path and a position rather than the data, so
 * changes a test makes to the containers show at the next read. Identities are numbers kept beside
 * the files, and locks are names in a set that the lock object takes out again.
 */
#include "support/memory_drive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "base/paths.h"

namespace quorlen {

namespace {

// Looks its path up again at each read, write and truncate, so a file removed while open gives
// EIO. Reads and writes share one position. The drive must outlive it.
class MemoryFile : public DriveFile {
 public:
  MemoryFile(MemoryDrive& drive, std::string path) : drive_(drive), path_(std::move(path)) {}

  int read(char* data, std::size_t size, std::size_t& got) override {
    got = 0;
    ++drive_.reads;
    auto it = drive_.files.find(path_);
    if (it == drive_.files.end()) return EIO;
    const std::string& content = it->second;
    // At or past the end, got stays 0 with status 0, which means end of file. With 10 bytes,
    // position 8 and size 4, got is 2.
    if (position_ < content.size()) {
      got = std::min(size, content.size() - position_);
      std::memcpy(data, content.data() + position_, got);
      position_ += got;
    }
    return 0;
  }

  int write(const char* data, std::size_t size) override {
    ++drive_.writes;
    auto it = drive_.files.find(path_);
    if (it == drive_.files.end()) return EIO;
    std::string& content = it->second;
    // Growing first gives replace a full range to overwrite: "abc" at position 2 with "XY" grows
    // to 4 bytes and becomes "abXY".
    if (content.size() < position_ + size) content.resize(position_ + size);
    content.replace(position_, size, data, size);
    position_ += size;
    return 0;
  }

  // Leaves the position alone, so a write after it fills the gap before the position with zero
  // bytes.
  int truncate() override {
    auto it = drive_.files.find(path_);
    if (it == drive_.files.end()) return EIO;
    it->second.clear();
    return 0;
  }

  int close() override { return 0; }

 private:
  MemoryDrive& drive_;
  std::string path_;
  std::size_t position_ = 0;
};

class MemoryLock : public DriveLock {
 public:
  MemoryLock(MemoryDrive& drive, std::string path) : drive_(drive), path_(std::move(path)) {}
  // Destroying the object is what releases the folder; copies are deleted because a second one
  // would release it twice.
  ~MemoryLock() override { drive_.locked.erase(path_); }
  MemoryLock(const MemoryLock&) = delete;
  MemoryLock& operator=(const MemoryLock&) = delete;

 private:
  MemoryDrive& drive_;
  std::string path_;
};

}  // namespace

MemoryDrive::MemoryDrive() : folders{""} {}

int MemoryDrive::list(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  EntryKind k;
  kind(folder, k);
  if (k == EntryKind::kNone) return ENOENT;
  if (k == EntryKind::kFile) return ENOTDIR;
  std::set<std::string> found;
  std::string prefix = folder.empty() ? std::string() : folder + "/";
  auto add = [&](const std::string& path) {
    // For folder "A", "A/B" adds "B" while "A/B/C" is dropped for its slash. The size test keeps
    // the root "" out of its own list.
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return;
    std::string rest = path.substr(prefix.size());
    if (rest.find('/') == std::string::npos) found.insert(std::move(rest));
  };
  for (const auto& [path, content] : files) add(path);
  for (const std::string& path : folders) add(path);
  names.assign(found.begin(), found.end());
  return 0;
}

// Always returns 0, so the callers here look just at the kind. Folders are checked first and win
// over a file of the same path.
int MemoryDrive::kind(const std::string& path, EntryKind& kind) {
  if (path.empty() || std::find(folders.begin(), folders.end(), path) != folders.end()) {
    kind = EntryKind::kDirectory;
  } else if (files.count(path) != 0) {
    kind = EntryKind::kFile;
  } else {
    kind = EntryKind::kNone;
  }
  return 0;
}

int MemoryDrive::openRead(const std::string& path, std::unique_ptr<DriveFile>& file) {
  EntryKind k;
  kind(path, k);
  if (k == EntryKind::kNone) return ENOENT;
  if (k == EntryKind::kDirectory) return EISDIR;
  file = std::make_unique<MemoryFile>(*this, path);
  return 0;
}

int MemoryDrive::openWrite(const std::string& path, std::unique_ptr<DriveFile>& file) {
  EntryKind k;
  kind(path, k);
  if (k == EntryKind::kDirectory) return EISDIR;
  if (k == EntryKind::kNone) {
    EntryKind parent;
    kind(std::string(pathFolder(path)), parent);
    if (parent == EntryKind::kNone) return ENOENT;
    if (parent == EntryKind::kFile) return ENOTDIR;
    // Indexing the map creates the empty file; an existing file keeps its contents.
    files[path];
  }
  file = std::make_unique<MemoryFile>(*this, path);
  return 0;
}

// Memory has no links: the file at `path` is the only name of its data, so emptying it in place
// (which keeps the room it had) makes it new. It gets a new identity, and no identity is ever
// handed out twice, so it needs no hold.
int MemoryDrive::createNew(const std::string& path, std::unique_ptr<DriveFile>& file,
                           MadeFile& made) {
  EntryKind k;
  kind(path, k);
  if (k == EntryKind::kDirectory) return EISDIR;
  EntryKind parent;
  kind(std::string(pathFolder(path)), parent);
  if (parent == EntryKind::kNone) return ENOENT;
  if (parent == EntryKind::kFile) return ENOTDIR;
  files[path].clear();
  // Dropping the old number makes inodeOf hand out the next one, so an identity taken earlier no
  // longer matches this path.
  inodes_.erase(path);
  made.identity = FileIdentity{1, inodeOf(path)};
  made.hold.reset();
  file = std::make_unique<MemoryFile>(*this, path);
  return 0;
}

int MemoryDrive::remove(const std::string& path) {
  EntryKind k;
  kind(path, k);
  if (k == EntryKind::kNone) return ENOENT;
  if (k == EntryKind::kDirectory) return EISDIR;
  files.erase(path);
  inodes_.erase(path);
  return 0;
}

int MemoryDrive::removeIfSame(const std::string& path, const FileIdentity& identity) {
  EntryKind k;
  kind(path, k);
  if (k != EntryKind::kFile) return k == EntryKind::kNone ? ENOENT : EISDIR;
  // A different file under the name counts as the wanted file being gone, hence ENOENT.
  if (FileIdentity{1, inodeOf(path)} != identity) return ENOENT;
  return remove(path);
}

std::uint64_t MemoryDrive::inodeOf(const std::string& path) {
  // emplace keeps a number already given; the counter moves on only when the path is new, so the
  // first number is 1.
  auto [it, added] = inodes_.emplace(path, lastInode_ + 1);
  if (added) ++lastInode_;
  return it->second;
}

int MemoryDrive::identify(const std::string& path, FileIdentity& identity) {
  EntryKind k;
  kind(path, k);
  if (k == EntryKind::kNone) return ENOENT;
  identity = FileIdentity{1, inodeOf(path)};
  return 0;
}

int MemoryDrive::lock(const std::string& folder, std::unique_ptr<DriveLock>& lock) {
  EntryKind k;
  kind(folder, k);
  if (k == EntryKind::kNone) return ENOENT;
  if (k == EntryKind::kFile) return ENOTDIR;
  // A folder already in the set fails at once instead of waiting, and the caller's pointer is left
  // as it was.
  if (!locked.insert(folder).second) return EWOULDBLOCK;
  lock = std::make_unique<MemoryLock>(*this, folder);
  return 0;
}

}  // namespace quorlen
