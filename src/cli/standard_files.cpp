#include "cli/standard_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quorlen {

namespace {

bool closed(int fd) {
  return ::fcntl(fd, F_GETFD) < 0 && errno == EBADF;
}

// Opens /dev/null as `fd`, which is closed.
void openNowhere(int fd) {
  const int opened = ::open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_NOCTTY);
  if (opened < 0) throw std::system_error(errno, std::generic_category(), "/dev/null");
  // The lowest free descriptor: `fd` itself unless one below it was taken meanwhile.
  if (opened != fd) {
    const int moved = ::dup2(opened, fd);
    const int error = errno;
    ::close(opened);
    if (moved != fd) throw std::system_error(error, std::generic_category(), "/dev/null");
  }
}

}  // namespace

StandardFiles holdStandardFilesOpen() {
  StandardFiles files;
  bool* const wasClosed[] = {&files.inputClosed, &files.outputClosed, &files.errorClosed};
  for (int fd = 0; fd < 3; ++fd) {
    *wasClosed[fd] = closed(fd);
    if (*wasClosed[fd]) openNowhere(fd);
  }
  return files;
}

}  // namespace quorlen
