// The files around a conversion, on the real disk: the target keeps its program until the
// conversion writes it, the source is never the target, the work files are the converter's own
// and never written through a link, and two runs in one folder do not mix their work files.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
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

const std::string kOldProgram = "\\START92\\\r\nthe user's old program\r\n";

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.write("DEMO.txt", sourceFile("examples/DEMO.txt"));
    folder.write("OUT.txt", kOldProgram);
  }
  testing::TempFolder folder;
};

// Every way a run can end before the second pass opens the target leaves it byte for byte.
TEST_F(Files, TheTargetKeepsItsProgramUntilTheConversionWritesIt) {
  folder.write("BAD.txt", "Disp 1\r\nMenu(\"T\",\"A\")\r\n");  // fails in the first pass
  folder.write("LONG.txt", std::string(40000, 'A') + "\r\n");  // fails in the splitter
  struct Case {
    const char* what;
    std::string keys;
    int status;
  };
  const Case cases[] = {
      {"the source's name typed as the output name, then the keys end", "DEMO\r", 2},
      {"the keys end on the input-name screen", "OUT\rDE", 2},
      {"exit", "OUT\rexit\r", 0},
      {"a file-not-found screen left with exit", "OUT\rnope\rexit\r", 0},
      {"a fatal error in the first pass", "OUT\rBAD\rk", 1},
      {"a fatal error in the splitter", "OUT\rLONG\rk", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> before = snapshot(folder.path());
    const HeadlessRun run = runHeadless(folder.path(), c.keys);
    EXPECT_EQ(run.status, c.status) << run.err;
    std::map<std::string, std::string> after = snapshot(folder.path());
    // The work files keep their rules: a run that stopped may leave them.
    after.erase("outsput.txt");
    after.erase("outsput2.txt");
    before.erase("outsput.txt");
    before.erase("outsput2.txt");
    EXPECT_EQ(after, before);
  }
  // The source's name typed as the output name, then Ctrl+C, and SIGTERM, on a terminal.
  for (const bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "Ctrl+C" : "SIGTERM");
    std::unique_ptr<PtyProcess> program = PtyProcess::start(folder.path());
    if (!program) GTEST_SKIP() << "no pseudo-terminal to be had here";
    const std::map<std::string, std::string> before = snapshot(folder.path());
    ASSERT_TRUE(program->waitForScreen("*Output File:*.txt", seconds(20)));
    program->type("demo\r");
    ASSERT_TRUE(program->waitForScreen("*Input File: *.txt", seconds(20)));
    if (typed) {
      program->type("\x03");
    } else {
      kill(program->pid(), SIGTERM);
    }
    std::optional<PtyProcess::End> end = program->wait(seconds(10));
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 128 + (typed ? SIGINT : SIGTERM));
    EXPECT_EQ(snapshot(folder.path()), before);
  }

  // Once the conversion runs, the target holds the new program.
  EXPECT_EQ(runHeadless(folder.path(), "OUT\rDEMO\rk").status, 0);
  EXPECT_EQ(
      folder.read("OUT.txt"),
      crlf(header("DEMO", "OUT") + std::vector<std::string>(kDemo89.begin() + 7, kDemo89.end())));
}

// The input-name screen does not take the output file: the same name in any letters, or another
// name of the same file.
TEST_F(Files, TheSourceCannotBeTheTarget) {
  fs::create_symlink("DEMO.txt", folder.path() / "SOFT.txt");
  fs::create_hard_link(folder.path() / "DEMO.txt", folder.path() / "HARD.txt");
  const std::map<std::string, std::string> before = snapshot(folder.path());
  for (const char* name : {"DEMO", "demo", "SOFT", "hard"}) {
    SCOPED_TRACE(name);
    // The keys end right after the refusal: the screen shows why.
    const HeadlessRun refused = runHeadless(folder.path(), "DEMO\r" + std::string(name) + "\r");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(reasonRow(refused), std::string(9, ' ') + kOutputFileReason);
    // The name stays as typed; exit in small letters is taken.
    const std::string erase(std::string(name).size(), '\b');
    EXPECT_EQ(
        runHeadless(folder.path(), "DEMO\r" + std::string(name) + "\r" + erase + "exit\r").status,
        0);
    EXPECT_EQ(snapshot(folder.path()), before);
  }
}

// User files whose names differ from the work files' only in case are never touched, and
// neither screen takes the work files' names.
TEST_F(Files, TheWorkFilesAreTheConvertersOwn) {
  folder.write("OUTSPUT.TXT", "user file one\r\n");
  folder.write("Outsput2.Txt", "user file two\r\n");
  const HeadlessRun run = runHeadless(folder.path(), "DEMO89\rDEMO\rk");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(folder.read("DEMO89.txt"), crlf(kDemo89));
  EXPECT_EQ(folder.read("OUTSPUT.TXT"), "user file one\r\n");
  EXPECT_EQ(folder.read("Outsput2.Txt"), "user file two\r\n");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"DEMO.txt", "DEMO89.txt", "OUT.txt",
                                                      "OUTSPUT.TXT", "Outsput2.Txt"}));

  const std::map<std::string, std::string> before = snapshot(folder.path());
  for (const char* keys : {"OUTSPUT2\r", "outsput\r", "OUT\rOutSput\r", "OUT\routsput2\r"}) {
    SCOPED_TRACE(keys);
    const HeadlessRun refused = runHeadless(folder.path(), keys);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(reasonRow(refused), std::string(9, ' ') + kWorkFilesReason);
    EXPECT_EQ(snapshot(folder.path()), before);
  }
}

// No write goes through a symbolic link, dangling or not. As the target it ends the run on the
// fatal path and no file changes, in the folder or where the link leads; as a work file it is a
// left-over name that the run takes away, and what it leads to stays as it was.
TEST_F(Files, NoWriteGoesThroughALink) {
  testing::TempFolder elsewhere;
  elsewhere.write("a.txt", "someone else's a\r\n");
  elsewhere.write("b.txt", "someone else's b\r\n");
  struct Case {
    const char* link;
    const char* to;  // in the other folder
    std::string keys;
    bool converts;
  };
  const Case cases[] = {
      {"OUT.txt", "a.txt", "OUT\rk", false},
      {"LINKED.txt", "missing.txt", "linked\rk", false},
      {"outsput.txt", "a.txt", "OUT\rDEMO\rk", true},
      {"outsput2.txt", "b.txt", "OUT\rDEMO\rk", true},
      {"outsput.txt", "missing.txt", "OUT\rDEMO\rk", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link + std::string(" -> ") + c.to);
    fs::path link = folder.path() / c.link;
    fs::remove(link);
    fs::create_symlink(elsewhere.path() / c.to, link);
    std::map<std::string, std::string> here = snapshot(folder.path());
    const std::map<std::string, std::string> there = snapshot(elsewhere.path());
    const HeadlessRun run = runHeadless(folder.path(), c.keys);
    if (c.converts) {
      EXPECT_EQ(run.status, 0) << run.err;
      here.erase(c.link);
      here["OUT.txt"] = crlf(header("DEMO", "OUT") +
                             std::vector<std::string>(kDemo89.begin() + 7, kDemo89.end()));
    } else {
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_NE(run.out.find(kFatal), std::string::npos) << run.out;
    }
    EXPECT_EQ(snapshot(folder.path()), here);
    EXPECT_EQ(snapshot(elsewhere.path()), there);
    fs::remove(link);
    folder.write("OUT.txt", kOldProgram);
  }
  // A source that is a link is read.
  fs::create_symlink(folder.path() / "DEMO.txt", folder.path() / "VIA.txt");
  EXPECT_EQ(runHeadless(folder.path(), "OUT\rVIA\rk").status, 0);
  EXPECT_EQ(
      folder.read("OUT.txt"),
      crlf(header("VIA", "OUT") + std::vector<std::string>(kDemo89.begin() + 7, kDemo89.end())));
}

// A run that waits at its last key holds the folder's work files: a second run ends on the
// fatal path with nothing changed, its own target included; once the first has ended, a run
// goes through.
TEST_F(Files, ASecondRunInTheFolderWaitsForNoOneAndChangesNothing) {
  std::unique_ptr<PtyProcess> first = PtyProcess::start(folder.path());
  if (!first) GTEST_SKIP() << "no pseudo-terminal to be had here";
  ASSERT_TRUE(first->waitForScreen("*Output File:*.txt", seconds(20)));
  first->type("DEMO89\r");
  ASSERT_TRUE(first->waitForScreen("*Input File: *.txt", seconds(20)));
  first->type("DEMO\r");
  ASSERT_TRUE(first->waitForScreen("(Press any key to continue)", seconds(20)))
      << first->screen().text();

  const std::map<std::string, std::string> before = snapshot(folder.path());
  const HeadlessRun second = runHeadless(folder.path(), "OUT\rDEMO\rk");
  EXPECT_EQ(second.status, 1) << second.err;
  EXPECT_NE(second.out.find(kFatal), std::string::npos) << second.out;
  EXPECT_EQ(snapshot(folder.path()), before);

  first->type("k");
  std::optional<PtyProcess::End> end = first->wait(seconds(20));
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, 0);
  EXPECT_EQ(folder.read("DEMO89.txt"), crlf(kDemo89));
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"DEMO.txt", "DEMO89.txt", "OUT.txt"}));

  EXPECT_EQ(runHeadless(folder.path(), "OUT\rDEMO\rk").status, 0);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"DEMO.txt", "DEMO89.txt", "OUT.txt"}));
}

// Work files removed by hand while the run waits at its last key: the run still ends well.
TEST_F(Files, AWorkFileAlreadyGoneAtTheLastKeyIsNoFailure) {
  const std::vector<std::vector<std::string>> removed = {
      {"outsput.txt"}, {"outsput2.txt"}, {"outsput.txt", "outsput2.txt"}};
  for (const std::vector<std::string>& names : removed) {
    SCOPED_TRACE(names.front() + (names.size() > 1 ? " and " + names.back() : ""));
    std::unique_ptr<PtyProcess> program = PtyProcess::start(folder.path());
    if (!program) GTEST_SKIP() << "no pseudo-terminal to be had here";
    ASSERT_TRUE(program->waitForScreen("*Output File:*.txt", seconds(20)));
    program->type("DEMO89\r");
    ASSERT_TRUE(program->waitForScreen("*Input File: *.txt", seconds(20)));
    program->type("DEMO\r");
    ASSERT_TRUE(program->waitForScreen("(Press any key to continue)", seconds(20)));
    for (const std::string& name : names) fs::remove(folder.path() / name);
    program->type("k");
    std::optional<PtyProcess::End> end = program->wait(seconds(20));
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
    EXPECT_FALSE(program->screen().shows("Error: File Not Found")) << program->screen().text();
    EXPECT_EQ(folder.read("DEMO89.txt"), crlf(kDemo89));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"DEMO.txt", "DEMO89.txt", "OUT.txt"}));
  }
}

}  // namespace
}  // namespace quorlen::e2e
