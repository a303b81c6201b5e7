#include "cli/interactive_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "base/channels.h"
#include "base/console.h"
#include "base/drive.h"
#include "base/glyphs.h"
#include "base/keys.h"
#include "base/random.h"
#include "base/stop.h"
#include "calc/program_file_drive.h"
#include "interactive/run_order.h"
#include "passes/run_state.h"
#include "terminal/terminal.h"
#include "terminal/terminfo.h"

namespace quorlen {

namespace {

enum class Written { kAll, kStopped, kFailed };

// Writes all of `bytes` unless a stop signal comes first. The stop signals are held back except
// while waiting for room, so that a signal either comes before the wait (and is seen at once) or
// wakes it; each write is at most PIPE_BUF bytes, which a pipe with room takes without blocking.
Written writeUnlessStopped(int fd, std::string_view bytes, int& error) {
  const StopSignalsBlocked block;
  Written result = Written::kAll;
  while (!bytes.empty()) {
    if (stopRequested()) {
      result = Written::kStopped;
      break;
    }
    pollfd room{fd, POLLOUT, 0};
    if (ppoll(&room, 1, nullptr, &block.waitMask()) < 0) {
      if (errno == EINTR) continue;
      error = errno;
      result = Written::kFailed;
      break;
    }
    const ssize_t put = ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), PIPE_BUF));
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
    } else if (put < 0 && errno == EPIPE) {
      // Nobody reads the dump any more: the program ends as SIGPIPE says, without a word, as
      // other tools in a pipeline do.
      requestStop(128 + SIGPIPE);
      result = Written::kStopped;
      break;
    } else if (put < 0 && errno != EINTR && errno != EAGAIN) {
      error = errno;
      result = Written::kFailed;
      break;
    }
  }
  return result;
}

// While the screens are on the terminal, standard output is that terminal too (the terminal
// front end draws on standard output); the redirected standard output waits for the dump.
class RedirectedOutput {
 public:
  // Gives false with errno set when the terminal cannot be opened for writing.
  bool moveAside() {
    const char* name = ::ttyname(0);
    int terminal = ::open(name != nullptr ? name : "/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) return false;
    std::fflush(stdout);
    saved_ = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    const bool moved = saved_ >= 0 && ::dup2(terminal, 1) == 1;
    const int error = errno;
    ::close(terminal);
    errno = error;
    return moved;
  }
  // Standard output as it was; gives its descriptor.
  int putBack() {
    if (saved_ < 0) return 1;
    std::fflush(stdout);
    ::dup2(saved_, 1);
    ::close(saved_);
    saved_ = -1;
    return 1;
  }
  ~RedirectedOutput() { putBack(); }

 private:
  int saved_ = -1;
};

std::string terminalType() {
  const char* type = std::getenv("TERM");
  return type != nullptr ? type : "";
}

int fail(const std::string& message) {
  std::fprintf(stderr, "quorlen: %s\n", message.c_str());
  return kExitFailed;
}

}  // namespace

std::string causeLine(const RunTimeError& error) {
  std::string line = "error " + std::to_string(error.number()) + " (";
  line += errorMessage(error.number());
  line += ")";
  if (!error.detail().empty()) {
    line += ' ';
    for (char c : error.detail()) {
      const auto b = static_cast<unsigned char>(c);
      if (b >= 32 && b < 127) {
        line += c;
      } else {
        line += glyphUtf8(b);
      }
    }
  }
  return line;
}

int runInteractiveCommand() {
  const bool onTerminal = ::isatty(0) == 1;
  const bool writeDump = !onTerminal || ::isatty(1) != 1;
  catchStopSignals();

  // A closed standard output would be where the terminal opens, and the terminal would then
  // be closed as the dump's place: the dump goes nowhere instead.
  if (onTerminal && ::fcntl(1, F_GETFD) < 0 && errno == EBADF) {
    const int nowhere = ::open("/dev/null", O_WRONLY);
    if (nowhere < 0 || (nowhere != 1 && ::dup2(nowhere, 1) != 1)) {
      return fail(std::string("cannot open /dev/null: ") + std::strerror(errno));
    }
    if (nowhere != 1) ::close(nowhere);
  }

  RedirectedOutput output;
  std::unique_ptr<Terminal> terminal;
  std::unique_ptr<StreamKeys> stream;
  if (onTerminal) {
    if (!terminalCanPlaceCursor(0)) {
      return fail("cannot use the terminal (TERM=" + terminalType() +
                  "): it cannot place the cursor");
    }
    if (writeDump && !output.moveAside()) {
      return fail(std::string("cannot write to the terminal: ") + std::strerror(errno));
    }
    try {
      terminal = std::make_unique<Terminal>();
    } catch (const std::exception& e) {
      output.putBack();
      return fail(e.what());
    }
  } else {
    stream = std::make_unique<StreamKeys>(0);
  }
  KeySource& keys = terminal ? static_cast<KeySource&>(*terminal) : *stream;

  HostDrive host(".");
  ProgramFileDrive drive(host);
  RunOnDrive run(drive, keys, terminal.get());
  RunState& state = run.state;
  Channels& channels = run.channels;
  Console& console = run.console;

  int status = kExitFailed;
  std::string stray;  // the message of a failure that should never happen
  try {
    status = runInteractive(state);
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (const std::exception& e) {
    stray = e.what();
    if (stray.empty()) stray = "unexpected failure";
  } catch (...) {
    stray = "unexpected failure";
  }
  if (!stray.empty()) status = kExitFailed;
  // Whatever went wrong above, buffered output still reaches the disk.
  try {
    channels.closeAll();
  } catch (...) {
  }

  if (terminal) {
    terminal->flush(console.screen());
    terminal->restore();
  }
  // A signal that came after the last check still ends the program as that signal's end; the
  // screen is written all the same. Only a signal during the dump cuts it short.
  int stopped = takeStopStatus();
  if (writeDump) {
    const int fd = output.putBack();
    int error = 0;
    const Written written = writeUnlessStopped(fd, dumpScreen(console.screen()), error);
    if (written == Written::kFailed) {
      std::fprintf(stderr, "quorlen: writing the screen: %s\n", std::strerror(error));
      if (status == kExitFinished) status = kExitFailed;
    }
  }
  if (stopped == 0) stopped = takeStopStatus();
  if (stopped != 0 && status < 128) status = stopped;

  // After the restore, so that the lines land on a working terminal below the last screen.
  if (state.endingError)
    std::fprintf(stderr, "quorlen: %s\n", causeLine(*state.endingError).c_str());
  if (!stray.empty()) std::fprintf(stderr, "quorlen: %s\n", stray.c_str());
  return status;
}

}  // namespace quorlen
