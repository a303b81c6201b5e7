#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "base/drive.h"
#include "base/paths.h"

namespace quorlen {

namespace {

// The channels hand over 512 bytes at a time; the file gathers them into larger blocks so that
// a big program costs few system calls. Nothing else reads a file while it is open for writing,
// so the gathering is invisible apart from when a failure shows: at the write that fills a
// block, or at the close.
class HostFile : public DriveFile {
 public:
  explicit HostFile(int fd) : fd_(fd) {}
  ~HostFile() override {
    if (fd_ >= 0) {
      writeOut();
      ::close(fd_);
    }
  }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  int read(char* data, std::size_t size, std::size_t& got) override {
    got = 0;
    if (readPos_ == readBlock_.size()) {
      readBlock_.resize(kBlockSize);
      std::size_t n = 0;
      int e = readRaw(readBlock_.data(), readBlock_.size(), n);
      readBlock_.resize(n);
      readPos_ = 0;
      if (e != 0) return e;
    }
    got = std::min(size, readBlock_.size() - readPos_);
    std::copy_n(readBlock_.data() + readPos_, got, data);
    readPos_ += got;
    return 0;
  }

  int write(const char* data, std::size_t size) override {
    if (writeBlock_.capacity() < kBlockSize) writeBlock_.reserve(kBlockSize);
    while (size > 0) {
      std::size_t n = std::min(size, kBlockSize - writeBlock_.size());
      writeBlock_.insert(writeBlock_.end(), data, data + n);
      data += n;
      size -= n;
      if (writeBlock_.size() == kBlockSize) {
        if (int e = writeOut()) return e;
      }
    }
    return 0;
  }

  int truncate() override {
    if (int e = writeOut()) return e;
    while (::ftruncate(fd_, 0) != 0) {
      if (errno != EINTR) return errno;
    }
    return 0;
  }

  int close() override {
    int pending = writeOut();
    int fd = std::exchange(fd_, -1);
    // Not retried on EINTR: the descriptor is gone either way.
    int closed = ::close(fd) == 0 || errno == EINTR ? 0 : errno;
    return pending != 0 ? pending : closed;
  }

 private:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  int readRaw(char* data, std::size_t size, std::size_t& got) {
    for (;;) {
      ssize_t n = ::read(fd_, data, size);
      if (n >= 0) {
        got = static_cast<std::size_t>(n);
        return 0;
      }
      if (errno != EINTR) return errno;
    }
  }

  // Writes the gathered bytes; on a failure they are dropped, like a failed write of them.
  int writeOut() {
    const char* data = writeBlock_.data();
    std::size_t size = writeBlock_.size();
    int error = 0;
    while (size > 0) {
      ssize_t n = ::write(fd_, data, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        error = errno;
        break;
      }
      if (n == 0) {
        error = EIO;
        break;
      }
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    writeBlock_.clear();
    return error;
  }

  int fd_;
  std::vector<char> readBlock_;
  std::size_t readPos_ = 0;
  std::vector<char> writeBlock_;
};

// Retries an open that a signal interrupted.
template <typename Open>
int openRetrying(Open open) {
  int fd;
  do {
    fd = open();
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Accepts an open regular file, switched back to blocking reads and writes.
int acceptFile(int fd, std::unique_ptr<DriveFile>& file) {
  auto owned = std::make_unique<HostFile>(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return ENXIO;
  int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) return errno;
  file = std::move(owned);
  return 0;
}

// Opens without waiting (a FIFO would block the open) and accepts regular files only.
int openFile(const std::string& path, int flags, std::unique_ptr<DriveFile>& file) {
  int fd = openRetrying([&] { return ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666); });
  if (fd < 0) return errno;
  return acceptFile(fd, file);
}

// Closes a descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Opens a drive folder below `root` ("" is the root itself) one folder at a time, so that no
// symbolic link on the way is followed: a link as a folder gives ELOOP. Gives the descriptor, or
// minus the errno value.
int openFolder(const std::string& root, const std::string& folder) {
  Descriptor at(
      openRetrying([&] { return ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (at.get() < 0) return -errno;
  std::size_t start = 0;
  while (start < folder.size()) {
    std::size_t slash = folder.find('/', start);
    if (slash == std::string::npos) slash = folder.size();
    const std::string name = folder.substr(start, slash - start);
    int next = openRetrying([&] {
      return ::openat(at.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    });
    if (next < 0) {
      int error = errno;
      // A link to a folder is refused like a link to a file.
      struct stat st;
      if (error == ENOTDIR && ::fstatat(at.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(st.st_mode)) {
        error = ELOOP;
      }
      return -error;
    }
    at.reset(next);
    start = slash + 1;
  }
  return at.release();
}

// Opens a drive path below `root` for writing without following a symbolic link, as a folder on
// the way or as the file itself (ELOOP). Gives the descriptor, or minus the errno value.
int openForWriting(const std::string& root, const std::string& path, int flags) {
  Descriptor folder(openFolder(root, std::string(pathFolder(path))));
  if (folder.get() < 0) return folder.release();
  const std::string name = std::string(pathName(path));
  int fd = openRetrying([&] {
    return ::openat(folder.get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  });
  return fd >= 0 ? fd : -errno;
}

FileIdentity identityOf(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// A file made new, held open: while it is, no other file on its device can have its number.
class HostHold : public DriveHold {
 public:
  explicit HostHold(int fd) : fd_(fd) {}
  ~HostHold() override { ::close(fd_); }
  HostHold(const HostHold&) = delete;
  HostHold& operator=(const HostHold&) = delete;

 private:
  int fd_;
};

// The lock of a folder: an exclusive flock on the folder itself, held while it is open.
class HostLock : public DriveLock {
 public:
  explicit HostLock(int fd) : fd_(fd) {}
  ~HostLock() override { ::close(fd_); }
  HostLock(const HostLock&) = delete;
  HostLock& operator=(const HostLock&) = delete;

 private:
  int fd_;
};

}  // namespace

HostDrive::HostDrive(std::string root) : root_(root.empty() ? std::string(".") : std::move(root)) {}

std::string HostDrive::hostPath(const std::string& path) const {
  if (path.empty()) return root_;
  std::string full = root_;
  if (full.back() != '/') full.push_back('/');
  full.append(path);
  return full;
}

int HostDrive::list(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(hostPath(folder).c_str());
  if (dir == nullptr) return errno;
  int error = 0;
  for (;;) {
    errno = 0;
    dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  if (error) {
    names.clear();
    return error;
  }
  std::sort(names.begin(), names.end());
  return 0;
}

int HostDrive::kind(const std::string& path, EntryKind& kind) {
  kind = EntryKind::kNone;
  struct stat st;
  if (::stat(hostPath(path).c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
  kind = S_ISDIR(st.st_mode) ? EntryKind::kDirectory : EntryKind::kFile;
  return 0;
}

int HostDrive::openRead(const std::string& path, std::unique_ptr<DriveFile>& file) {
  return openFile(hostPath(path), O_RDONLY, file);
}

int HostDrive::openWrite(const std::string& path, std::unique_ptr<DriveFile>& file) {
  int fd = openForWriting(root_, path, O_WRONLY | O_CREAT);
  if (fd < 0) return -fd;
  return acceptFile(fd, file);
}

int HostDrive::createNew(const std::string& path, std::unique_ptr<DriveFile>& file,
                         MadeFile& made) {
  Descriptor folder(openFolder(root_, std::string(pathFolder(path))));
  if (folder.get() < 0) return -folder.get();
  const std::string name = std::string(pathName(path));
  if (::unlinkat(folder.get(), name.c_str(), 0) != 0 && errno != ENOENT) {
    const int error = errno;
    // Linux says EISDIR for a folder, POSIX allows EPERM.
    struct stat st;
    if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(st.st_mode)) {
      return EISDIR;
    }
    return error;
  }
  // O_EXCL: whatever appears under the name meanwhile, even a link, is refused (EEXIST).
  int fd = openRetrying([&] {
    return ::openat(folder.get(), name.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  });
  if (fd < 0) return errno;
  struct stat st;
  const int held = ::fstat(fd, &st) == 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 3) : -1;
  if (held < 0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  made.hold = std::make_unique<HostHold>(held);
  if (int e = acceptFile(fd, file)) return e;
  made.identity = identityOf(st);
  return 0;
}

int HostDrive::remove(const std::string& path) {
  return ::unlink(hostPath(path).c_str()) == 0 ? 0 : errno;
}

int HostDrive::removeIfSame(const std::string& path, const FileIdentity& identity) {
  Descriptor folder(openFolder(root_, std::string(pathFolder(path))));
  if (folder.get() < 0) return -folder.get();
  const std::string name = std::string(pathName(path));
  struct stat st;
  if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (identityOf(st) != identity) return ENOENT;
  return ::unlinkat(folder.get(), name.c_str(), 0) == 0 ? 0 : errno;
}

int HostDrive::identify(const std::string& path, FileIdentity& identity) {
  struct stat st;
  if (::stat(hostPath(path).c_str(), &st) != 0) return errno;
  identity = identityOf(st);
  return 0;
}

int HostDrive::lock(const std::string& folder, std::unique_ptr<DriveLock>& lock) {
  Descriptor fd(openFolder(root_, folder));
  if (fd.get() < 0) return -fd.get();
  int locked;
  do {
    locked = ::flock(fd.get(), LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) return errno == EAGAIN ? EWOULDBLOCK : errno;
  lock = std::make_unique<HostLock>(fd.release());
  return 0;
}

}  // namespace quorlen
