// The built program as a script or a user starts it: its arguments, the mode its standard files
// choose, the line that names the error a run ended on, and how signals and a full or blocked
// standard output end a headless run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/expected_files.h"
#include "support/child_process.h"
#include "support/pty_process.h"
#include "support/ti83_encoder.h"

namespace quorlen::e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const std::string kUsageStart = "Usage: quorlen\n";
// What a usage error prints after the line that says what was wrong.
const std::string kShortUsage =
    "usage: quorlen [--help | --version | convert ... | check ...]\n"
    "Try 'quorlen --help' for more information.\n";
const std::string kLastKey = "(Press any key to continue)";
const std::string kFatal = "A Fatal Error has occured and will now end this program";

// Waits until `done` holds and the process sleeps in the kernel, that is, waits for the next
// thing to happen.
template <typename Condition>
bool settles(const HeadlessProcess& program, Condition done) {
  for (int i = 0; i < 2000; ++i) {
    if (done() && program.sleeping()) return true;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return false;
}

TEST(Arguments, HelpVersionAndAnythingElse) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // the start of stdout
    std::string err;  // the start of stderr
  };
  const std::vector<Case> cases = {
      {{"--help"}, 0, kUsageStart, ""},
      {{"--version"}, 0, "quorlen 1.0\n", ""},
      {{"DEMO"}, 64, "", "quorlen: unexpected argument: DEMO\n" + kShortUsage},
      {{"-h"}, 0, kUsageStart, ""},
      {{"-h", "DEMO"}, 64, "", "quorlen: unexpected argument: DEMO\n" + kShortUsage},
      {{"--help", "now"}, 64, "", "quorlen: unexpected argument: now\n" + kShortUsage},
      {{"--version", "convert"}, 64, "", "quorlen: unexpected argument: convert\n" + kShortUsage},
      {{""}, 64, "", "quorlen: unexpected argument: \n" + kShortUsage},
      {{"-h", "convert"}, 0, "usage: quorlen convert [", ""},
      {{"--help", "check"}, 0, "usage: quorlen check [", ""},
  };
  testing::TempFolder folder;
  for (const Case& c : cases) {
    std::vector<std::string> argv = {QUORLEN_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(argv.back());
    // Keys that would convert something if the program ran: it must not.
    folder.write("DEMO.txt", sourceFile("examples/DEMO.txt"));
    const HeadlessRun run = runProcess(folder.path(), argv, "out\rDEMO\rk", seconds(20));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out);
    // A usage error is short: its whole text is known.
    if (c.status == 64) {
      EXPECT_EQ(run.err, c.err);
    } else {
      EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    }
    EXPECT_EQ(c.out.empty(), run.out.empty()) << run.out;
    EXPECT_EQ(c.err.empty(), run.err.empty()) << run.err;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"DEMO.txt"}) << "the converter ran";
  }
}

class HeadlessEnd : public ::testing::Test {
 protected:
  void SetUp() override { folder.write("DEMO.txt", sourceFile("examples/DEMO.txt")); }
  testing::TempFolder folder;
};

// A run that ends on the fatal-error path names its cause on stderr after the screen dump; runs
// that end otherwise write nothing there.
TEST_F(HeadlessEnd, TheCauseOfAFatalErrorOnStandardError) {
  struct Case {
    const char* what;
    std::string source;
    std::string keys;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"a statement the rewriter refuses", "ClrHome\r\nDisp 1\r\nOutput(1,\"X\")\r\n",
       "out\rbad\rk", 1,
       "quorlen: error 5 (Illegal function call) in the converted line 3: Output(1,\"X\")\n"},
      // Bytes that are not printable ASCII show as their screen glyphs: an escape cannot reach
      // the terminal, and the store arrow reads as the screen shows it.
      {"control and high bytes in the statement", "Output(1\xFC\x1B[2J)\r\n", "out\rbad\rk", 1,
       "quorlen: error 5 (Illegal function call) in the converted line 1: "
       "Output(1\u207F\u2190[2J)\n"},
      {"the key wait of the fatal path runs out of keys", "Output(3\r\n", "out\rbad\r", 2,
       "quorlen: error 5 (Illegal function call) in the converted line 1: Output(3\n"},
      {"a malformed menu names its statement", "ClrHome:Menu(\"T\",\"A\")\r\n", "out\rbad\rk", 1,
       "quorlen: error 5 (Illegal function call) in statement 2 of the program: "
       "Menu(\"T\",\"A\")\n"},
      {"unbalanced blocks", "End\r\n", "out\rbad\rk", 1, ""},
      {"a missing source, then exit", "", "out\rnope\r\rexit\r", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder here;
    here.write("bad.txt", c.source);
    const HeadlessRun run = runHeadless(here.path(), c.keys);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(dumpLines(run.out).size(), 25u);
    if (c.status == 1 && !c.err.empty()) {
      EXPECT_NE(run.out.find(kFatal), std::string::npos);
    }
  }
}

// After a run whose target holds lines the TI-89 rejects, one line on standard error counts
// them and gives the command that translates them; none when every line is fine.
TEST_F(HeadlessEnd, LinesToTranslateAreCountedOnStandardError) {
  folder.write("GAME.txt", "ClrHome\r\ngetKey->K\r\nDisp K\r\nDisp \"BYE\"\r\n");
  HeadlessRun run = runInstalled(folder.path(), "OUT\rGAME\rx");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quorlen: 2 lines to translate for TI-89: quorlen convert GAME.txt OUT.txt\n");
  // A program file is named as one.
  folder.write("G2.8xp", quorlen::testing::ti83ProgramFileOf("getKey\xE2\x86\x92K"));
  run = runInstalled(folder.path(), "OUT2\rG2\rx");
  EXPECT_EQ(run.err, "quorlen: 1 line to translate for TI-89: quorlen convert G2.8xp OUT2.txt\n");
  folder.write("FINE.txt", "ClrHome\r\nDisp \"BYE\"\r\n");
  run = runInstalled(folder.path(), "OUT3\rFINE\rx");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // A text larger than any calculator program is not converted a second time to be counted.
  std::string large;
  while (large.size() <= (1u << 20)) large += "Disp \"BYE\"\r\n";
  folder.write("HUGE.txt", large);
  run = runInstalled(folder.path(), "OUT4\rHUGE\rx");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "quorlen: a program larger than a calculator holds; to translate for TI-89: quorlen "
            "convert HUGE.txt OUT4.txt\n");
}

TEST_F(HeadlessEnd, ScreenThatCannotBeWrittenEndsWithStatus1) {
  const HeadlessRun run =
      runProcess(folder.path(), {"/bin/sh", "-c", "exec \"$0\" > /dev/full", QUORLEN_BINARY},
                 "DEMO89\rDEMO\rk", seconds(30));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quorlen: writing the screen: No space left on device\n");
  EXPECT_EQ(folder.read("DEMO89.txt"), crlf(kDemo89)) << "the conversion itself finished";
}

struct StopSignal {
  const char* name;
  int signal;
};
const StopSignal kStopSignals[] = {
    {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}};

// The program caught the signal and ended with 128 + n, saying nothing on stderr.
void expectEndedBy(const HeadlessRun& run, const StopSignal& stop) {
  EXPECT_FALSE(run.timedOut);
  EXPECT_FALSE(run.killed) << "the signal was not caught";
  EXPECT_EQ(run.status, 128 + stop.signal);
  EXPECT_EQ(run.err, "");
}

// A signal while the run waits for a key: it ends with 128 + n, and the screen as it stood is
// written as at any other end.
TEST_F(HeadlessEnd, StopSignalsEndWith128PlusTheSignalAndTheScreenWritten) {
  for (const StopSignal& stop : kStopSignals) {
    SCOPED_TRACE(stop.name);
    std::filesystem::remove(folder.path() / "out.txt");
    HeadlessProcess program(folder.path());
    program.type("out\r");
    ASSERT_TRUE(settles(program, [&] { return folder.exists("out.txt"); }));
    kill(program.pid(), stop.signal);
    const HeadlessRun run = program.finish();
    expectEndedBy(run, stop);
    const std::vector<std::string> rows = dumpLines(run.out);
    ASSERT_EQ(rows.size(), 25u) << run.out;
    EXPECT_EQ(rows[0], "WHAT IS THE PROGRAM NAME TO BE CONVERTED?:(C:\\*.TXT) Enter= Continue");
  }
}

// The conversion has finished and the dump is stuck on a pipe nobody reads: a stop signal ends
// the program with the signal's status, not as a failed write.
TEST_F(HeadlessEnd, StopSignalWhileTheScreenDumpIsBlocked) {
  for (const StopSignal& stop : kStopSignals) {
    SCOPED_TRACE(stop.name);
    std::filesystem::remove(folder.path() / "DEMO89.txt");
    HeadlessProcess program(folder.path(), true);
    program.type("DEMO89\rDEMO\rk");
    // The work files go after the last key; what follows is the dump.
    ASSERT_TRUE(settles(program, [&] {
      return folder.exists("DEMO89.txt") && !folder.exists("outsput.txt") &&
             !folder.exists("outsput2.txt");
    }));
    kill(program.pid(), stop.signal);
    const HeadlessRun run = program.finish();
    expectEndedBy(run, stop);
    EXPECT_EQ(folder.read("DEMO89.txt"), crlf(kDemo89));
  }
}

class Modes : public ::testing::Test {
 protected:
  void SetUp() override {
    const int probe = posix_openpt(O_RDWR | O_NOCTTY);
    if (probe < 0) GTEST_SKIP() << "no pseudo-terminal to be had here";
    close(probe);
    folder.write("DEMO.txt", sourceFile("examples/DEMO.txt"));
  }

  std::unique_ptr<PtyProcess> start(const std::string& shell, const std::string& term = "") {
    PtyProcess::Options options;
    options.shell = shell;
    if (!term.empty()) options.term = term;
    return PtyProcess::start(folder.path(), options);
  }

  testing::TempFolder folder;
};

// Keys from a pipe and a terminal on stdout: headless, the dump on the terminal, and the
// terminal not taken over (no alternate screen, no cursor moves).
TEST_F(Modes, KeysFromAPipeAndATerminalForTheScreen) {
  auto program = start("printf 'out\\rexit\\r' | exec \"$0\"");
  ASSERT_TRUE(program);
  const auto end = program->wait(seconds(20));
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, 0);
  std::string expected = "Good Bye\r\n";
  for (int i = 0; i < 24; ++i) expected += "\r\n";
  EXPECT_EQ(program->output(), expected);
  EXPECT_EQ(folder.read("out.txt"), "");
}

// A terminal for the keys and stdout redirected: the screens run on the terminal, and the last
// screen goes to the redirected stdout as a dump at the end.
TEST_F(Modes, KeysFromATerminalAndStdoutRedirected) {
  auto program = start("exec \"$0\" > screen.txt");
  ASSERT_TRUE(program);
  ASSERT_TRUE(program->waitForScreen("*Output File:*.txt", seconds(20)))
      << program->screen().text();
  program->type("out\r");
  ASSERT_TRUE(program->waitForScreen("*Input File: *.txt", seconds(20)));
  program->type("exit\r");
  const auto end = program->wait(seconds(20));
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, 0);
  EXPECT_NE(program->output().find("Good Bye"), std::string::npos) << "drawn on the terminal";
  std::string expected = "Good Bye\n";
  for (int i = 0; i < 24; ++i) expected += "\n";
  EXPECT_EQ(folder.read("screen.txt"), expected);
}

// A terminal that cannot place the cursor is refused before anything is drawn or written.
TEST_F(Modes, TerminalsThatCannotPlaceTheCursorAreRefused) {
  for (const char* term : {"dumb", "no-such-terminal"}) {
    SCOPED_TRACE(term);
    auto program = start("exec \"$0\"", term);
    ASSERT_TRUE(program);
    const auto end = program->wait(seconds(20));
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 1);
    const std::string& out = program->output();
    EXPECT_TRUE(
        out.starts_with(std::string("quorlen: cannot use the terminal (TERM=") + term + ")"))
        << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"DEMO.txt"});
  }
}

// What reaches the terminal after the program has ended is read all the same: the kernel hands
// the last bytes on in a work of its own, which under load comes well after the program has
// gone. Here a process of the shell writes after it, as that work would (on a terminal that is
// no controlling one, which the program's end would hang up).
TEST_F(Modes, TheLastBytesOnTheTerminalAreReadAfterTheEnd) {
  PtyProcess::Options options;
  options.controlling = false;
  options.term = "dumb";
  options.shell = "(sleep 0.3; echo late) & exec \"$0\"";
  auto program = PtyProcess::start(folder.path(), options);
  ASSERT_TRUE(program);
  const auto end = program->wait(seconds(20));
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, 1);
  EXPECT_NE(program->output().find("quorlen: cannot use the terminal (TERM=dumb)"),
            std::string::npos)
      << program->output();
  EXPECT_NE(program->output().find("late"), std::string::npos) << program->output();
}

// On a terminal the cause goes to stderr once the terminal is restored, below the last screen.
TEST_F(Modes, TheCauseFollowsTheRestoredTerminal) {
  folder.write("bad.txt", "ClrHome\r\nOutput(1,\"X\")\r\n");
  auto program = start("exec \"$0\"");
  ASSERT_TRUE(program);
  ASSERT_TRUE(program->waitForScreen("*Output File:*.txt", seconds(20)));
  program->type("out\r");
  ASSERT_TRUE(program->waitForScreen("*Input File: *.txt", seconds(20)));
  program->type("bad\r");
  ASSERT_TRUE(program->waitForScreen(kFatal, seconds(20))) << program->screen().text();
  program->type("k");
  const auto end = program->wait(seconds(20));
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, 1);
  const std::string& out = program->output();
  const std::string cause =
      "quorlen: error 5 (Illegal function call) in the converted line 2: Output(1,\"X\")\r\n";
  const std::size_t shown = out.find(cause);
  ASSERT_NE(shown, std::string::npos) << out;
  EXPECT_EQ(shown + cause.size(), out.size()) << "the cause is the last thing written";
  // xterm leaves the alternate screen and shows the cursor when the terminal is restored.
  const std::size_t restored = out.rfind("\x1b[?1049l");
  ASSERT_NE(restored, std::string::npos);
  EXPECT_LT(restored, shown);
}

}  // namespace
}  // namespace quorlen::e2e
