// The program on a terminal of the test's own: stop signals and Ctrl+C at every stage of a run,
// the terminal going away, and what the program costs while it waits for a key.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "e2e/expected_files.h"
#include "support/child_process.h"
#include "support/pty_process.h"
#include "support/wakeups.h"

namespace quorlen::e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The screens end with their name field; a field that shows these texts is ready for keys.
const std::string kOutputField = "*Output File:*.txt";
const std::string kInputField = "*Input File: *.txt";
const std::string kLastKey = "(Press any key to continue)";

// A program long enough that its conversion takes a few seconds: statements that no rule
// changes, so that every file of the run can be written out in advance.
constexpr int kBigStatements = 2'000'000;
const std::string kBigStatement = "X+1";

std::string repeatedLines(const std::string& line, int count) {
  std::string text;
  text.reserve((line.size() + 2) * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) text += line + "\r\n";
  return text;
}

bool isPrefixOf(const std::string& part, const std::string& whole) {
  return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

enum class Stage { kNameEntry, kConversion, kFinalKeyWait };

struct Stop {
  const char* name;
  int signal;
  const char* typed;  // the key typed on the terminal (Ctrl+C, Ctrl+\), or nothing: sent
};

class OnOwnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    const int probe = posix_openpt(O_RDWR | O_NOCTTY);
    if (probe < 0) GTEST_SKIP() << "no pseudo-terminal to be had here";
    close(probe);
    drive.write("DEMO.txt", sourceFile("examples/DEMO.txt"));
  }

  // Starts the program and drives it to the stage.
  bool reach(Stage stage, bool controlling = true) {
    program = PtyProcess::start(drive.path(), controlling);
    if (!program) return false;
    if (!program->waitForScreen(kOutputField, seconds(20))) return false;
    program->type("out\r");
    if (!program->waitForScreen(kInputField, seconds(20))) return false;
    switch (stage) {
      case Stage::kNameEntry:
        program->type("ab");
        return program->waitForScreen("*Input File: AB.txt", seconds(20));
      case Stage::kConversion:
        // The screen is drawn at most 30 times a second, so the splitter's line may never show:
        // the statement file it writes tells that the conversion is under way. It is created
        // before the first line is read, so only its first statements on the disk tell that
        // there are statements a stop could lose.
        program->type("big\r");
        for (int i = 0; i < 2000 && !holdsBytes("outsput2.txt"); ++i) {
          program->readFor(milliseconds(10));
        }
        return holdsBytes("outsput2.txt");
      case Stage::kFinalKeyWait:
        program->type("demo\r");
        return program->waitForScreen(kLastKey, seconds(20));
    }
    return false;
  }

  bool holdsBytes(const char* name) const {
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(drive.path() / name, failed);
    return !failed && size > 0;
  }

  void stop(const Stop& how) {
    if (how.typed != nullptr) {
      program->type(how.typed);
    } else {
      kill(program->pid(), how.signal);
    }
  }

  // Line mode and echo are back on, and the cursor is shown.
  void expectTerminalRestored() {
    std::optional<termios> settings = program->settings();
    ASSERT_TRUE(settings.has_value());
    EXPECT_TRUE(settings->c_lflag & ICANON);
    EXPECT_TRUE(settings->c_lflag & ECHO);
    EXPECT_TRUE(program->cursorShown());
  }

  testing::TempFolder drive;
  std::unique_ptr<PtyProcess> program;
};

const Stop kStops[] = {
    {"SIGTERM", SIGTERM, nullptr}, {"SIGHUP", SIGHUP, nullptr}, {"SIGINT", SIGINT, nullptr},
    {"SIGQUIT", SIGQUIT, nullptr}, {"Ctrl+C", SIGINT, "\x03"},  {"Ctrl+\\", SIGQUIT, "\x1c"},
};

TEST_F(OnOwnTerminal, StopDuringNameEntry) {
  for (const Stop& how : kStops) {
    SCOPED_TRACE(how.name);
    ASSERT_TRUE(reach(Stage::kNameEntry)) << program->screen().text();
    stop(how);
    std::optional<PtyProcess::End> end = program->wait(seconds(10));
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->exited) << "killed by the signal instead of ending by itself";
    EXPECT_EQ(end->status, 128 + how.signal);
    expectTerminalRestored();
    // The target was created when its name was entered; nothing else was written.
    EXPECT_EQ(drive.names(), (std::vector<std::string>{"DEMO.txt", "out.txt"}));
    EXPECT_EQ(drive.read("out.txt"), "");
  }
}

TEST_F(OnOwnTerminal, StopDuringConversion) {
  const std::string source = repeatedLines(kBigStatement, kBigStatements);
  drive.write("BIG.txt", source);
  const std::vector<std::string> body(kBigStatements, kBigStatement);
  std::vector<std::string> firstPassHeader = header("big", "out");
  firstPassHeader.back() = "Disp \"89 Code By Orvane\"";
  const std::string firstPass = crlf(firstPassHeader + body + kFooter);
  const std::string converted = crlf(header("big", "out") + body + kFooter);
  for (const Stop& how : kStops) {
    SCOPED_TRACE(how.name);
    for (const char* name : {"out.txt", "outsput.txt", "outsput2.txt"}) {
      std::filesystem::remove(drive.path() / name);
    }
    ASSERT_TRUE(reach(Stage::kConversion)) << program->screen().text();
    const auto sent = std::chrono::steady_clock::now();
    stop(how);
    std::optional<PtyProcess::End> end = program->wait(seconds(20));
    ASSERT_TRUE(end.has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - sent, seconds(5)) << "the stop waited for the end";
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->status, 128 + how.signal);
    EXPECT_FALSE(program->screen().shows(kLastKey)) << "the conversion finished";
    expectTerminalRestored();
    // What the files hold is what the run had written when it stopped: a beginning of each.
    EXPECT_EQ(drive.read("BIG.txt"), source);
    ASSERT_TRUE(drive.exists("out.txt"));
    EXPECT_TRUE(isPrefixOf(*drive.read("out.txt"), converted));
    if (std::optional<std::string> statements = drive.read("outsput2.txt")) {
      EXPECT_TRUE(isPrefixOf(*statements, source));
      EXPECT_FALSE(statements->empty()) << "the statements read before the stop were lost";
    }
    if (std::optional<std::string> work = drive.read("outsput.txt")) {
      EXPECT_TRUE(isPrefixOf(*work, firstPass) || isPrefixOf(*work, converted));
    }
  }
}

TEST_F(OnOwnTerminal, StopDuringTheFinalKeyWait) {
  const std::string converted =
      crlf(header("demo", "out") + std::vector<std::string>(kDemo89.begin() + 7, kDemo89.end()));
  for (const Stop& how : kStops) {
    SCOPED_TRACE(how.name);
    ASSERT_TRUE(reach(Stage::kFinalKeyWait)) << program->screen().text();
    stop(how);
    std::optional<PtyProcess::End> end = program->wait(seconds(10));
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->status, 128 + how.signal);
    expectTerminalRestored();
    // The target is complete; the work files go only after the last key, which never came.
    EXPECT_EQ(drive.read("out.txt"), converted);
    EXPECT_EQ(drive.read("outsput.txt"), converted);
    EXPECT_TRUE(drive.exists("outsput2.txt"));
  }
}

// The terminal goes away under the waiting program: it ends at once, as on a hang-up, instead of
// reading a terminal that is gone over and over.
TEST_F(OnOwnTerminal, ClosedTerminalEndsTheProgram) {
  for (bool controlling : {true, false}) {
    SCOPED_TRACE(controlling ? "its controlling terminal" : "a terminal on its standard files");
    ASSERT_TRUE(reach(Stage::kNameEntry, controlling)) << program->screen().text();
    const double before = program->cpuSeconds();
    program->closeTerminal();
    std::optional<PtyProcess::End> end = program->wait(seconds(5));
    ASSERT_TRUE(end.has_value()) << "still running after its terminal went away";
    EXPECT_EQ(end->status, 128 + SIGHUP);
    EXPECT_LT(end->cpuSeconds - before, 0.5);
    EXPECT_EQ(drive.read("out.txt"), "");
  }
}

// At each of the five waits for a key, once the screen is complete, the program sleeps in the
// kernel until a key comes: nothing reaches the terminal and it is not woken.
TEST_F(OnOwnTerminal, SleepsAtEveryWaitForAKey) {
  drive.write("bad.txt", "ClrHome\r\nOutput(3\r\n");  // the second pass fails on Output(
  struct Wait {
    const char* name;
    const char* keys;  // typed after the output name "out"; "" for the output-name screen
    const char* shows;
  };
  const Wait waits[] = {
      {"output name", nullptr, kOutputField.c_str()},
      {"input name", "", kInputField.c_str()},
      {"file not found", "nosuch\r", "PRESS ANYKEY TO CONTINUE"},
      {"last key", "demo\r", kLastKey.c_str()},
      {"fatal error", "bad\r", "A Fatal Error has occured and will now end this program"},
  };
  for (const Wait& w : waits) {
    SCOPED_TRACE(w.name);
    program = PtyProcess::start(drive.path());
    ASSERT_TRUE(program);
    ASSERT_TRUE(program->waitForScreen(kOutputField, seconds(20))) << program->screen().text();
    if (w.keys != nullptr) {
      program->type("out\r");
      ASSERT_TRUE(program->waitForScreen(kInputField, seconds(20))) << program->screen().text();
      program->type(w.keys);
    }
    ASSERT_TRUE(program->waitForScreen(w.shows, seconds(20))) << program->screen().text();
    // The screen is complete once a short while passes without output.
    for (int i = 0; i < 50 && program->readFor(milliseconds(300)) > 0; ++i) {
    }
    const std::optional<long> before = testing::voluntarySwitches(program->pid());
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(program->readFor(seconds(2)), 0u);
    const std::optional<long> after = testing::voluntarySwitches(program->pid());
    ASSERT_TRUE(after.has_value());
    EXPECT_LE(*after - *before, 2) << "wake-ups while waiting";
    program->type("\x03");
    ASSERT_TRUE(program->wait(seconds(10)).has_value());
  }
}

}  // namespace
}  // namespace quorlen::e2e
