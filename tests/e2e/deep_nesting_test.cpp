// A line nested thousands of levels deep, through every way in: each command, a program file, a
// collection into a group file, and the interactive run. It is an error on its line; the rest of
// the program and of the collection goes on, and nothing ends on a signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/text_files.h"
#include "support/ti83_encoder.h"

namespace quorlen::e2e {
namespace {

using namespace std::chrono_literals;
using quorlen::testing::textFile;
using quorlen::testing::ti83Entry;
using quorlen::testing::ti83FileOf;
using quorlen::testing::ti83ProgramData;
using quorlen::testing::ti83TokensOf;

const std::string kTooDeep = ": error: nested too deeply";

// Line 2 nests `open` 7000 times (well under the longest line); line 3 has a warning in both
// conversions.
std::string deepProgram(const std::string& open) {
  std::string deep = "Disp ";
  for (int i = 0; i < 7000; ++i) deep += open;
  return textFile({"ClrHome", deep + "1", "Text(-1,1,1,\"BIG\")", "Disp \"BYE\""});
}

std::string programEntry(const std::string& text, const std::string& name) {
  return ti83Entry(ti83ProgramData(ti83TokensOf(text)), 0x05, name);
}

HeadlessRun quorlen(const testing::TempFolder& folder, std::vector<std::string> args) {
  args.insert(args.begin(), QUORLEN_BINARY);
  return runProcess(folder.path(), args, "", 60s);
}

TEST(DeepNesting, EachCommandReportsTheLineAndGoesOn) {
  const struct {
    std::vector<std::string> args;
    std::string open;
    const char* target;  // that must not be written, or null
  } cases[] = {
      {{"convert", "GAME.txt", "game.89p"}, "(", "game.89p"},
      {{"convert", "GAME.txt", "game.txt"}, "L1(", "game.txt"},
      {{"convert", "--exact", "GAME.txt", "game.89p"}, "{", "game.89p"},
      {{"check", "GAME.txt"}, "sin(", nullptr},
      {{"check", "--exact", "GAME.txt"}, "not(", nullptr},
      {{"convert", "GAME.8xp", "game.89p"}, "(", "game.89p"},
      {{"convert", "--exact", "GAME.8xp", "game.txt"}, "not(", "game.txt"},
  };
  for (const auto& c : cases) {
    std::string command;
    for (const std::string& a : c.args) command += a + " ";
    SCOPED_TRACE(command + "with " + c.open);
    testing::TempFolder folder;
    const bool programFile = std::find(c.args.begin(), c.args.end(), "GAME.8xp") != c.args.end();
    if (programFile) {
      folder.write("GAME.8xp", ti83FileOf({programEntry(deepProgram(c.open), "GAME")}));
    } else {
      folder.write("GAME.txt", deepProgram(c.open));
    }
    const std::string source = programFile ? "GAME.8xp" : "GAME.txt";
    const HeadlessRun run = quorlen(folder, c.args);
    EXPECT_FALSE(run.killed);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err.find(source + ":1:"), std::string::npos) << run.err;
    const std::size_t deep = run.err.find(source + ":2" + kTooDeep);
    const std::size_t after = run.err.find(source + ":3: warning: ");
    EXPECT_NE(deep, std::string::npos) << run.err;
    EXPECT_NE(after, std::string::npos) << run.err;
    EXPECT_LT(deep, after) << run.err;
    if (c.target != nullptr) {
      EXPECT_FALSE(folder.exists(c.target));
    }
  }
}

// The other programs of the collection are converted into the group, with their messages; a
// group file in holds one deep program among fine ones.
TEST(DeepNesting, CollectionIntoAGroupKeepsTheOtherPrograms) {
  testing::TempFolder folder;
  folder.write("GAME.txt", deepProgram("("));
  folder.write("HELLO.txt", textFile({"ClrHome", "Text(-1,1,1,\"HI\")"}));
  folder.write("BACKUP.8xg", ti83FileOf({programEntry(deepProgram("{"), "DEEP"),
                                         programEntry("Disp \"OK\"", "FINE")}));
  for (const bool exact : {false, true}) {
    SCOPED_TRACE(exact ? "--exact" : "translated");
    std::vector<std::string> args = {"convert", "GAME.txt", "HELLO.txt", "BACKUP.8xg", "ALL.89g"};
    if (exact) args.insert(args.begin() + 1, "--exact");
    const HeadlessRun run = quorlen(folder, args);
    EXPECT_FALSE(run.killed);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("GAME.txt:2" + kTooDeep), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("BACKUP.8xg(DEEP):2" + kTooDeep), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("HELLO.txt:2: warning: "), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.ends_with("\n4 programs: 2 converted, 2 failed\n")) << run.err;
    EXPECT_TRUE(folder.exists("ALL.89g"));
  }
}

// The interactive run converts the line as the calculator's text; after it, the count of lines
// to translate still comes, and the run ends as it did.
TEST(DeepNesting, InteractiveRunEndsWithItsHint) {
  testing::TempFolder folder;
  folder.write("GAME.txt", deepProgram("("));
  const HeadlessRun run = runInstalled(folder.path(), "OUT\rGAME\rx");
  EXPECT_FALSE(run.killed);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quorlen: 2 lines to translate for TI-89: quorlen convert GAME.txt OUT.txt\n");
  EXPECT_TRUE(folder.exists("OUT.txt"));
}

}  // namespace
}  // namespace quorlen::e2e
