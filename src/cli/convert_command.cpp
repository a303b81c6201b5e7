#include "cli/convert_command.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "base/file_names.h"
#include "calc/calc_file_error.h"
#include "calc/ti83_program.h"
#include "calc/ti89_program.h"
#include "convert/engine.h"
#include "port/warnings.h"

namespace quorlen {

namespace {

constexpr int kConverted = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 64;

constexpr const char* kHelp =
    "usage: quorlen convert SOURCE TARGET\n"
    "\n"
    "Converts the TI-83 Plus program SOURCE into the TI-89 program TARGET, without any screen\n"
    "or key.\n"
    "\n"
    "SOURCE  program text (any line ends; UTF-8, or the single bytes 252, 193 and 248 for the\n"
    "        store arrow, theta and the not-equal sign), or a TI-83 Plus program file (.8xp),\n"
    "        known by its contents whatever its name\n"
    "TARGET  NAME.txt   the TI-89 program text file that the interactive run writes, with the\n"
    "                   name of SOURCE (without its extension) as the program converted and\n"
    "                   NAME as the program written\n"
    "        NAME.89p   a TI-89 program file for the link software: the program as text,\n"
    "                   variable NAME in small letters (1 to 8 letters, digits or _, a letter\n"
    "                   first) in folder main\n"
    "\n"
    "Every statement that the TI-89 will reject or run differently gets a warning on standard\n"
    "error, SOURCE:LINE: warning: TEXT, saying what to write instead. Errors are shown as\n"
    "SOURCE:LINE: error: TEXT, and then nothing is written. TARGET is replaced only at the end\n"
    "of a conversion that succeeded; no work file is left behind.\n"
    "\n"
    "Exit status: 0 converted (with or without warnings), 1 error, 64 usage error.\n"
    "\n"
    "Example: quorlen convert GAME.8xp GAME.89p, then send GAME.89p to the calculator with\n"
    "the link software.\n";

int usageError(const std::string& text) {
  std::fprintf(stderr, "quorlen convert: %s\nusage: quorlen convert SOURCE TARGET\n", text.c_str());
  return kUsage;
}

int fileError(const std::string& file, const std::string& text) {
  std::fprintf(stderr, "%s: error: %s\n", file.c_str(), text.c_str());
  return kFailed;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The last component of a path.
std::string_view fileName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A file name without its extension (from its last dot, when the dot is not the first byte).
std::string_view stem(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string_view extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string systemError(int error) {
  return std::strerror(error);
}

// Reads a whole file; the errno of a failure, or 0.
int readFile(const std::string& path, std::string& bytes, struct stat& info) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  if (::fstat(fd, &info) != 0) {
    const int e = errno;
    ::close(fd);
    return e;
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return EISDIR;
  }
  // Read straight into the string, which grows only when the file has grown meanwhile.
  std::size_t size = 0;
  bytes.resize(S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) + 1 : 65536);
  for (;;) {
    if (size == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      return e;
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  bytes.resize(size);
  ::close(fd);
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

// Writes the bytes to a new file beside the target and renames it over the target, so that the
// target is either as it was or complete. A link at the target's name is replaced, not followed.
// Returns the errno of a failure, or 0.
int writeAndRename(const std::string& target, std::string_view bytes) {
  std::string temporary =
      folderOf(target) + "/." + std::string(fileName(target)) + ".quorlen-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  // The mode a new file gets, or the one the target has.
  mode_t mode = 0;
  struct stat existing {};
  if (::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  int e = 0;
  if (!writeAll(fd, bytes) || ::fchmod(fd, mode) != 0) e = errno ? errno : EIO;
  if (::close(fd) != 0 && e == 0) e = errno;
  if (e == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) e = errno;
  if (e != 0) ::unlink(temporary.c_str());
  return e;
}

int replaceFile(const std::string& target, std::string_view bytes) {
  // A stop signal waits until the temporary file is renamed or removed, so that it never stays
  // behind; the program then ends as the signal says.
  sigset_t stops, before;
  sigemptyset(&stops);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&stops, s);
  ::sigprocmask(SIG_BLOCK, &stops, &before);
  const int e = writeAndRename(target, bytes);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  return e;
}

void printDiagnostics(const ConvertOutcome& conversion, const std::string& source,
                      const std::string& target) {
  // Gathered and written in large pieces: a program can have a warning on every line.
  std::string text;
  auto flush = [&text] {
    std::fwrite(text.data(), 1, text.size(), stderr);
    text.clear();
  };
  for (const Diagnostic& d : conversion.diagnostics) {
    const bool aboutTarget = d.isError && conversion.targetError && d.line == 0;
    text += aboutTarget ? target : source;
    if (d.line != 0) {
      text += ':';
      text += std::to_string(d.line);
    }
    text += d.isError ? ": error: " : ": warning: ";
    text += d.text;
    text += '\n';
    if (text.size() >= 65536) flush();
  }
  flush();
}

int convert(const std::string& source, const std::string& target) {
  const std::string targetName(fileName(target));
  const std::string kind = lowered(extension(targetName));
  if (kind != ".txt" && kind != ".89p") return usageError("TARGET must end in .txt or .89p");
  if (!workFileName(targetName).empty()) {
    return usageError(targetName + " is a work file of the interactive run: name another TARGET");
  }
  const std::string variable = lowered(stem(targetName));
  if (kind == ".89p" && !isValidTi89Name(variable)) {
    return usageError("\"" + variable +
                      "\" is no TI-89 program name: 1 to 8 letters, digits or _, a letter first");
  }

  std::string bytes;
  struct stat sourceInfo {};
  if (int e = readFile(source, bytes, sourceInfo)) return fileError(source, systemError(e));
  struct stat targetInfo {};
  if (::stat(target.c_str(), &targetInfo) == 0 && targetInfo.st_dev == sourceInfo.st_dev &&
      targetInfo.st_ino == sourceInfo.st_ino) {
    return usageError("SOURCE and TARGET are the same file");
  }

  std::string text;
  std::vector<Diagnostic> tokenWarnings;
  const bool programFile = isTi83ProgramFile(bytes);
  if (programFile) {
    try {
      text = ti83ProgramText(bytes);
      // One warning for each token of a later model on a line.
      for (const Ti83LaterToken& later : ti83LaterModelTokens(bytes)) {
        std::string warning = laterTokenWarning(later.token->text, later.token->model);
        bool again = false;
        for (auto d = tokenWarnings.rbegin(); d != tokenWarnings.rend() && d->line == later.line;
             ++d) {
          again = again || d->text == warning;
        }
        if (!again) tokenWarnings.push_back(Diagnostic{later.line, false, std::move(warning)});
      }
    } catch (const CalcFileError& e) {
      if (e.line > 0) {
        std::fprintf(stderr, "%s:%ld: error: %s\n", source.c_str(), e.line, e.what());
        return kFailed;
      }
      return fileError(source, e.what());
    }
  } else {
    text = std::move(bytes);
  }

  const ConvertOutcome conversion = convertInMemory(
      std::move(text), std::string(stem(fileName(source))), std::string(stem(targetName)),
      kind == ".89p" ? TargetKind::kTi89Program : TargetKind::kText, variable,
      programFile ? &tokenWarnings : nullptr);
  printDiagnostics(conversion, source, target);
  if (!conversion.converted) return kFailed;
  if (int e = replaceFile(target, conversion.target)) {
    return fileError(target, "cannot write: " + systemError(e));
  }
  return kConverted;
}

}  // namespace

int runConvertCommand(const std::vector<std::string>& args) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kHelp, stdout);
    return std::fflush(stdout) == 0 ? kConverted : kFailed;
  }
  for (const std::string& arg : args) {
    if (arg.size() > 1 && arg[0] == '-') return usageError("unknown option " + arg);
  }
  if (args.size() != 2) return usageError("SOURCE and TARGET are needed, and nothing else");
  try {
    return convert(args[0], args[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorlen convert: %s\n", e.what());
    return kFailed;
  }
}

}  // namespace quorlen
