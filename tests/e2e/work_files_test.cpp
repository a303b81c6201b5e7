// A user's file that is also a work file, through a hard or a symbolic link, on the real disk: the
// name screens refuse it, and a work file is always a new file of the run's own, so that a link
// made behind the screens' back loses nothing either.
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

const std::string kOldTarget = "\\START92\\\r\nthe user's old program\r\n";
const std::string kSource = "Disp \"MINE\"\r\nFor(I,1,3)\r\nEnd\r\n";
const std::vector<std::string> kConverted = {"Disp \"     \"&\"MINE\"", "For I,1,3", "EndFor"};
const std::string kLeftOver = "left over from an earlier run\r\n";

enum class Link { kHard, kSymbolic };

// The target or the source is the same file as a work file: the screen says so and keeps the
// name, and nothing changes in the folder. Another name is then taken, and the refused file
// keeps its bytes through the whole conversion.
TEST(WorkFiles, AUsersFileThatIsAWorkFileIsRefusedOnItsScreen) {
  struct Case {
    const char* what;
    Link link;
    const char* from;  // the new name
    const char* to;    // the existing file it names
    std::string keys;  // up to the refusal
    std::string then;  // another name, and on to the end
  };
  const std::string otherSource = "\bD\rk";
  const std::string otherTarget = "\bOUT\rS\rk";
  const Case cases[] = {
      {"target hard-linked as outsput.txt", Link::kHard, "outsput.txt", "T.txt", "T\r",
       otherTarget},
      {"target hard-linked as outsput2.txt", Link::kHard, "outsput2.txt", "T.txt", "t\r",
       otherTarget},
      {"outsput.txt a link to the target", Link::kSymbolic, "outsput.txt", "T.txt", "T\r",
       otherTarget},
      {"source hard-linked as outsput2.txt", Link::kHard, "outsput2.txt", "S.txt", "OUT\rS\r",
       otherSource},
      {"source hard-linked as outsput.txt", Link::kHard, "outsput.txt", "S.txt", "OUT\rs\r",
       otherSource},
      {"source a link to a left-over outsput2.txt", Link::kSymbolic, "S.txt", "outsput2.txt",
       "OUT\rS\r", otherSource},
      {"source a link to a left-over outsput.txt", Link::kSymbolic, "S.txt", "outsput.txt",
       "OUT\rS\r", otherSource},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder folder;
    folder.write("T.txt", kOldTarget);
    folder.write("OUT.txt", kOldTarget);
    folder.write("D.txt", kSource);
    const bool toLeftOver = std::string(c.from) == "S.txt";
    folder.write(toLeftOver ? c.to : "S.txt", toLeftOver ? kLeftOver : kSource);
    if (c.link == Link::kHard) {
      fs::create_hard_link(folder.path() / c.to, folder.path() / c.from);
    } else {
      fs::create_symlink(c.to, folder.path() / c.from);
    }
    const std::map<std::string, std::string> before = snapshot(folder.path());

    const HeadlessRun refused = runHeadless(folder.path(), c.keys);
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_EQ(reasonRow(refused), std::string(9, ' ') + kWorkFilesReason);
    EXPECT_EQ(snapshot(folder.path()), before);

    const HeadlessRun converted = runHeadless(folder.path(), c.keys + c.then);
    EXPECT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(folder.read("T.txt"), kOldTarget);
    EXPECT_EQ(folder.read("OUT.txt"),
              crlf(header(c.then == otherTarget ? "S" : "D", "OUT") + kConverted + kFooter));
    // The work files of the run are gone; a link to a left-over one now leads nowhere.
    if (!toLeftOver) {
      EXPECT_EQ(folder.read("S.txt"), kSource);
    }
    EXPECT_FALSE(folder.exists("outsput.txt"));
    EXPECT_FALSE(folder.exists("outsput2.txt"));
  }
}

// A program of many lines, so that the files are far larger than any buffer.
std::string longProgram() {
  std::string text;
  for (int i = 1; i <= 20000; ++i) text += "Disp \"LINE " + std::to_string(i) + "\"\r\n";
  return text;
}

// Links made once the screens have looked: the work files are new files of the run's own, so the
// target keeps its old program until the conversion writes the new one into it, and another
// user file that was a work file's other name keeps its bytes.
TEST(WorkFiles, LinksMadeBehindTheScreensLoseNothing) {
  const std::string program = longProgram();
  testing::TempFolder witness;
  witness.write("S.txt", program);
  ASSERT_EQ(runHeadless(witness.path(), "T\rS\rk").status, 0);
  const std::optional<std::string> converted = witness.read("T.txt");
  ASSERT_TRUE(converted.has_value());

  testing::TempFolder folder;
  folder.write("S.txt", program);
  folder.write("T.txt", kOldTarget);
  folder.write("U.txt", "the user's other file\r\n");
  std::unique_ptr<PtyProcess> run = PtyProcess::start(folder.path());
  if (!run) GTEST_SKIP() << "no pseudo-terminal to be had here";
  ASSERT_TRUE(run->waitForScreen("*Output File:*.txt", seconds(20)));
  run->type("T\r");
  ASSERT_TRUE(run->waitForScreen("*Input File: *.txt", seconds(20)));
  fs::create_hard_link(folder.path() / "T.txt", folder.path() / "outsput.txt");
  fs::create_hard_link(folder.path() / "U.txt", folder.path() / "outsput2.txt");
  run->type("S\r");
  ASSERT_TRUE(run->waitForScreen("(Press any key to continue)", seconds(60)))
      << run->screen().text();
  EXPECT_EQ(folder.read("U.txt"), "the user's other file\r\n");
  run->type("k");
  const std::optional<PtyProcess::End> end = run->wait(seconds(20));
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, 0);
  EXPECT_TRUE(folder.read("T.txt") == converted) << "T.txt is not the converted program";
  EXPECT_EQ(folder.read("U.txt"), "the user's other file\r\n");
  EXPECT_EQ(folder.read("S.txt"), program);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"S.txt", "T.txt", "U.txt"}));
}

}  // namespace
}  // namespace quorlen::e2e
