// Running the built program from the tests (in a testing::TempFolder of its own): a headless run
// with a key stream on stdin.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace quorlen::e2e {

struct HeadlessRun {
  int status = -1;         // exit status, 128 + n for signal n
  bool timedOut = false;   // killed after the time limit
  bool killed = false;     // ended by a signal that it did not catch
  std::string out;         // everything written to stdout
  std::string err;         // everything written to stderr
  long maxResidentKb = 0;  // the most memory it held at once (of a process run to its end)
};

// Runs argv[0] (looked up on PATH) in `folder` with `input` written to its stdin through a pipe,
// which is then closed. The process is killed once `limit` has passed.
HeadlessRun runProcess(const std::filesystem::path& folder, const std::vector<std::string>& argv,
                       const std::string& input, std::chrono::milliseconds limit);

// The conditions a process starts in, for runs against real limits of the host.
struct ChildSetup {
  // The largest file it may write (RLIMIT_FSIZE), with SIGXFSZ ignored so that a write past it
  // fails with EFBIG.
  std::optional<unsigned long> fileSizeLimit;
  std::optional<unsigned> umask;
  // A file opened for writing as its stdout (such as /dev/full) instead of the pipe.
  std::string stdoutFile;
  // Added to its environment, NAME=VALUE.
  std::vector<std::string> environment;
  // The most descriptors it may have open at once (RLIMIT_NOFILE).
  std::optional<unsigned long> openFileLimit;
};
HeadlessRun runProcess(const std::filesystem::path& folder, const std::vector<std::string>& argv,
                       const std::string& input, std::chrono::milliseconds limit,
                       const ChildSetup& setup);

// The program running headless with its key stream held open, so that a test can type keys,
// signal it at a chosen moment and then collect what it wrote.
class HeadlessProcess {
 public:
  // With `blockedOutput` its stdout is a pipe that is already full and that nobody reads until
  // finish(): the screen dump then blocks.
  HeadlessProcess(const std::filesystem::path& folder, bool blockedOutput = false);
  ~HeadlessProcess();  // kills the program if it still runs
  HeadlessProcess(const HeadlessProcess&) = delete;
  HeadlessProcess& operator=(const HeadlessProcess&) = delete;

  int pid() const { return pid_; }
  void type(const std::string& keys);
  // The program sleeps in the kernel (its state in /proc is S).
  bool sleeping() const;
  // Reads stdout and stderr to their end and waits for the program; kills it once `limit` has
  // passed. With a blocked output, the bytes that filled the pipe are dropped from `out`.
  HeadlessRun finish(std::chrono::milliseconds limit = std::chrono::seconds(20));

 private:
  int pid_ = -1;
  int keys_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::size_t filler_ = 0;
  bool ended_ = false;
};

// Runs the program in `folder` with `keys` as its key stream.
HeadlessRun runHeadless(const std::filesystem::path& folder, const std::string& keys,
                        std::chrono::milliseconds limit = std::chrono::seconds(30));

// Runs the program as runHeadless does, with its folder first on PATH as after an install, so
// that a command it gives names it "quorlen".
HeadlessRun runInstalled(const std::filesystem::path& folder, const std::string& keys);
// PATH with the program's folder first.
std::string pathWithTheProgram();

// The bytes of a file of the repository.
std::string sourceFile(const std::string& relativePath);

// Splits a screen dump into its lines (without the "\n"s).
std::vector<std::string> dumpLines(const std::string& dump);

}  // namespace quorlen::e2e
