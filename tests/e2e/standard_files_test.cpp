// The commands started with a standard file closed, and ended by a signal while a standard file
// holds them up: a closed file is never one the program made, and a signal always ends it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/text_files.h"

namespace quorlen::e2e {
namespace {

using namespace std::chrono_literals;
using quorlen::testing::textFile;

// A warning on line 2, which the translation leaves to the user.
const std::string kGame = textFile({"ClrHome",
                                    "Text(\xE2\x81\xBB"
                                    "1,1,1,\"BIG\")",
                                    "Disp \"HI\""});

// The program run by the shell with `redirection` (such as "<&-") after its arguments.
HeadlessRun started(const testing::TempFolder& folder, const std::string& arguments,
                    const std::string& redirection) {
  return runProcess(folder.path(),
                    {"sh", "-c", "exec \"$0\" " + arguments + " " + redirection, QUORLEN_BINARY},
                    "", 20s);
}

TEST(ClosedStandardFiles, AreNoFileOfTheProgram) {
  const struct {
    std::string arguments;
    std::string redirection;
    int status;
    std::string err;  // the start of standard error
    std::vector<std::string> names;
  } cases[] = {
      // Standard input closed: the signal descriptor of the collection would be made on 0 and be
      // read as the program.
      {"convert - OUT.txt", "<&-", 1, "STDIN: error: standard input is closed", {"GAME.txt"}},
      {"convert --name game - game.89p",
       "<&-",
       1,
       "game: error: standard input is closed",
       {"GAME.txt"}},
      {"check -", "<&-", 1, "STDIN: error: standard input is closed", {"GAME.txt"}},
      // The other programs of a collection go on.
      {"convert - GAME.txt out",
       "<&-",
       1,
       "STDIN: error: standard input is closed",
       {"GAME.txt", "out"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments + " " + c.redirection);
    testing::TempFolder folder;
    folder.write("GAME.txt", kGame);
    if (c.arguments.ends_with(" out")) std::filesystem::create_directory(folder.path() / "out");
    const HeadlessRun run = started(folder, c.arguments, c.redirection);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
    EXPECT_EQ(folder.names(), c.names);
  }
}

TEST(ClosedStandardFiles, OutputAndErrorClosedAreNowhere) {
  testing::TempFolder folder;
  folder.write("GAME.txt", kGame);
  // Standard output closed: "-" cannot be written, and says so.
  const HeadlessRun noOutput = started(folder, "convert GAME.txt -", ">&-");
  EXPECT_EQ(noOutput.status, 1);
  EXPECT_NE(noOutput.err.find("standard output is closed"), std::string::npos) << noOutput.err;
  // Standard error closed: the messages go nowhere, and not into the target.
  const HeadlessRun open = started(folder, "convert GAME.txt OPEN.txt", "");
  const HeadlessRun noErrors = started(folder, "convert GAME.txt SHUT.txt", "2>&-");
  EXPECT_EQ(open.status, 0);
  EXPECT_EQ(noErrors.status, 0);
  EXPECT_NE(open.err, "");
  const std::string framing = "\\FILE=OPEN.89P";
  std::string expected = folder.read("OPEN.txt").value_or("");
  expected.replace(expected.find(framing), framing.size(), "\\FILE=SHUT.89P");
  EXPECT_EQ(folder.read("SHUT.txt"), expected);
  // The interactive run without keys ends at once with its dump, as the keys ran out.
  const HeadlessRun noKeys = started(folder, "", "<&-");
  EXPECT_EQ(noKeys.status, 2);
  EXPECT_FALSE(noKeys.out.empty());
}

bool sleepingIn(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t paren = stat.rfind(')');
  return paren != std::string::npos && stat.compare(paren, 3, ") S") == 0;
}

// A conversion onto a standard output that nobody reads waits for room; a stop signal ends it
// all the same, each time.
TEST(StopSignals, EndConvertWhileStandardOutputHoldsItUp) {
  testing::TempFolder folder;
  std::string big;  // a target larger than a pipe holds
  for (int i = 0; i < 6000; ++i) big += "Disp \"A LINE OF THE PROGRAM\"\r\n";
  folder.write("BIG.txt", big);
  for (const int signal : {SIGTERM, SIGINT, SIGUSR1}) {
    SCOPED_TRACE(signal);
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
      ::dup2(out[1], 1);
      ::execl(QUORLEN_BINARY, QUORLEN_BINARY, "convert", "BIG.txt", "-",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    // Waits until the pipe is full and the program sleeps in its write.
    bool full = false;
    for (int i = 0; i < 2000 && !full; ++i) {
      std::this_thread::sleep_for(10ms);
      int queued = 0;
      full = sleepingIn(pid) && ::ioctl(out[0], FIONREAD, &queued) == 0 && queued >= 65536;
    }
    EXPECT_TRUE(full);
    ::kill(pid, signal);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 1000 && !ended; ++i) {
      ended = ::waitpid(pid, &status, WNOHANG) == pid;
      if (!ended) std::this_thread::sleep_for(10ms);
    }
    if (!ended) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    ::close(out[0]);
    EXPECT_TRUE(ended) << "the signal did not end it";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
  }
}

}  // namespace
}  // namespace quorlen::e2e
