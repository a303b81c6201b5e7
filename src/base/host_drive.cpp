#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "base/drive.h"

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

// Opens without waiting (a FIFO would block the open) and accepts regular files only.
int openFile(const std::string& path, int flags, std::unique_ptr<DriveFile>& file) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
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
  return openFile(hostPath(path), O_WRONLY | O_CREAT, file);
}

int HostDrive::remove(const std::string& path) {
  return ::unlink(hostPath(path).c_str()) == 0 ? 0 : errno;
}

}  // namespace quorlen
