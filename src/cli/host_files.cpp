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
#include "calc/calc_file_error.h"
#include "calc/ti83_program.h"
#include "cli/host_conversion_files.h"

namespace quorlen {

namespace {

FileIdentity identityOf(const struct stat& info) {
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

// Reads a whole file from `fd`; the errno of a failure, or 0. A calculator file is read only up to
// one byte more than the largest one can be.
int readAll(int fd, std::string& bytes, const struct stat& info) {
  // Read straight into the string, which grows only when the file has grown meanwhile.
  std::size_t size = 0;
  bytes.resize(S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) + 1 : 65536);
  for (;;) {
    if (size > kMaxTi83FileBytes && beginsAsCalcFile(bytes.substr(0, 4))) break;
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

// Bytes that begin "**TI" are a calculator file, which is never larger than kMaxTi83FileBytes:
// such a file is refused from its size, before it is read.
bool beginsAsCalcFileAt(int fd) {
  char start[4];
  std::size_t got = 0;
  while (got < sizeof start) {
    const ssize_t n = ::pread(fd, start + got, sizeof start - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return beginsAsCalcFile(std::string_view(start, got));
}

// The text for a source that changed while it was read.
constexpr const char* kChanged =
    "it changed while it was read (its size or modification time): nothing is converted";

// A regular file still has the size and modification time it had when `before` was taken.
bool unchanged(int fd, const struct stat& before) {
  if (!S_ISREG(before.st_mode)) return true;
  struct stat now {};
  return ::fstat(fd, &now) == 0 && now.st_size == before.st_size &&
         now.st_mtim.tv_sec == before.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
}

// A source read as it is converted, which tells whether it changed since it was opened.
class HostSourceFile : public HostConversionFile {
 public:
  HostSourceFile(int fd, const struct stat& opened) : HostConversionFile(fd), opened_(opened) {}
  std::optional<std::string> changed() const {
    if (unchanged(fd(), opened_)) return std::nullopt;
    return std::string(kChanged);
  }

 private:
  struct stat opened_;
};

// The text of the error for a calculator file of `size` bytes, or "" when it may be that long.
std::string calcFileTooLarge(std::uintmax_t size) {
  try {
    checkTi83FileSize(size);
  } catch (const CalcFileError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

std::string systemErrorText(int error) {
  return std::generic_category().message(error);
}

HostFiles::HostFiles(std::function<void()> beforeStop, StandardFiles closed)
    : beforeStop_(std::move(beforeStop)), closed_(closed) {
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
  try {
    watcher_ = std::thread([this] { watch(); });
  } catch (const std::system_error& e) {
    throw std::system_error(e.code(), "cannot start a thread");
  }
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
    {
      std::lock_guard named(temporariesMutex_);
      for (const std::string& name : temporaries_) ::unlink(name.c_str());
    }
    // The targets already in place stay there through a power loss too.
    folders_.flush();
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
  int fd = 0;
  if (standardInput && closed_.inputClosed) {
    result.error = "standard input is closed: there is nothing to read";
    return result;
  }
  if (!standardInput) {
    const std::optional<int> opened = openRegularFile(path, result.error);
    if (!opened) return result;
    fd = *opened;
  }
  struct stat info {};
  int e = ::fstat(fd, &info) != 0 ? errno : 0;
  if (e == 0 && S_ISDIR(info.st_mode)) e = EISDIR;
  std::string tooLarge;
  if (e == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::uintmax_t>(info.st_size) > kMaxTi83FileBytes && beginsAsCalcFileAt(fd)) {
    tooLarge = calcFileTooLarge(static_cast<std::uintmax_t>(info.st_size));
  }
  if (e == 0 && tooLarge.empty()) e = readAll(fd, result.bytes, info);
  // One snapshot of the file: what was read is all of it as it was when it was opened.
  // (A file of the kernel's, which tells no size, gives what it holds now.)
  const bool changed =
      e == 0 && tooLarge.empty() &&
      (!unchanged(fd, info) || (S_ISREG(info.st_mode) && info.st_size != 0 &&
                                result.bytes.size() != static_cast<std::size_t>(info.st_size)));
  if (!standardInput) ::close(fd);
  if (changed) {
    result.bytes.clear();
    result.error = kChanged;
    return result;
  }
  if (tooLarge.empty() && e == 0 && result.bytes.size() > kMaxTi83FileBytes &&
      beginsAsCalcFile(result.bytes)) {
    tooLarge = calcFileTooLarge(result.bytes.size());
  }
  if (e != 0 || !tooLarge.empty()) {
    result.bytes.clear();
    result.error = e != 0 ? systemErrorText(e) : tooLarge;
    return result;
  }
  result.identity = identityOf(info);
  return result;
}

CollectionFiles::Opened HostFiles::open(const std::string& path) {
  Opened result;
  const std::optional<int> fd = openRegularFile(path, result.error);
  if (!fd) return result;
  struct stat info {};
  if (::fstat(*fd, &info) != 0) {
    result.error = systemErrorText(errno);
    ::close(*fd);
    return result;
  }
  if (beginsAsCalcFileAt(*fd)) {
    // A calculator file is small and read whole, once it is known not to be too large.
    ::close(*fd);
    static_cast<Read&>(result) = read(path);
    return result;
  }
  result.identity = identityOf(info);
  auto stream = std::make_unique<HostSourceFile>(*fd, info);
  result.changed = [file = stream.get()] { return file->changed(); };
  result.stream = std::move(stream);
  return result;
}

namespace {

// A HostTarget as the collection's new target.
class NewHostTarget : public CollectionFiles::NewTarget {
 public:
  NewHostTarget(std::unique_ptr<HostTarget> target, std::shared_mutex& writing,
                const std::atomic<bool>& stopping)
      : NewTarget(*target), target_(std::move(target)), writing_(writing), stopping_(stopping) {}
  std::optional<std::string> commit() override {
    // A stop signal waits until the target is in place; once one waits, no other starts.
    if (stopping_) std::unique_lock wait(writing_);
    std::shared_lock lock(writing_);
    return target_->commit();
  }

 private:
  std::unique_ptr<HostTarget> target_;
  std::shared_mutex& writing_;
  const std::atomic<bool>& stopping_;
};

}  // namespace

std::shared_ptr<CollectionFiles::NewTarget> HostFiles::create(const std::string& path,
                                                              std::string& error) {
  std::unique_ptr<HostTarget> target = HostTarget::create(
      path, newFileMode_,
      [this](const std::string& name, bool exists) { namedTemporary(name, exists); }, folders_,
      error);
  if (!target) return nullptr;
  return std::make_shared<NewHostTarget>(std::move(target), writing_, stopping_);
}

MakeConversionFile HostFiles::privateFiles(const std::string& path) {
  return [folder = folderOf(path)](std::unique_ptr<ConversionFile>& file) {
    return privateFile(folder, file);
  };
}

std::vector<CollectionFiles::Unflushed> HostFiles::flush() {
  std::vector<Unflushed> warnings;
  for (const TargetFolders::Unflushed& u : folders_.flush()) {
    const std::string why = "its folder could not be flushed: " + systemErrorText(u.error);
    if (!u.target.empty()) {
      warnings.push_back({u.target, "written, but it may not be on the disk yet: " + why});
    } else {
      warnings.push_back({u.folder, "the " + std::to_string(u.targets) +
                                        " targets written into this folder may not be on the "
                                        "disk yet: it could not be flushed: " +
                                        systemErrorText(u.error)});
    }
  }
  return warnings;
}

void HostFiles::namedTemporary(const std::string& name, bool exists) {
  std::lock_guard lock(temporariesMutex_);
  if (exists) {
    temporaries_.insert(name);
  } else {
    temporaries_.erase(name);
  }
}

std::optional<FileIdentity> HostFiles::identity(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return identityOf(info);
}

std::optional<std::string> HostFiles::write(const std::string& path, std::string_view bytes) {
  // Once a stop signal is waiting for the writes under way, no other starts: this waits until
  // the program ends.
  if (path == "-") {
    // No target is put in place here: a stop signal ends the program at once, also while a
    // pipe that nobody reads holds the write up.
    if (closed_.outputClosed) return "standard output is closed";
    if (!writeAll(1, bytes)) return systemErrorText(errno ? errno : EIO);
    return std::nullopt;
  }
  if (stopping_) std::unique_lock wait(writing_);
  std::string error;
  const std::shared_ptr<NewTarget> target = create(path, error);
  if (!target) return error;
  if (const int e = target->writeAt(0, bytes.data(), bytes.size())) return systemErrorText(e);
  return target->commit();
}

}  // namespace quorlen
