#include "cli/interactive_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/channels.h"
#include "base/console.h"
#include "base/drive.h"
#include "base/file_names.h"
#include "base/glyphs.h"
#include "base/keys.h"
#include "base/random.h"
#include "base/stop.h"
#include "base/utf8_text.h"
#include "calc/program_file_drive.h"
#include "calc/ti83_program.h"
#include "convert/exact_warnings.h"
#include "convert/translated_conversion.h"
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

// The run's source as the splitter read it, one line ended by CR LF for each of its lines, or
// nothing when it cannot be read again.
// The most program text the lines to translate are counted in. No TI-83 Plus program comes
// near it (a program file holds at most 64 KiB of tokens); a larger text is counted by nothing,
// so that the end of the run costs neither the time nor the memory of a second conversion.
constexpr std::size_t kMostCountedText = 1 << 20;

// The source's program text, or "" for a text larger than kMostCountedText; nothing when it
// cannot be read.
std::optional<std::string> sourceLines(Channels& channels, const std::string& name,
                                       bool& tooLarge) {
  tooLarge = false;
  try {
    channels.openInput(name, 1);
    std::string text;
    while (!channels.atEnd(1)) {
      text += channels.readSourceLine(1);
      text += "\r\n";
      if (text.size() > kMostCountedText) {
        tooLarge = true;
        text.clear();
        break;
      }
    }
    channels.closeChannels({1});
    return text;
  } catch (...) {
    return std::nullopt;
  }
}

// The host file that a channel name stands for, as it is named on the disk ("" when there is
// none): an existing file matches the name whatever its case.
std::string hostFileOf(Drive& host, const std::string& name) {
  try {
    const ResolvedName resolved = resolveFileName(host, name);
    return resolved.exists ? resolved.path : "";
  } catch (const RunTimeError&) {
    return "";
  }
}

// Whether a host file is program text (not a program file, which the run read through the
// drive of program files).
bool typedSource(Drive& host, const std::string& file) {
  try {
    Channels plain(host);
    plain.openInput(file, 1);
    std::string first = plain.atEnd(1) ? std::string() : plain.readLine(1);
    return !beginsAsCalcFile(first);
  } catch (...) {
    return false;
  }
}

std::string shellWord(const std::string& word) {
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' ||
           c == '/';
  });
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool sameFile(const struct stat& a, const std::string& path) {
  struct stat b {};
  return ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::string programAsStarted(const std::string& startedAs, const char* searchPath) {
  struct stat self {};
  if (::stat("/proc/self/exe", &self) != 0) return shellWord(startedAs);
  // "quorlen" when the shell finds this program by that name: the first quorlen on PATH.
  const std::string path = searchPath != nullptr ? searchPath : "";
  for (std::size_t from = 0; searchPath != nullptr && from <= path.size();) {
    std::size_t colon = path.find(':', from);
    if (colon == std::string::npos) colon = path.size();
    std::string folder = path.substr(from, colon - from);
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/quorlen";
    struct stat found {};
    if (::stat(candidate.c_str(), &found) == 0 && S_ISREG(found.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      if (found.st_dev == self.st_dev && found.st_ino == self.st_ino) return "quorlen";
      break;  // another quorlen comes first
    }
    from = colon + 1;
  }
  // Else the path it was started by, while that still leads to it; else where it is.
  if (startedAs.find('/') != std::string::npos && sameFile(self, startedAs)) {
    return shellWord(startedAs);
  }
  char where[PATH_MAX + 1];
  const ssize_t n = ::readlink("/proc/self/exe", where, PATH_MAX);
  if (n <= 0) return shellWord(startedAs);
  std::string selfPath(where, static_cast<std::size_t>(n));
  // A program file replaced while it ran (a new build) is named as the file now there.
  if (constexpr std::string_view kGone = " (deleted)"; selfPath.ends_with(kGone)) {
    selfPath.resize(selfPath.size() - kGone.size());
  }
  return shellWord(selfPath);
}

namespace {

// After a run that converted a program: how many of its lines the TI-89 rejects or runs
// otherwise as converted, and the command that translates them, naming the files as they are
// on the disk; "" when there are none.
std::string translationHint(const RunState& state, Channels& channels, Drive& host,
                            const std::string& program) {
  if (state.step != PassStep::kSecondPass || state.inputName.empty()) return "";
  const std::string source = state.sourceFile();
  // The file that was read: NAME.txt in any case, else the program file NAME.8xp.
  std::string sourceFile = hostFileOf(host, source);
  if (sourceFile.empty()) sourceFile = hostFileOf(host, "C:\\" + state.inputName + ".8xp");
  const std::string targetFile = hostFileOf(host, state.targetFile());
  if (sourceFile.empty() || targetFile.empty()) return "";
  bool tooLarge = false;
  std::optional<std::string> text = sourceLines(channels, source, tooLarge);
  if (!text) return "";
  const bool typed = typedSource(host, sourceFile);
  const long lines = tooLarge ? 0 : sourceStatementsToTranslate(std::move(*text), typed);
  if (lines == 0 && !tooLarge) return "";
  const std::string command =
      program + " convert " + shellWord(sourceFile) + " " + shellWord(targetFile);
  if (tooLarge)
    return "a program larger than a calculator holds; to translate for TI-89: " + command;
  // Short, so that with short names it fits one row below the last screen.
  return std::to_string(lines) + (lines == 1 ? " line" : " lines") +
         " to translate for TI-89: " + command;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "quorlen: %s\n", validUtf8(message).c_str());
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

int runInteractiveCommand(const ProcessStart& start) {
  const bool onTerminal = ::isatty(0) == 1;
  const bool writeDump = !onTerminal || ::isatty(1) != 1;
  catchStopSignals();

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
  if (status == kExitFinished && !state.endingError) {
    try {
      const std::string hint = translationHint(
          state, channels, host, programAsStarted(start.startedAs, std::getenv("PATH")));
      if (!hint.empty()) std::fprintf(stderr, "quorlen: %s\n", hint.c_str());
    } catch (...) {
      // Only a hint: the run has ended as it did either way.
    }
  }
  return status;
}

}  // namespace quorlen
