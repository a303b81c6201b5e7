#include "cli/host_files.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <system_error>

#include "base/stop.h"

namespace quorlen {

namespace {

FileIdentity identityOf(const struct stat& info) {
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

// Reads a whole file from `fd`; the errno of a failure, or 0.
int readAll(int fd, std::string& bytes, const struct stat& info) {
  // Read straight into the string, which grows only when the file has grown meanwhile.
  std::size_t size = 0;
  bytes.resize(S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) + 1 : 65536);
  for (;;) {
    if (size == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  bytes.resize(size);
  return 0;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes the bytes to a new file beside the target and renames it over the target, so that the
// target is either as it was or complete. A link at the target's name is replaced, not followed.
// Returns the errno of a failure, or 0.
int replaceFile(const std::string& target, std::string_view bytes, mode_t newMode) {
  std::string temporary = folderOf(target) + "/." + fileNameOf(target) + ".quorlen-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  // The mode a new file gets, or the one the target has.
  mode_t mode = 0;
  struct stat existing {};
  if (::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    mode = existing.st_mode & 07777;
  } else {
    mode = newMode;
  }
  int e = 0;
  if (!writeAll(fd, bytes) || ::fchmod(fd, mode) != 0) e = errno ? errno : EIO;
  if (::close(fd) != 0 && e == 0) e = errno;
  if (e == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) e = errno;
  if (e != 0) ::unlink(temporary.c_str());
  return e;
}

}  // namespace

std::string systemErrorText(int error) {
  return std::generic_category().message(error);
}

HostFiles::HostFiles(std::function<void()> beforeStop) : beforeStop_(std::move(beforeStop)) {
  // Read while no other thread runs: the umask is only read by setting it.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  newFileMode_ = 0666 & ~mask;
  const sigset_t set = stopSignals();
  blocked_ = ::pthread_sigmask(SIG_BLOCK, &set, &before_) == 0;
  signals_ = ::signalfd(-1, &set, SFD_CLOEXEC);
  wake_ = ::eventfd(0, EFD_CLOEXEC);
  if (signals_ < 0 || wake_ < 0)
    throw std::system_error(errno, std::generic_category(), "signalfd");
  watcher_ = std::thread([this] { watch(); });
}

HostFiles::~HostFiles() {
  const std::uint64_t one = 1;
  if (::write(wake_, &one, sizeof one) != sizeof one) {
    // The watcher only ends on the event; without it, it stays until the program ends.
    watcher_.detach();
  } else {
    watcher_.join();
  }
  ::close(signals_);
  ::close(wake_);
  // A signal that came after the watch ended is delivered now, and ends the program.
  if (blocked_) ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

void HostFiles::watch() {
  pollfd fds[2] = {{signals_, POLLIN, 0}, {wake_, POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    signalfd_siginfo info{};
    if (::read(signals_, &info, sizeof info) != sizeof info) continue;
    const int signal = static_cast<int>(info.ssi_signo);
    // The kernel's SIGXFSZ for a write past the file-size limit: that write fails with EFBIG
    // and is reported; only one sent from outside ends the program.
    if (signal == SIGXFSZ && info.ssi_code == SI_USER &&
        static_cast<pid_t>(info.ssi_pid) == ::getpid()) {
      continue;
    }
    // No write is under way once this lock is held, and none starts after it.
    stopping_ = true;
    std::unique_lock lock(writing_);
    if (beforeStop_) beforeStop_();
    ::signal(signal, SIG_DFL);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
    ::raise(signal);
    // Only a signal whose default is not to end the program gets here; it does not stop us.
    ::pthread_sigmask(SIG_BLOCK, &just, nullptr);
  }
}

CollectionFiles::Read HostFiles::read(const std::string& path) {
  Read result;
  const bool standardInput = path == "-";
  const int fd = standardInput ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.error = systemErrorText(errno);
    return result;
  }
  struct stat info {};
  int e = ::fstat(fd, &info) != 0 ? errno : 0;
  if (e == 0 && S_ISDIR(info.st_mode)) e = EISDIR;
  if (e == 0) e = readAll(fd, result.bytes, info);
  if (!standardInput) ::close(fd);
  if (e != 0) {
    result.bytes.clear();
    result.error = systemErrorText(e);
    return result;
  }
  result.identity = identityOf(info);
  return result;
}

std::optional<FileIdentity> HostFiles::identity(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return identityOf(info);
}

std::optional<std::string> HostFiles::write(const std::string& path, std::string_view bytes) {
  // Once a stop signal is waiting for the writes under way, no other starts: this waits until
  // the program ends.
  if (stopping_) std::unique_lock wait(writing_);
  std::shared_lock lock(writing_);
  if (path == "-") {
    if (!writeAll(1, bytes)) return systemErrorText(errno ? errno : EIO);
    return std::nullopt;
  }
  if (const int e = replaceFile(path, bytes, newFileMode_)) return systemErrorText(e);
  return std::nullopt;
}

}  // namespace quorlen
