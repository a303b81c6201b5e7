// The names of a collection's programs on the built program: check reports of them what convert
// reports (a name the TI-89 keeps, one that is too long, two of one name), under the program's
// source, with the same last line; and a variable without a name gets one that can be seen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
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

HeadlessRun quorlen(const testing::TempFolder& folder, std::vector<std::string> args) {
  args.insert(args.begin(), QUORLEN_BINARY);
  return runProcess(folder.path(), args, "", 60s);
}

std::string programEntry(const std::string& text, const std::string& name) {
  return ti83Entry(ti83ProgramData(ti83TokensOf(text)), 0x05, name);
}

const std::string kHello = textFile({"ClrHome", "Disp \"HELLO\""});
const std::string kCount = textFile({"For(I,1,3)", "Disp I", "End"});

TEST(CollectionNames, CheckReportsWhatConvertReportsUnderTheSource) {
  testing::TempFolder folder;
  // A backup whose programs include names the TI-89 keeps, called by another of its programs,
  // one whose free name another program already has, and one that a text file has too.
  folder.write("BACKUP.8xg",
               ti83FileOf({programEntry(kHello, "LCM"), programEntry(kCount, "GAME"),
                           programEntry("prgmLCM:If 1:prgmFACTOR:prgmLCM83", "START"),
                           programEntry(kHello, "FACTOR"), programEntry(kHello, "LCM83")}));
  folder.write("CROSSP3D_TEXT.txt", kHello);
  folder.write("GAME.txt", textFile({"For(I,1,3)", "\tDisp I", "End"}));
  folder.write("lcm.txt", kHello);
  std::filesystem::create_directory(folder.path() / "out");
  const std::vector<std::string> sources = {"BACKUP.8xg", "CROSSP3D_TEXT.txt", "GAME.txt",
                                            "lcm.txt"};
  const std::string lcm =
      "BACKUP.8xg(LCM): warning: the TI-89 keeps the name lcm for itself: WRITTEN as lcm1, and "
      "prgmLCM in the collection's programs calls lcm1()\n";
  const std::string factor =
      "BACKUP.8xg(FACTOR): warning: the TI-89 keeps the name factor for itself: WRITTEN as "
      "factor83, and prgmFACTOR in the collection's programs calls factor83()\n";
  const std::string cross =
      "CROSSP3D_TEXT.txt: warning: \"crossp3d_text\" is no TI-89 program name: WRITTEN as "
      "crossp3d\n";
  const std::string second =
      "lcm.txt: error: the program name lcm is already that of BACKUP.8xg(LCM), which gets lcm1: "
      "this one is not written\n";
  const std::string summary = "8 programs: 6 converted, 2 failed\n";
  auto written = [](std::string text, const std::string& how) {
    for (std::size_t at = text.find("WRITTEN"); at != std::string::npos; at = text.find("WRITTEN"))
      text.replace(at, 7, how);
    return text;
  };

  std::vector<std::string> convert = {"convert"};
  convert.insert(convert.end(), sources.begin(), sources.end());
  convert.push_back("out");
  const HeadlessRun converted = quorlen(folder, convert);
  EXPECT_EQ(converted.status, 1);
  EXPECT_EQ(converted.err, written(lcm + factor + cross, "it is written") +
                               "GAME.txt: error: out/game.89p is already the target of "
                               "BACKUP.8xg(GAME): this program is not written\n" +
                               second + summary);
  EXPECT_EQ(testing::namesIn(folder.path() / "out"),
            (std::vector<std::string>{"crossp3d.89p", "factor83.89p", "game.89p", "lcm1.89p",
                                      "lcm83.89p", "start.89p"}));
  // The calls take the free names; the program that kept its name keeps its calls.
  const std::string start = folder.read("out/start.89p").value_or("");
  for (const char* call : {"\rlcm1()\r", "\rfactor83()\r", "\rlcm83()\r"}) {
    EXPECT_NE(start.find(call), std::string::npos) << call;
  }

  std::vector<std::string> check = {"check"};
  check.insert(check.end(), sources.begin(), sources.end());
  const HeadlessRun checked = quorlen(folder, check);
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(
      checked.err,
      written(lcm + factor + cross, "into a group or a folder of program files it is written") +
          "GAME.txt: error: the program name game is already that of "
          "BACKUP.8xg(GAME): into a group or a folder of program files this one is not "
          "written\n" +
          second + summary);

  // A folder of text keeps every name, as check's messages say: the calls only get warnings.
  std::filesystem::create_directory(folder.path() / "text");
  const HeadlessRun text =
      quorlen(folder, {"convert", "--to", "txt", "BACKUP.8xg", "CROSSP3D_TEXT.txt", "text"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(testing::namesIn(folder.path() / "text"),
            (std::vector<std::string>{"CROSSP3D_TEXT.txt", "FACTOR.txt", "GAME.txt", "LCM.txt",
                                      "LCM83.txt", "START.txt"}));
  EXPECT_EQ(text.err.find("is written as"), std::string::npos) << text.err;
  EXPECT_NE(text.err.find("BACKUP.8xg(START):1: warning: prgmLCM calls lcm(), a name the TI-89 "
                          "keeps for itself"),
            std::string::npos)
      << text.err;

  // Into a group file the names are the same, under the same sources.
  convert.back() = "ALL.89g";
  const HeadlessRun grouped = quorlen(folder, convert);
  EXPECT_EQ(grouped.status, 1);
  EXPECT_TRUE(grouped.err.starts_with(written(lcm + factor + cross, "it is written")))
      << grouped.err;
  EXPECT_TRUE(grouped.err.ends_with(second + summary)) << grouped.err;

  // The exact conversion names its files alike, but leaves the calls to the translation.
  std::filesystem::create_directory(folder.path() / "exact");
  std::vector<std::string> exact = convert;
  exact.back() = "exact";
  exact.insert(exact.begin() + 1, "--exact");
  const HeadlessRun asIs = quorlen(folder, exact);
  EXPECT_EQ(asIs.status, 1);
  EXPECT_TRUE(asIs.err.starts_with(
      "BACKUP.8xg(LCM): warning: the TI-89 keeps the name lcm for itself: it is written as lcm1; "
      "with --exact its prgm calls stay as written\n"))
      << asIs.err;
  EXPECT_NE(asIs.err.find("BACKUP.8xg(START):1: warning: the TI-89 rejects this or runs it "
                          "otherwise (translated without --exact: the call takes the free name "
                          "that its program got in the collection) [programs]\n"),
            std::string::npos)
      << asIs.err;
  EXPECT_EQ(testing::namesIn(folder.path() / "exact"), testing::namesIn(folder.path() / "out"));

  // A single target keeps its error, which names the free name.
  const HeadlessRun single = quorlen(folder, {"convert", "--to", "89p", "lcm.txt", "-"});
  EXPECT_EQ(single.status, 1);
  EXPECT_EQ(single.err,
            "lcm.txt: error: the TI-89 keeps the name lcm for itself (a command, a function or a "
            "system variable): the program needs another name, such as lcm83\n");
}

// A variable stored without a name becomes a file that can be seen, never a hidden ".89p".
TEST(CollectionNames, AVariableWithoutANameGetsOneWithAWarning) {
  testing::TempFolder folder;
  folder.write("BACKUP.8xg", ti83FileOf({programEntry(kHello, ""), programEntry(kCount, "BACKUP1"),
                                         programEntry(kCount, "")}));
  folder.write("ONE.8xp", ti83FileOf({programEntry(kHello, "")}));
  std::filesystem::create_directory(folder.path() / "out");
  const HeadlessRun run = quorlen(folder, {"convert", "BACKUP.8xg", "ONE.8xp", "out"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "BACKUP.8xg(BACKUP2): warning: the variable has no name: it is called BACKUP2 here\n"
            "BACKUP.8xg(BACKUP3): warning: the variable has no name: it is called BACKUP3 here\n"
            "ONE.8xp: warning: the variable has no name: it is called NONAME here\n"
            "4 programs: 4 converted, 0 failed\n");
  EXPECT_EQ(testing::namesIn(folder.path() / "out"),
            (std::vector<std::string>{"backup1.89p", "backup2.89p", "backup3.89p", "noname.89p"}));

  // A single target file gives the program its own name, and the warning says so.
  for (const char* target : {"GAME.89p", "GAME.txt"}) {
    SCOPED_TRACE(target);
    const HeadlessRun single = quorlen(folder, {"convert", "ONE.8xp", target});
    EXPECT_EQ(single.status, 0) << single.err;
    EXPECT_EQ(single.err,
              "ONE.8xp: warning: the variable has no name: it takes the target's name\n");
    EXPECT_EQ(folder.read(target)->find("NONAME"), std::string::npos);
  }
}

}  // namespace
}  // namespace quorlen::e2e
