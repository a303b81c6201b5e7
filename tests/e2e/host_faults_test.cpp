// Faults of the host under the built program, made for real: a file-size limit (a write past it
// fails with EFBIG, as a write on a full disk fails) where the file is written out at its close,
// a rename that the host refuses (a preloaded shim), a standard output that is full (/dev/full),
// and the mask of a new file's mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace quorlen::e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

const std::string kOld = "the old target\r\n";

// A program whose converted form is far longer than its statements: each Disp gains a prefix.
std::string manyDisps(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "Disp \"X\"\r\n";
  return text;
}

HeadlessRun convert(const testing::TempFolder& folder, const std::string& target,
                    const ChildSetup& setup) {
  return runProcess(folder.path(), {QUORLEN_BINARY, "convert", "S.txt", target}, "", seconds(60),
                    setup);
}

// The preloaded shim that makes every rename fail with `error`.
ChildSetup failingRenames(int error) {
  ChildSetup setup;
  setup.environment = {"LD_PRELOAD=" + std::string(QUORLEN_FAULT_SHIM),
                       "QUORLEN_FAIL_RENAME=" + std::to_string(error)};
  // A program built with AddressSanitizer wants its runtime first; the shim comes before it.
  const char* asan = std::getenv("ASAN_OPTIONS");
  setup.environment.push_back("ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                              ":verify_asan_link_order=0");
  return setup;
}

// A target whose rename the host refuses is not put in place: an existing one keeps its bytes, a
// new one does not appear, and the temporary file is removed. (A write past a file-size limit
// is in limits_test.cpp.)
TEST(HostFaults, ConvertWhoseRenameFailsLeavesTheFolderAsItWas) {
  for (const char* target : {"OLD.txt", "NEW.txt", "old.89p"}) {
    SCOPED_TRACE(target);
    testing::TempFolder folder;
    folder.write("S.txt", manyDisps(1000));
    folder.write("OLD.txt", kOld);
    folder.write("old.89p", kOld);
    const std::vector<std::string> before = folder.names();
    const HeadlessRun run = convert(folder, target, failingRenames(EIO));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, std::string(target) + ": error: cannot write: Input/output error\n");
    EXPECT_EQ(folder.names(), before);
    EXPECT_EQ(folder.read("OLD.txt"), kOld);
    EXPECT_EQ(folder.read("old.89p"), kOld);
  }
  // The shim itself lets a rename through when told nothing.
  testing::TempFolder folder;
  folder.write("S.txt", manyDisps(10));
  EXPECT_EQ(convert(folder, "NEW.txt", failingRenames(0)).status, 0);
  EXPECT_TRUE(folder.exists("NEW.txt"));
}

// A new target gets the mode that the mask leaves of rw-rw-rw-, an existing one keeps its own.
TEST(HostFaults, ConvertGivesTheTargetTheModeOfANewFileOrTheOneItHad) {
  testing::TempFolder folder;
  folder.write("S.txt", manyDisps(3));
  folder.write("KEPT.txt", kOld);
  fs::permissions(folder.path() / "KEPT.txt", static_cast<fs::perms>(0604));
  struct Case {
    const char* target;
    unsigned umask;
    unsigned mode;
  };
  for (const Case& c : {Case{"NEW.txt", 022, 0644}, Case{"OTHER.txt", 027, 0640},
                        Case{"KEPT.txt", 077, 0604}, Case{"new.89p", 002, 0664}}) {
    SCOPED_TRACE(c.target);
    ChildSetup setup;
    setup.umask = c.umask;
    ASSERT_EQ(convert(folder, c.target, setup).status, 0);
    struct stat st {};
    ASSERT_EQ(::stat((folder.path() / c.target).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
  }
}

// The interactive target is written out in large blocks, the last one when it is closed: a write
// that fails there ends the run on the fatal path with the cause, not with a cut target.
TEST(HostFaults, AnInteractiveTargetCutByTheLimitEndsOnTheFatalPath) {
  testing::TempFolder folder;
  // About 10 KB of statements and of work file, 19 KB of target: only the target passes 15 KB.
  folder.write("S.txt", manyDisps(1000));
  ChildSetup setup;
  setup.fileSizeLimit = 15000;
  const HeadlessRun run =
      runProcess(folder.path(), {QUORLEN_BINARY}, "T\rS\rk", seconds(60), setup);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("A Fatal Error has occured and will now end this program"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.err, "quorlen: error 61 (Disk full) writing c:\\T.txt: File too large\n");
}

// Help and version that cannot be written have failed.
TEST(HostFaults, HelpAndVersionIntoAFullOutputFail) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  testing::TempFolder folder;
  ChildSetup full;
  full.stdoutFile = "/dev/full";
  const std::vector<std::vector<std::string>> calls = {
      {QUORLEN_BINARY, "--help"}, {QUORLEN_BINARY, "--version"}, {QUORLEN_BINARY, "convert", "-h"}};
  for (const std::vector<std::string>& argv : calls) {
    SCOPED_TRACE(argv.back());
    EXPECT_EQ(runProcess(folder.path(), argv, "", seconds(20), full).status, 1);
    EXPECT_EQ(runProcess(folder.path(), argv, "", seconds(20)).status, 0);
  }
}

}  // namespace
}  // namespace quorlen::e2e
