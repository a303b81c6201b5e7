#include "cli/host_conversion_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <random>
#include <system_error>
#include <utility>

namespace quorlen {

namespace {

std::string errorText(int e) {
  return std::generic_category().message(e);
}

// A file created and opened for reading and writing that no name leads to, in `folder`.
int unnamedFile(const std::string& folder) {
  int fd;
  do {
    fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  // A file system without unnamed files: a named one, its name removed at once.
  std::string name = folder + "/.quorlen-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

// A short name for a temporary file, whatever the length of the target's: ".quorlen-" and six
// letters or digits.
std::string temporaryName(std::minstd_rand& random) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".quorlen-";
  for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

std::string inFolder(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// Flushes an open folder: 0, or the errno of the failure.
int syncFolder(int fd) {
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    // A folder that cannot be flushed on this file system is not a failure of the rename.
    return errno == EINVAL || errno == EROFS ? 0 : errno;
  }
  return 0;
}

}  // namespace

TargetFolders::~TargetFolders() {
  for (auto& [name, folder] : folders_) ::close(folder.fd);
}

int TargetFolders::open(const std::string& folder) {
  std::lock_guard lock(mutex_);
  if (folders_.count(folder) != 0) return 0;
  int fd;
  do {
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  folders_[folder].fd = fd;
  return 0;
}

void TargetFolders::renamed(const std::string& folder, const std::string& target) noexcept {
  std::lock_guard lock(mutex_);
  const auto at = folders_.find(folder);
  if (at == folders_.end()) return;
  Folder& f = at->second;
  // Only for the warning's words: a name that cannot be kept leaves the folder's.
  try {
    if (f.renames == 0) f.target = target;
  } catch (const std::bad_alloc&) {
    f.target.clear();
  }
  ++f.renames;
}

std::vector<TargetFolders::Unflushed> TargetFolders::flush() {
  std::lock_guard lock(mutex_);
  std::vector<Unflushed> failed;
  for (auto& [name, folder] : folders_) {
    if (folder.renames == 0) continue;
    if (const int e = syncFolder(folder.fd)) {
      failed.push_back(
          Unflushed{name, folder.renames == 1 ? folder.target : "", folder.renames, e});
    }
    folder.renames = 0;
    folder.target.clear();
  }
  return failed;
}

HostConversionFile::~HostConversionFile() {
  if (fd_ >= 0) ::close(fd_);
}

int HostConversionFile::readAt(std::uint64_t offset, char* data, std::size_t size,
                               std::size_t& got) {
  got = 0;
  for (;;) {
    const ssize_t n = ::pread(fd_, data, size, static_cast<off_t>(offset));
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int HostConversionFile::writeAt(std::uint64_t offset, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd_, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return 0;
}

int HostConversionFile::cut() {
  while (::ftruncate(fd_, 0) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

std::optional<int> openRegularFile(const std::string& path, std::string& error) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = errorText(errno);
    return std::nullopt;
  }
  struct stat info {};
  int e = ::fstat(fd, &info) != 0 ? errno : 0;
  if (e == 0 && S_ISDIR(info.st_mode)) e = EISDIR;
  if (e == 0 && !S_ISREG(info.st_mode)) {
    ::close(fd);
    error = kNotRegular;
    return std::nullopt;
  }
  const int flags = e == 0 ? ::fcntl(fd, F_GETFL) : -1;
  if (e == 0 && (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)) e = errno;
  if (e != 0) {
    ::close(fd);
    error = errorText(e);
    return std::nullopt;
  }
  return fd;
}

int privateFile(const std::string& folder, std::unique_ptr<ConversionFile>& file) {
  int fd = unnamedFile(folder);
  if (fd < 0) {
    const char* tmp = ::getenv("TMPDIR");
    const std::string other = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    fd = unnamedFile(other);
  }
  if (fd < 0) return errno;
  file = std::make_unique<HostConversionFile>(fd);
  return 0;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::unique_ptr<HostTarget> HostTarget::create(const std::string& target, mode_t newMode,
                                               NamedTemporary named, TargetFolders& folders,
                                               std::string& error) {
  struct stat existing {};
  if (::lstat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
      !S_ISLNK(existing.st_mode)) {
    error = S_ISDIR(existing.st_mode) ? errorText(EISDIR) : kNotRegular;
    return nullptr;
  }
  const std::string folder = folderOf(target);
  int fd;
  do {
    fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  std::string temporary;
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // No unnamed files here: a named one, removed again at every way out.
    temporary = inFolder(folder, ".quorlen-XXXXXX");
    fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd >= 0 && named) named(temporary, true);
  }
  if (fd < 0) {
    error = errorText(errno);
    return nullptr;
  }
  return std::unique_ptr<HostTarget>(
      new HostTarget(target, newMode, std::move(named), folders, fd, std::move(temporary)));
}

HostTarget::HostTarget(std::string target, mode_t newMode, NamedTemporary named,
                       TargetFolders& folders, int fd, std::string temporary)
    : target_(std::move(target)),
      newMode_(newMode),
      named_(std::move(named)),
      folders_(folders),
      file_(std::make_unique<HostConversionFile>(fd)),
      temporary_(std::move(temporary)) {}

HostTarget::~HostTarget() {
  file_.reset();
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    if (named_) named_(temporary_, false);
  }
}

std::optional<std::string> HostTarget::commit() {
  const int fd = file_->fd();
  // The owner and the mode the target has, or the mode a new file gets. A link at the target's
  // name is replaced, not followed, and so is not asked.
  mode_t mode = newMode_;
  struct stat existing {};
  if (::lstat(target_.c_str(), &existing) == 0) {
    if (S_ISREG(existing.st_mode)) {
      mode = existing.st_mode & 07777;
      // Only where the file system lets us; a file of another owner otherwise becomes ours.
      if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
        [[maybe_unused]] const int kept = ::fchown(fd, existing.st_uid, existing.st_gid);
      }
    } else if (!S_ISLNK(existing.st_mode)) {
      return S_ISDIR(existing.st_mode) ? errorText(EISDIR) : kNotRegular;
    }
  }
  if (::fchmod(fd, mode) != 0) return errorText(errno);
  // On the disk before the rename, so that a power loss leaves the old target or the new one.
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return errorText(errno);
  }
  const std::string folder = folderOf(target_);
  // Whatever can fail is done before the rename: once the target is replaced, it is written.
  if (const int e = folders_.open(folder)) return errorText(e);
  if (temporary_.empty()) {
    // The unnamed file gets a short name beside the target, then the target's.
    std::minstd_rand random(static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(fd) ^
                            static_cast<unsigned>(std::random_device()()));
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0;; ++attempt) {
      std::string name = inFolder(folder, temporaryName(random));
      if (named_) named_(name, true);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temporary_ = std::move(name);
        break;
      }
      const int e = errno;
      if (named_) named_(name, false);
      if (e != EEXIST || attempt == 100) return errorText(e);
    }
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return errorText(errno);
  folders_.renamed(folder, target_);
  if (named_) named_(temporary_, false);
  temporary_.clear();
  return std::nullopt;
}

}  // namespace quorlen
