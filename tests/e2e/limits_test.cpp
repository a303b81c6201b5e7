// The program under a file-size limit (ulimit -f), and with standard output closed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "e2e/expected_files.h"
#include "support/child_process.h"
#include "support/pty_process.h"

namespace quorlen::e2e {
namespace {

using std::chrono::seconds;

// 64 blocks of 512 bytes for sh (the POSIX unit): 32 KiB, far below what the big program's
// files need.
const std::string kLimited = "ulimit -f 64 && exec \"$0\"";
const std::string kFatal = "A Fatal Error has occured and will now end this program";

std::string bigProgram() {
  std::string text;
  for (int i = 0; i < 30000; ++i) text += "X+1\r\n";
  return text;
}

bool hasPseudoTerminals() {
  const int probe = posix_openpt(O_RDWR | O_NOCTTY);
  if (probe < 0) return false;
  close(probe);
  return true;
}

// A write past the limit is a full disk: error 61 on the fatal-error screen, status 1, and the
// screen dump written; the limit's signal ends nothing.
TEST(FileSizeLimit, HeadlessRunReportsAFullDisk) {
  testing::TempFolder folder;
  folder.write("BIG.txt", bigProgram());
  const HeadlessRun run = runProcess(folder.path(), {"/bin/sh", "-c", kLimited, QUORLEN_BINARY},
                                     "out\rbig\rk", seconds(30));
  EXPECT_FALSE(run.killed) << "ended by the limit's signal";
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.starts_with("quorlen: error 61 (Disk full) writing c:\\outsput")) << run.err;
  EXPECT_TRUE(run.err.ends_with(": File too large\n")) << run.err;
  const std::vector<std::string> rows = dumpLines(run.out);
  ASSERT_EQ(rows.size(), 25u) << run.out;
  EXPECT_NE(run.out.find(kFatal), std::string::npos) << run.out;
}

TEST(FileSizeLimit, RunOnTheTerminalReportsAFullDiskAndRestoresIt) {
  if (!hasPseudoTerminals()) GTEST_SKIP() << "no pseudo-terminal to be had here";
  testing::TempFolder folder;
  folder.write("BIG.txt", bigProgram());
  PtyProcess::Options options;
  options.shell = kLimited;
  std::unique_ptr<PtyProcess> program = PtyProcess::start(folder.path(), options);
  ASSERT_TRUE(program);
  ASSERT_TRUE(program->waitForScreen("*Output File:*.txt", seconds(20)))
      << program->screen().text();
  program->type("out\r");
  ASSERT_TRUE(program->waitForScreen("*Input File: *.txt", seconds(20)))
      << program->screen().text();
  program->type("big\r");
  ASSERT_TRUE(program->waitForScreen(kFatal, seconds(20))) << program->screen().text();
  program->type("k");
  std::optional<PtyProcess::End> end = program->wait(seconds(10));
  ASSERT_TRUE(end.has_value());
  EXPECT_TRUE(end->exited) << "ended by the limit's signal";
  EXPECT_EQ(end->status, 1);
  std::optional<termios> settings = program->settings();
  ASSERT_TRUE(settings.has_value());
  EXPECT_TRUE(settings->c_lflag & ICANON);
  EXPECT_TRUE(settings->c_lflag & ECHO);
  EXPECT_NE(program->output().find("error 61 (Disk full) writing c:\\outsput"), std::string::npos);
}

// convert prints its error line, removes its temporary file and leaves the target as it was.
TEST(FileSizeLimit, ConvertReportsTheWriteAndLeavesNoTemporaryFile) {
  testing::TempFolder folder;
  folder.write("BIG.txt", bigProgram());
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "over an existing target" : "a new target");
    if (existing) folder.write("OUT.txt", "as it was\r\n");
    const HeadlessRun run = runProcess(
        folder.path(), {"/bin/sh", "-c", kLimited + " convert BIG.txt OUT.txt", QUORLEN_BINARY}, "",
        seconds(30));
    EXPECT_FALSE(run.killed) << "ended by the limit's signal";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "OUT.txt: error: cannot write: File too large\n");
    const std::vector<std::string> left = existing ? std::vector<std::string>{"BIG.txt", "OUT.txt"}
                                                   : std::vector<std::string>{"BIG.txt"};
    EXPECT_EQ(folder.names(), left);
    if (existing) {
      EXPECT_EQ(folder.read("OUT.txt"), "as it was\r\n");
    }
  }
}

// With standard output closed and a terminal on standard input the program runs on the
// terminal as usual; there is nowhere to write the dump.
TEST(ClosedStandardOutput, RunsOnTheTerminal) {
  if (!hasPseudoTerminals()) GTEST_SKIP() << "no pseudo-terminal to be had here";
  testing::TempFolder folder;
  folder.write("DEMO.txt", sourceFile("examples/DEMO.txt"));
  PtyProcess::Options options;
  options.shell = "exec \"$0\" >&-";
  std::unique_ptr<PtyProcess> program = PtyProcess::start(folder.path(), options);
  ASSERT_TRUE(program);
  ASSERT_TRUE(program->waitForScreen("*Output File:*.txt", seconds(20)))
      << "nothing drawn: " << program->screen().text();
  program->type("DEMO89\r");
  ASSERT_TRUE(program->waitForScreen("*Input File: *.txt", seconds(20)))
      << program->screen().text();
  program->type("DEMO\r");
  ASSERT_TRUE(program->waitForScreen("(Press any key to continue)", seconds(20)))
      << program->screen().text();
  program->type("x");
  std::optional<PtyProcess::End> end = program->wait(seconds(10));
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, 0);
  EXPECT_TRUE(program->screen().shows("(Press any key to continue)")) << "the last screen stays";
  EXPECT_EQ(folder.read("DEMO89.txt"), crlf(kDemo89));
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"DEMO.txt", "DEMO89.txt"}));
}

}  // namespace
}  // namespace quorlen::e2e
