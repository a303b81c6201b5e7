// Every signal that ends a process by default, other than the four stop signals of
// signals_test.cpp and the signals of the program's own faults, ends a run as those do: the
// terminal restored, the screen dump written, status 128 + n, and no temporary file of convert
// left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/expected_files.h"
#include "support/child_process.h"
#include "support/open_files.h"
#include "support/pty_process.h"

namespace quorlen::e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const std::string kInputScreen =
    "WHAT IS THE PROGRAM NAME TO BE CONVERTED?:(C:\\*.TXT) Enter= Continue";

struct Signal {
  std::string name;
  int number;
};

void PrintTo(const Signal& s, std::ostream* out) {
  *out << "SIG" << s.name << " (" << s.number << ")";
}

std::vector<Signal> otherEndingSignals() {
  std::vector<Signal> signals = {
      {"USR1", SIGUSR1},     {"USR2", SIGUSR2}, {"ALRM", SIGALRM},     {"PIPE", SIGPIPE},
      {"VTALRM", SIGVTALRM}, {"PROF", SIGPROF}, {"XCPU", SIGXCPU},     {"XFSZ", SIGXFSZ},
      {"IO", SIGIO},         {"PWR", SIGPWR},   {"STKFLT", SIGSTKFLT},
  };
  signals.push_back({"RTMIN", SIGRTMIN});
  signals.push_back({"RTMIN_3", SIGRTMIN + 3});
  signals.push_back({"RTMAX", SIGRTMAX});
  return signals;
}

std::string nameOf(const ::testing::TestParamInfo<Signal>& info) {
  return info.param.name;
}

// Waits until `done` holds and the program sleeps, waiting for a key.
template <typename Condition>
bool settles(const HeadlessProcess& program, Condition done) {
  for (int i = 0; i < 2000; ++i) {
    if (done() && program.sleeping()) return true;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return false;
}

class EverySignal : public ::testing::TestWithParam<Signal> {
 protected:
  void SetUp() override { folder.write("DEMO.txt", sourceFile("examples/DEMO.txt")); }
  testing::TempFolder folder;
};

TEST_P(EverySignal, EndsAHeadlessRunWithTheScreenWritten) {
  const Signal& s = GetParam();
  HeadlessProcess program(folder.path());
  program.type("out\r");
  ASSERT_TRUE(settles(program, [&] { return folder.exists("out.txt"); }));
  kill(program.pid(), s.number);
  const HeadlessRun run = program.finish();
  EXPECT_FALSE(run.timedOut);
  EXPECT_FALSE(run.killed) << "the signal was not caught";
  EXPECT_EQ(run.status, 128 + s.number);
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> rows = dumpLines(run.out);
  ASSERT_EQ(rows.size(), 25u) << run.out;
  EXPECT_EQ(rows[0], kInputScreen);
}

TEST_P(EverySignal, EndsARunOnTheTerminalAndRestoresIt) {
  const int probe = posix_openpt(O_RDWR | O_NOCTTY);
  if (probe < 0) GTEST_SKIP() << "no pseudo-terminal to be had here";
  close(probe);
  const Signal& s = GetParam();
  std::unique_ptr<PtyProcess> program = PtyProcess::start(folder.path());
  ASSERT_TRUE(program);
  ASSERT_TRUE(program->waitForScreen("*Output File:*.txt", seconds(20)))
      << program->screen().text();
  program->type("out\r");
  ASSERT_TRUE(program->waitForScreen("*Input File: *.txt", seconds(20)))
      << program->screen().text();
  program->type("ab");
  ASSERT_TRUE(program->waitForScreen("*Input File: AB.txt", seconds(20)));
  kill(program->pid(), s.number);
  std::optional<PtyProcess::End> end = program->wait(seconds(10));
  ASSERT_TRUE(end.has_value());
  EXPECT_TRUE(end->exited) << "killed by the signal instead of ending by itself";
  EXPECT_EQ(end->status, 128 + s.number);
  std::optional<termios> settings = program->settings();
  ASSERT_TRUE(settings.has_value());
  EXPECT_TRUE(settings->c_lflag & ICANON);
  EXPECT_TRUE(settings->c_lflag & ECHO);
  EXPECT_TRUE(program->cursorShown());
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"DEMO.txt", "out.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, EverySignal, ::testing::ValuesIn(otherEndingSignals()), nameOf);

// convert ends by every one of them while it writes its files, leaving no file behind.
class EverySignalInConvert : public ::testing::TestWithParam<Signal> {};

TEST_P(EverySignalInConvert, WhileTheTargetIsWrittenLeavesNoTemporaryFile) {
  const Signal& s = GetParam();
  testing::TempFolder folder;
  std::string big;  // a target of some 20 MB, so that its writing takes a while
  for (int i = 0; i < 150000; ++i) big += "For(I,1,2):Output(1,1,I):End:Disp \"A\"\r\n";
  folder.write("BIG.txt", big);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const rlimit noCore{0, 0};  // the signals that dump a core do so here, without a file
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
    ::execl(QUORLEN_BINARY, QUORLEN_BINARY, "convert", "--exact", "BIG.txt", "OUT.txt",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The conversion writes its files, unnamed, in the target's folder as it goes.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool seen = false;
  int status = 0;
  while (!seen && std::chrono::steady_clock::now() < limit) {
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
    seen = quorlen::testing::holdsUnnamedFileIn(pid, folder.path());
  }
  if (seen) {
    ::kill(pid, s.number);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == s.number) << status;
  }
  ASSERT_TRUE(seen) << "the conversion's files were never seen while the program ran";
  // Ended before the target was replaced, or (when the signal came as it was put in place) after:
  // never a temporary file, never a part of the target.
  const std::vector<std::string> names = folder.names();
  if (names.size() == 2) {
    EXPECT_EQ(names, (std::vector<std::string>{"BIG.txt", "OUT.txt"}));
    EXPECT_TRUE(folder.read("OUT.txt").value_or("").ends_with("\\STOP92\\\r\n"));
  } else {
    EXPECT_EQ(names, (std::vector<std::string>{"BIG.txt"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, EverySignalInConvert,
                         ::testing::Values(Signal{"USR1", SIGUSR1}, Signal{"PIPE", SIGPIPE},
                                           Signal{"XFSZ", SIGXFSZ}, Signal{"RTMIN", SIGRTMIN}),
                         nameOf);

// A headless run whose dump goes into a pipe that nobody reads any more ends as other tools in
// a pipeline do: status 141 (SIGPIPE), without a message.
TEST(EverySignalHeadless, DumpIntoAPipeWithoutReaderEndsWith141) {
  testing::TempFolder folder;
  folder.write("DEMO.txt", sourceFile("examples/DEMO.txt"));
  folder.write("keys", "DEMO89\rDEMO\rk");
  int out[2], err[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  // The reader is gone before the program starts: closed after the fork, it could still be
  // open when a program that got the processor first writes its dump.
  ::close(out[0]);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
    const int keys = ::open("keys", O_RDONLY);
    if (keys < 0 || ::dup2(keys, 0) != 0) ::_exit(126);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::execl(QUORLEN_BINARY, QUORLEN_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  std::string messages;
  char buffer[4096];
  for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) {
    messages.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(err[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  const int ended = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  EXPECT_EQ(ended, 128 + SIGPIPE);
  EXPECT_EQ(messages, "");
  EXPECT_EQ(folder.read("DEMO89.txt"), crlf(kDemo89)) << "the conversion itself finished";
}

}  // namespace
}  // namespace quorlen::e2e
