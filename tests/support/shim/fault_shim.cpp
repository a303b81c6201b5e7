// Preloaded into the built program by the tests to make a call of the host fail on purpose:
// with QUORLEN_FAIL_RENAME=n in the environment, every rename fails with errno n. Without it
// each call goes through to the C library.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstdlib>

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

}  // namespace

extern "C" {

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
