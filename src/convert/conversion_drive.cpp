/*
 * Serves a flat drive whose files are ConversionFile objects kept by path, with the empty path as
 * its one folder. Opening a path wraps the object in a DriveFileOver, which keeps its own position
 * and, where the file gives a block size, moves bytes in blocks of that size. Bytes gathered there
 * reach the shared object only at a full block, truncate, close or destruction, so another channel
 * cannot see them before. FileLines goes to a ConversionFile directly and cuts its bytes into
 * lines at CR LF.
 */
#include "convert/conversion_drive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace quorlen {

namespace {

class FileInMemory : public ConversionFile {
 public:
  explicit FileInMemory(std::string bytes) : bytes_(std::move(bytes)) {}

  // An offset at or past the end is no error: it gives 0 with `got` 0, which readers take as the
  // end.
  int readAt(std::uint64_t offset, char* data, std::size_t size, std::size_t& got) override {
    got = 0;
    if (offset < bytes_.size()) {
      got = std::min<std::size_t>(size, bytes_.size() - offset);
      std::memcpy(data, bytes_.data() + offset, got);
    }
    return 0;
  }

  int writeAt(std::uint64_t offset, const char* data, std::size_t size) override {
    if (offset == bytes_.size()) {
      bytes_.append(data, size);
    } else {
      // A write past the end fills the gap with zero bytes: with 10 bytes held, 4 bytes at offset
      // 12 resize to 16 and leave 10 and 11 zero.
      if (bytes_.size() < offset + size) bytes_.resize(offset + size);
      bytes_.replace(offset, size, data, size);
    }
    return 0;
  }

  int cut() override {
    bytes_.clear();
    return 0;
  }

  // Size 0 makes DriveFileOver pass each call straight through, since gathering would only copy
  // the bytes twice.
  std::size_t blockSize() const override { return 0; }
  std::string* bytes() override { return &bytes_; }

 private:
  std::string bytes_;
};

// A channel's view of a conversion file: its own position, and blocks gathered as the file
// asks for them.
class DriveFileOver : public DriveFile {
 public:
  // `block_` must be taken from `file_`, as the parameter is already moved from; this relies on
  // `file_` being declared first.
  explicit DriveFileOver(std::shared_ptr<ConversionFile> file)
      : file_(std::move(file)), block_(file_->blockSize()) {}
  // An error of this last write is lost here; only close() reports it.
  ~DriveFileOver() override { writeOut(); }
  DriveFileOver(const DriveFileOver&) = delete;
  DriveFileOver& operator=(const DriveFileOver&) = delete;

  int read(char* data, std::size_t size, std::size_t& got) override {
    got = 0;
    if (block_ == 0) {
      const int e = file_->readAt(position_, data, size, got);
      position_ += got;
      return e;
    }
    // Refilled only once the block is used up, so `position_` runs ahead of what the caller has
    // had. At the end of the file the block stays empty and `got` is 0.
    if (readAt_ == read_.size()) {
      read_.resize(block_);
      std::size_t n = 0;
      const int e = file_->readAt(position_, read_.data(), read_.size(), n);
      read_.resize(n);
      readAt_ = 0;
      position_ += n;
      if (e != 0) return e;
    }
    // Gives at most the rest of the block, so fewer bytes than asked for do not mean the end.
    got = std::min(size, read_.size() - readAt_);
    std::memcpy(data, read_.data() + readAt_, got);
    readAt_ += got;
    return 0;
  }

  int write(const char* data, std::size_t size) override {
    if (block_ == 0) {
      const int e = file_->writeAt(position_, data, size);
      if (e == 0) position_ += size;
      return e;
    }
    if (write_.capacity() < block_) write_.reserve(block_);
    while (size > 0) {
      // Never 0, because a full block is written and cleared at once. With blocks of 4096 and 4000
      // bytes gathered, 200 more are split into 96, which complete the block, and 104, which start
      // the next.
      const std::size_t n = std::min(size, block_ - write_.size());
      write_.insert(write_.end(), data, data + n);
      data += n;
      size -= n;
      if (write_.size() == block_) {
        if (const int e = writeOut()) return e;
      }
    }
    return 0;
  }

  int truncate() override {
    // Gathered bytes must go out before the position returns to 0, or they would land at the start
    // of the emptied file.
    if (const int e = writeOut()) return e;
    read_.clear();
    readAt_ = 0;
    position_ = 0;
    return file_->cut();
  }

  int close() override { return writeOut(); }

 private:
  // Writes the gathered bytes; on a failure they are dropped, like a failed write of them.
  int writeOut() {
    if (write_.empty()) return 0;
    const int e = file_->writeAt(position_, write_.data(), write_.size());
    if (e == 0) position_ += write_.size();
    write_.clear();
    return e;
  }

  // Shared, so an open channel keeps working on its file after the path is removed or given
  // another file.
  std::shared_ptr<ConversionFile> file_;
  std::size_t block_;
  std::uint64_t position_ = 0;  // of the next block read, or of the next write
  std::vector<char> read_;
  std::size_t readAt_ = 0;
  std::vector<char> write_;
};

class NoLock : public DriveLock {};

}  // namespace

std::unique_ptr<ConversionFile> fileInMemory(std::string bytes) {
  return std::make_unique<FileInMemory>(std::move(bytes));
}

MakeConversionFile filesInMemory(std::size_t reserve) {
  return [reserve](std::unique_ptr<ConversionFile>& file) {
    std::string room;
    room.reserve(reserve);
    file = fileInMemory(std::move(room));
    return 0;
  };
}

// False means the end or a failed read, told apart by `error_`; either way no further read is
// tried.
bool FileLines::fill() {
  if (atEnd_) return false;
  // What is left of the block moves to its front; a line longer than the block doubles it.
  if (begin_ > 0) {
    std::memmove(block_.data(), block_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // After the move above, the block is full only when a single unfinished line fills it, or when
  // it is still empty at the first call.
  if (end_ == block_.size()) block_.resize(std::max<std::size_t>(65536, block_.size() * 2));
  std::size_t got = 0;
  error_ = file_.readAt(offset_, block_.data() + end_, block_.size() - end_, got);
  if (error_ != 0 || got == 0) {
    atEnd_ = true;
    return false;
  }
  offset_ += got;
  end_ += got;
  return true;
}

// The line is a view into the block or the file's own string, so it must be used before the next
// call, which may move the bytes. "a\r\nb" gives "a" and "b"; "a\r\n" gives "a" alone.
bool FileLines::next(std::string_view& line) {
  if (!started_) {
    started_ = true;
    if (std::string* bytes = file_.bytes()) {
      inMemory_ = true;
      memory_ = *bytes;
    }
  }
  if (inMemory_) {
    if (memory_.empty()) return false;
    const std::size_t end = memory_.find("\r\n");
    line = memory_.substr(0, end);
    memory_.remove_prefix(end == std::string_view::npos ? memory_.size() : end + 2);
    return true;
  }
  for (;;) {
    // Searched again from its start after each fill, so a CR LF split between two reads is still
    // found.
    const std::string_view held(block_.data() + begin_, end_ - begin_);
    const std::size_t end = held.find("\r\n");
    if (end != std::string_view::npos) {
      line = held.substr(0, end);
      begin_ += end + 2;
      return true;
    }
    if (!fill()) {
      if (end_ == begin_) return false;
      line = std::string_view(block_.data() + begin_, end_ - begin_);
      begin_ = end_;
      return true;
    }
  }
}

ConversionDrive::ConversionDrive(std::unique_ptr<ConversionFile> source,
                                 std::shared_ptr<ConversionFile> target,
                                 MakeConversionFile makeFile)
    : target_(std::move(target)), makeFile_(std::move(makeFile)) {
  files_.emplace(kSourcePath, std::move(source));
}

int ConversionDrive::list(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  if (!folder.empty()) return files_.count(folder) != 0 ? ENOTDIR : ENOENT;
  for (const auto& [path, file] : files_) names.push_back(path);
  return 0;
}

int ConversionDrive::kind(const std::string& path, EntryKind& kind) {
  kind = path.empty()              ? EntryKind::kDirectory
         : files_.count(path) != 0 ? EntryKind::kFile
                                   : EntryKind::kNone;
  return 0;
}

int ConversionDrive::openRead(const std::string& path, std::unique_ptr<DriveFile>& file) {
  const auto it = files_.find(path);
  if (it == files_.end()) return path.empty() ? EISDIR : ENOENT;
  file = std::make_unique<DriveFileOver>(it->second);
  return 0;
}

// An existing file is opened at position 0 with its bytes kept; emptying it takes a truncate().
int ConversionDrive::openWrite(const std::string& path, std::unique_ptr<DriveFile>& file) {
  if (path.empty()) return EISDIR;
  if (path.find('/') != std::string::npos) return ENOENT;
  auto it = files_.find(path);
  if (it == files_.end()) {
    std::shared_ptr<ConversionFile> made;
    if (const int e = fresh(path, made)) return e;
    it = files_.emplace(path, std::move(made)).first;
  }
  file = std::make_unique<DriveFileOver>(it->second);
  return 0;
}

// The target is one object for the life of the drive: it is cut and used again, even after its
// path was removed, so whoever shares it sees the final bytes.
int ConversionDrive::fresh(const std::string& path, std::shared_ptr<ConversionFile>& file) {
  if (path == kTargetPath && target_) {
    file = target_;
    return file->cut();
  }
  std::unique_ptr<ConversionFile> made;
  if (const int e = makeFile_(made)) return e;
  file = std::move(made);
  if (path == kTargetPath) target_ = file;
  return 0;
}

int ConversionDrive::createNew(const std::string& path, std::unique_ptr<DriveFile>& file,
                               MadeFile& made) {
  if (path.empty()) return EISDIR;
  if (path.find('/') != std::string::npos) return ENOENT;
  std::shared_ptr<ConversionFile> created;
  // Comes before the map is touched, so when no file can be made the old entry stays.
  if (const int e = fresh(path, created)) return e;
  files_[path] = created;
  // A replaced path gets a new number, so removeIfSame() with the identity of the earlier file
  // leaves the new one alone.
  inodes_.erase(path);
  made.identity = FileIdentity{1, inodeOf(path)};
  made.hold.reset();
  file = std::make_unique<DriveFileOver>(std::move(created));
  return 0;
}

int ConversionDrive::removeIfSame(const std::string& path, const FileIdentity& identity) {
  // Checked first, since inodeOf() would give a number to a path that has no file.
  if (files_.count(path) == 0) return path.empty() ? EISDIR : ENOENT;
  if (FileIdentity{1, inodeOf(path)} != identity) return ENOENT;
  return remove(path);
}

// Numbers are given when first asked for and not used twice, as `lastInode_` only grows: after 5,
// a path removed and made again gets 6 or more.
std::uint64_t ConversionDrive::inodeOf(const std::string& path) {
  const auto [at, added] = inodes_.emplace(path, lastInode_ + 1);
  if (added) ++lastInode_;
  return at->second;
}

int ConversionDrive::remove(const std::string& path) {
  if (files_.erase(path) == 0) return path.empty() ? EISDIR : ENOENT;
  inodes_.erase(path);
  return 0;
}

int ConversionDrive::identify(const std::string& path, FileIdentity& identity) {
  if (files_.count(path) == 0) return ENOENT;
  identity = FileIdentity{1, inodeOf(path)};
  return 0;
}

int ConversionDrive::lock(const std::string&, std::unique_ptr<DriveLock>& lock) {
  lock = std::make_unique<NoLock>();
  return 0;
}

// The pointer is borrowed and does not keep the file alive once its path is removed or replaced.
ConversionFile* ConversionDrive::file(const std::string& path) {
  const auto it = files_.find(path);
  return it == files_.end() ? nullptr : it->second.get();
}

}  // namespace quorlen
