// One run at a time in a folder, with real processes: the lock is the folder's, taken before the
// first screen and held to the end whatever becomes of the work files, and a run deletes a work
// file only while it is still the file that the run created.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/expected_files.h"
#include "support/child_process.h"
#include "support/folder_snapshot.h"
#include "support/name_screens.h"
#include "support/pty_process.h"

namespace quorlen::e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using testing::snapshot;

class FolderLock : public ::testing::Test {
 protected:
  void SetUp() override { folder.write("DEMO.txt", sourceFile("examples/DEMO.txt")); }

  // A run on its own terminal that has got as far as `screen` after typing `keys`.
  std::unique_ptr<PtyProcess> runUpTo(const std::string& keys, const std::string& screen) {
    std::unique_ptr<PtyProcess> run = PtyProcess::start(folder.path());
    if (!run) return run;
    EXPECT_TRUE(run->waitForScreen("*Output File:*.txt", seconds(20)));
    run->type(keys);
    EXPECT_TRUE(run->waitForScreen(screen, seconds(20))) << run->screen().text();
    return run;
  }

  // A second run is turned away at once, on the fatal path with error 70, and creates nothing,
  // not even its target.
  void expectRefused() {
    const std::map<std::string, std::string> before = snapshot(folder.path());
    const HeadlessRun second = runHeadless(folder.path(), "NEW\rDEMO\rk");
    EXPECT_EQ(second.status, 1) << second.err;
    ASSERT_FALSE(dumpLines(second.out).empty());
    EXPECT_EQ(dumpLines(second.out).front(), kFatal);
    EXPECT_TRUE(second.err.starts_with("quorlen: error 70 (Permission denied)")) << second.err;
    EXPECT_EQ(snapshot(folder.path()), before);
  }

  static void finish(PtyProcess& run) {
    const std::optional<PtyProcess::End> end = run.wait(seconds(20));
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
  }

  testing::TempFolder folder;
};

// From the first screen on: the first run has no work file yet.
TEST_F(FolderLock, ASecondRunIsRefusedWhileTheFirstIsOnItsFirstScreen) {
  std::unique_ptr<PtyProcess> first = runUpTo("", "*Output File:*.txt");
  if (!first) GTEST_SKIP() << "no pseudo-terminal to be had here";
  expectRefused();
  first->type("DEMO89\rDEMO\r");
  ASSERT_TRUE(first->waitForScreen("(Press any key to continue)", seconds(20)));
  first->type("k");
  finish(*first);
  EXPECT_EQ(folder.read("DEMO89.txt"), crlf(kDemo89));
  EXPECT_EQ(runHeadless(folder.path(), "NEW\rDEMO\rk").status, 0);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"DEMO.txt", "DEMO89.txt", "NEW.txt"}));
}

// The work files removed by hand while the first run waits at its last key do not end its lock:
// the second run is refused, and the first one's last key still ends it well.
TEST_F(FolderLock, TheLockOutlivesWorkFilesRemovedByHand) {
  std::unique_ptr<PtyProcess> first = runUpTo("DEMO89\rDEMO\r", "(Press any key to continue)");
  if (!first) GTEST_SKIP() << "no pseudo-terminal to be had here";
  fs::remove(folder.path() / "outsput.txt");
  fs::remove(folder.path() / "outsput2.txt");
  expectRefused();
  expectRefused();  // and a third one too
  first->type("k");
  finish(*first);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"DEMO.txt", "DEMO89.txt"}));
}

// Files put under the work files' names by someone else while the run waits at its last key are
// not the run's: its last key leaves them.
TEST_F(FolderLock, TheLastKeyDeletesOnlyTheRunsOwnWorkFiles) {
  std::unique_ptr<PtyProcess> first = runUpTo("DEMO89\rDEMO\r", "(Press any key to continue)");
  if (!first) GTEST_SKIP() << "no pseudo-terminal to be had here";
  fs::remove(folder.path() / "outsput.txt");
  folder.write("outsput.txt", "someone else's\r\n");
  fs::remove(folder.path() / "outsput2.txt");
  fs::create_hard_link(folder.path() / "DEMO.txt", folder.path() / "outsput2.txt");
  first->type("k");
  finish(*first);
  EXPECT_EQ(folder.read("outsput.txt"), "someone else's\r\n");
  EXPECT_TRUE(fs::equivalent(folder.path() / "outsput2.txt", folder.path() / "DEMO.txt"));
  EXPECT_EQ(folder.read("DEMO89.txt"), crlf(kDemo89));
}

// quorlen convert never writes a work file of a run, in whatever letters it is named.
TEST_F(FolderLock, ConvertRefusesTheWorkFilesAsTargets) {
  folder.write("outsput.txt", "a running run's work file\r\n");
  for (const char* target : {"outsput.txt", "OUTSPUT2.TXT", "OutSput.Txt", "sub/outsput2.txt"}) {
    SCOPED_TRACE(target);
    fs::create_directory(folder.path() / "sub");
    const std::map<std::string, std::string> before = snapshot(folder.path());
    const HeadlessRun run =
        runProcess(folder.path(), {QUORLEN_BINARY, "convert", "DEMO.txt", target}, "", seconds(30));
    EXPECT_EQ(run.status, 64);
    EXPECT_TRUE(run.err.starts_with("quorlen convert: ")) << run.err;
    EXPECT_NE(run.err.find("work file"), std::string::npos) << run.err;
    EXPECT_EQ(snapshot(folder.path()), before);
  }
}

}  // namespace
}  // namespace quorlen::e2e
