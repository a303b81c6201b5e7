// Preloaded into the built program by the tests to make a call of the host fail on purpose, or
// a file change under it, as told by its environment:
//   QUORLEN_FAIL_RENAME=n         every rename fails with errno n;
//   QUORLEN_FAIL_FOLDER_FSYNC=n   every fsync of a folder fails with errno n (after the call);
//   QUORLEN_CHANGE_ON_READ=NAME:cut or NAME:touch
//                                 after the first read of more than 4 bytes (a look at a file's
//                                 signature aside) of a file named NAME, the file is cut to half
//                                 its length, or gets another modification time;
//   QUORLEN_THREADS=n             only the first n threads start: every later one fails with
//                                 EAGAIN, as when the process may not have more.
// Without them each call goes through to the C library.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The errno the renames fail with, or 0.
int renameFault() {
  const char* value = std::getenv("QUORLEN_FAIL_RENAME");
  return value != nullptr ? std::atoi(value) : 0;
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int errnoFrom(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr ? std::atoi(value) : 0;
}

std::atomic<bool> changed{false};

// Changes the file behind `fd` once, when it is the one QUORLEN_CHANGE_ON_READ names.
void changeAfterRead(int fd) {
  const char* value = std::getenv("QUORLEN_CHANGE_ON_READ");
  if (value == nullptr || changed) return;
  const std::string told = value;
  const std::size_t colon = told.rfind(':');
  if (colon == std::string::npos) return;
  const std::string name = "/" + told.substr(0, colon);
  char path[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
  if (n <= 0) return;
  const std::string file(path, static_cast<std::size_t>(n));
  if (file.size() < name.size() || file.compare(file.size() - name.size(), name.size(), name) != 0)
    return;
  if (changed.exchange(true)) return;
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return;
  if (told.substr(colon + 1) == "cut") {
    [[maybe_unused]] const int cut = ::truncate(file.c_str(), info.st_size / 2);
  } else {
    const timespec times[2] = {{0, UTIME_OMIT}, {info.st_mtim.tv_sec - 100, 0}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
  }
}

}  // namespace

extern "C" {

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) {
  static std::atomic<int> started{0};
  if (const char* value = std::getenv("QUORLEN_THREADS");
      value != nullptr && started.fetch_add(1) >= std::atoi(value)) {
    return EAGAIN;
  }
  static const auto real =
      next<int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>("pthread_create");
  return real(thread, attributes, start, argument);
}

int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  const int result = real(fd);
  struct stat info {};
  if (const int e = errnoFrom("QUORLEN_FAIL_FOLDER_FSYNC");
      e != 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = e;
    return -1;
  }
  return result;
}

ssize_t read(int fd, void* data, size_t size) {
  static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
  const ssize_t n = real(fd, data, size);
  if (n > 4) changeAfterRead(fd);
  return n;
}

ssize_t pread(int fd, void* data, size_t size, off_t offset) {
  static const auto real = next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  const ssize_t n = real(fd, data, size, offset);
  if (n > 4) changeAfterRead(fd);
  return n;
}

ssize_t pread64(int fd, void* data, size_t size, off_t offset) {
  static const auto real = next<ssize_t (*)(int, void*, size_t, off_t)>("pread64");
  const ssize_t n = real(fd, data, size, offset);
  if (n > 4) changeAfterRead(fd);
  return n;
}

int rename(const char* from, const char* to) {
  if (int e = renameFault()) {
    errno = e;
    return -1;
  }
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  if (int e = renameFault()) {
    errno = e;
    return -1;
  }
  static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
  return real(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
  if (int e = renameFault()) {
    errno = e;
    return -1;
  }
  static const auto real = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return real(fromFolder, from, toFolder, to, flags);
}

}  // extern "C"
