// quorlen convert on the built program: targets, messages, statuses, and the files of the
// folder before and after.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calc/ti89_program.h"
#include "cli/convert_runs.h"
#include "support/child_process.h"
#include "support/text_files.h"
#include "support/ti83_encoder.h"

namespace quorlen::e2e {
namespace {

using quorlen::testing::linesOf;
using quorlen::testing::textFile;

// The helper convert adds --exact, so this compares the exact conversion with what the typed run
// writes for the same source.
TEST(ConvertCommand, TextTargetIsWhatTheInteractiveRunWrites) {
  testing::TempFolder folder;
  folder.write("GAME.txt", kGame);
  const HeadlessRun run = convert(folder, {"GAME.txt", "OUT.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");

  // A folder of its own, so that both runs can write the name OUT.txt without one replacing the
  // other's.
  testing::TempFolder typed;
  typed.write("GAME.txt", kGame);
  // The target's name is typed before the source's, both without their extension.
  const HeadlessRun interactive = runHeadless(typed.path(), "OUT\rGAME\rx");
  ASSERT_EQ(interactive.status, 0) << interactive.err;
  EXPECT_EQ(folder.read("OUT.txt"), typed.read("OUT.txt"));
  // This also shows that OUT.txt exists, which the comparison above does not: two missing files
  // would compare equal.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"GAME.txt", "OUT.txt"}))
      << "no work file is left";
}

TEST(ConvertCommand, WarningsNameTheSourceLineAndTheStatusStaysZero) {
  testing::TempFolder folder;
  folder.write("GAME.txt", kGame);
  const HeadlessRun run = convert(folder, {"GAME.txt", "game.89p"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines;
  // Thirty characters reach just past "the TI-89", so the check covers file, line and order but
  // not the rest of the wording.
  for (const std::string& line : dumpLines(run.err)) lines.push_back(line.substr(0, 30));
  // Repeat K: no Repeat, and K no condition, on the TI-89; getKey; the Repeat's End.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "GAME.txt:3: warning: the TI-89", "GAME.txt:3: warning: the TI-89",
                       "GAME.txt:4: warning: the TI-89", "GAME.txt:5: warning: the TI-89"}));
  // Warnings do not stop the target from being written.
  EXPECT_TRUE(folder.exists("game.89p"));
}

// The same program as a TI-83 Plus program file converts to the same bytes, both targets.
TEST(ConvertCommand, ProgramFileConvertsLikeItsText) {
  testing::TempFolder folder;
  // The text's targets go into a folder of their own under the same file names. A .89p file holds
  // a program name taken from its file name, so differently named targets would differ in their
  // bytes.
  std::filesystem::create_directory(folder.path() / "text");
  folder.write("text/GAME.txt", kGame);
  folder.write("GAME.8xp", quorlen::testing::ti83ProgramFileOf(kGame));
  // A program file is known by its contents, whatever its name.
  folder.write("GAME.dat", quorlen::testing::ti83ProgramFileOf(kGame));
  for (const char* target : {"OUT.txt", "out.89p"}) {
    SCOPED_TRACE(target);
    const std::string fromText = std::string("text/") + target;
    EXPECT_EQ(convert(folder, {"text/GAME.txt", fromText}).status, 0);
    const HeadlessRun run = convert(folder, {"GAME.8xp", target});
    EXPECT_EQ(run.status, 0) << run.err;
    // Without this, two missing targets would pass the comparison below.
    ASSERT_TRUE(folder.read(fromText).has_value());
    EXPECT_EQ(folder.read(target), folder.read(fromText));
    // This run replaces the target of the run before it. The status matters here, as a run that
    // failed would leave the earlier, matching bytes in place.
    EXPECT_EQ(convert(folder, {"GAME.dat", target}).status, 0);
    EXPECT_EQ(folder.read(target), folder.read(fromText));
  }
}

// A program file names the tokens of later models itself, also those that read like variables.
TEST(ConvertCommand, ProgramFileWarnsOfEachLaterTokenOnItsLine) {
  testing::TempFolder folder;
  const std::string program =
      textFile({"ClrHome", "toString(A)" + kArrow + "Str1:toString(B)", "BLUE" + kArrow + "C"});
  // Spelled longest match first, BLUE is the colour token.
  folder.write("NEW.8xp", quorlen::testing::ti83ProgramFileOf(program));
  folder.write("NEW.txt", program);
  const HeadlessRun file = convert(folder, {"NEW.8xp", "A.txt"});
  EXPECT_EQ(file.status, 0);
  std::vector<std::string> lines;
  // Twenty-four characters are enough to tell which token or message each warning opens with.
  for (const std::string& line : dumpLines(file.err)) lines.push_back(line.substr(0, 24));
  // BLUE→C cannot be read as a statement, and BLUE is of a later model: that warning comes first
  // on its line.
  EXPECT_EQ(lines, (std::vector<std::string>{"NEW.8xp:2: warning: toSt", "NEW.8xp:3: warning: BLUE",
                                             "NEW.8xp:3: warning: the "}));
  // As text, BLUE is four variables multiplied (which the TI-89 would read as one name); the
  // line holding toString( twice has one warning of it, worded as from the program file.
  std::filesystem::create_directory(folder.path() / "text");
  // Written beside the first result, not over it, because the two are compared at the end.
  const HeadlessRun text = convert(folder, {"NEW.txt", "text/A.txt"});
  EXPECT_EQ(text.status, 0);
  const std::vector<std::string> textLines = dumpLines(text.err);
  const std::vector<std::string> fileLines = dumpLines(file.err);
  ASSERT_EQ(textLines.size(), 2u) << text.err;
  ASSERT_FALSE(fileLines.empty());
  // Both source names have seven characters, so cutting them off leaves the text from ":2:" on,
  // which must be the same from either source.
  EXPECT_EQ(textLines[0].substr(7), fileLines[0].substr(7));
  EXPECT_TRUE(textLines[0].ends_with(" [reading]")) << textLines[0];
  EXPECT_TRUE(textLines[1].starts_with("NEW.txt:3: warning: the ")) << textLines[1];
  // The sources differ in their warnings but not in what they convert to.
  EXPECT_EQ(folder.read("A.txt"), folder.read("text/A.txt"));
}

// A later model's token gets one warning whatever the source: the same words and rule, first
// among its line's messages (also after another statement's on the line), in every command.
TEST(ConvertCommand, LaterTokenWarningIsTheSameFromTextAndProgramFile) {
  testing::TempFolder folder;
  const std::string program = textFile({"ClrHome", "Disp A+:setDate(2024,1,checkTmr(0",
                                        "Text(-1,1,1,checkTmr(1", "Disp 1:setTime(1,2,3)"});
  folder.write("NEW.8xp", quorlen::testing::ti83ProgramFileOf(program));
  folder.write("NEW.txt", program);
  const std::vector<std::vector<std::string>> commands = {
      {"convert", "SOURCE", "OUT.txt"},
      {"convert", "--exact", "SOURCE", "OUT.txt"},
      {"check", "SOURCE"},
      {"check", "--exact", "SOURCE"}};
  // Taken by value, since the source name is replaced in the list during the two passes.
  for (std::vector<std::string> args : commands) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    std::vector<std::string> messages[2];
    int status[2] = {-1, -1};
    for (int k = 0; k < 2; ++k) {
      const std::string source = k == 0 ? "NEW.txt" : "NEW.8xp";
      // The first pass turns "SOURCE" into "NEW.txt". The list keeps that change, so the second
      // pass has to look for "NEW.txt" to put "NEW.8xp" in its place.
      std::replace(args.begin(), args.end(), std::string(k == 0 ? "SOURCE" : "NEW.txt"), source);
      std::vector<std::string> argv = args;
      argv.insert(argv.begin(), QUORLEN_BINARY);
      const HeadlessRun run = runProcess(folder.path(), argv, "", std::chrono::seconds(60));
      status[k] = run.status;
      for (const std::string& line : dumpLines(run.err)) {
        // Removes the source name, the one part that may differ. The minimum keeps substr from
        // throwing on a line shorter than the name.
        messages[k].push_back(line.substr(std::min(line.size(), source.size())));
      }
    }
    EXPECT_EQ(status[0], status[1]);
    EXPECT_EQ(messages[0], messages[1]);
    // Lines 2, 3 and 4 open with their later tokens' warnings.
    const std::string later = ": warning: ";
    std::vector<std::string> heads;
    long lastLine = 0;
    // One source's messages are enough, as the two lists were just compared.
    for (const std::string& m : messages[0]) {
      // A message now begins like ":2: warning:", so the number starts at index 1 and stol stops
      // at the colon after it.
      const long line = std::stol(m.substr(1));
      // Keeps the first message of each line, cut after its first bracket: ":2: warning:
      // setDate(". This relies on a line's messages standing together. A message without a bracket
      // gives an empty head, since npos + 1 is 0, and the comparison below fails.
      if (line != lastLine) heads.push_back(m.substr(0, m.find('(', 3) + 1));
      lastLine = line;
      if (m.find("of later models") != std::string::npos) {
        EXPECT_TRUE(m.ends_with("write one by hand [reading]")) << m;
      }
    }
    EXPECT_EQ(heads, (std::vector<std::string>{":2: warning: setDate(", ":3: warning: checkTmr(",
                                               ":4: warning: setTime("}));
  }
}

// Builds the expected program file from the text target's lines, so the two kinds of target must
// hold the same conversion. It also shows that the extension may be in capitals and that the
// program's name is put in lower case: Game_2.89P holds "game_2".
TEST(ConvertCommand, ProgramFileTargetHoldsTheConvertedLines) {
  testing::TempFolder folder;
  folder.write("GAME.txt", kGame);
  ASSERT_EQ(convert(folder, {"GAME.txt", "GAME.txt.out.txt"}).status, 0);
  ASSERT_EQ(convert(folder, {"GAME.txt", "Game_2.89P"}).status, 0);
  std::vector<std::string> lines = linesOf(folder.read("GAME.txt.out.txt").value());
  // Drops the text file's framing, four lines in front and two at the end, which leaves the
  // program's own lines. The vector must hold at least six lines for this.
  lines = std::vector<std::string>(lines.begin() + 4, lines.end() - 2);
  EXPECT_EQ(folder.read("Game_2.89P"), ti89ProgramFile("game_2", lines));
}

// One conversion that must fail. In the cases below, status 1 goes with a source or target that
// cannot be read, converted or written, and 64 with a usage error.
struct Failure {
  // Also becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  // An empty source or target is left out of the command line; an option may stand here too.
  std::string source;
  std::string target;
  int status;
  std::string message;  // the start of a line on standard error
};

// GoogleTest finds this by argument lookup, so it has to stay in Failure's namespace. Without it a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const Failure& f, std::ostream* os) {
  *os << f.name;
}

class Failures : public ::testing::TestWithParam<Failure> {};

// Nothing is written, an existing target stays as it was, and no file is left behind.
TEST_P(Failures, LeaveTheFolderAsItWas) {
  // Every case gets the same full set of files, so a case needs only its two names and the
  // expected outcome.
  const Failure& f = GetParam();
  testing::TempFolder folder;
  folder.write("GOOD.txt", kGame);
  folder.write("BAD.txt", textFile({"ClrHome", "If A:Then", "Output(1,\"X\")"}));
  folder.write("OPEN.txt", textFile({"ClrHome", "While 1", "If A:Then", "End"}));
  std::string damaged = quorlen::testing::ti83ProgramFileOf(kGame);
  // A single changed bit, with the size as it was, must be enough for the file to be refused.
  damaged[60] = static_cast<char>(damaged[60] ^ 1);
  folder.write("DAMAGED.8xp", damaged);
  folder.write("ASM.8xp", quorlen::testing::ti83ProgramFile("\xBB\x6D\xC9"));
  folder.write("LIST.8xp", quorlen::testing::ti83ProgramFile("\x01\x00", 0x01));
  folder.write("NOTOKEN.8xp", quorlen::testing::ti83ProgramFile("\x2A\x41\x3F\xBB\xFF"));
  folder.write("OLD.txt", "the old target\r\n");
  folder.write("OLD.89p", "the old target\r\n");
  ::symlink("GOOD.txt", (folder.path() / "LINK.txt").c_str());
  // Taken once all the files and the link are in place, so a name that the run adds or removes
  // shows up below.
  const std::vector<std::string> before = folder.names();

  std::vector<std::string> args;
  if (!f.source.empty()) args.push_back(f.source);
  if (!f.target.empty()) args.push_back(f.target);
  const HeadlessRun run = convert(folder, args);
  EXPECT_EQ(run.status, f.status);
  // Other messages may come first, but this one must begin a line; the same words in the middle of
  // a line do not count.
  EXPECT_TRUE(run.err.starts_with(f.message) || run.err.find("\n" + f.message) != std::string::npos)
      << run.err;
  EXPECT_EQ(folder.names(), before);
  // The list of names cannot show a changed file, so the contents are compared as well. GOOD.txt
  // is among them because two cases name it as their target, once as "./GOOD.txt" and once through
  // LINK.txt.
  EXPECT_EQ(folder.read("OLD.txt"), "the old target\r\n");
  EXPECT_EQ(folder.read("OLD.89p"), "the old target\r\n");
  EXPECT_EQ(folder.read("GOOD.txt"), kGame);
}

// Gives each test its case's name, as in LeaveTheFolderAsItWas/OutputError, where GoogleTest would
// otherwise use a number.
std::string failureName(const ::testing::TestParamInfo<Failure>& info) {
  return info.param.name;
}

// The cases up to MissingFolder end with status 1, those from SameFile on with 64. A case that
// needs an existing target uses OLD.txt or OLD.89p, which shows that the failure leaves it alone.
INSTANTIATE_TEST_SUITE_P(
    EachKind, Failures,
    ::testing::Values(
        Failure{"OutputError", "BAD.txt", "OLD.txt", 1, "BAD.txt:3: error: Output( needs"},
        Failure{"OpenBlocks", "OPEN.txt", "OLD.89p", 1, "OPEN.txt:2: error: While is never"},
        Failure{"DamagedFile", "DAMAGED.8xp", "OLD.txt", 1, "DAMAGED.8xp: error: "},
        Failure{"AssemblyProgram", "ASM.8xp", "OLD.txt", 1, "ASM.8xp: error: "},
        Failure{"NotAProgram", "LIST.8xp", "OLD.txt", 1, "LIST.8xp: error: "},
        Failure{"NoToken", "NOTOKEN.8xp", "OLD.txt", 1, "NOTOKEN.8xp:2: error: "},
        Failure{"MissingSource", "NONE.txt", "OLD.txt", 1, "NONE.txt: error: No such file"},
        Failure{"MissingFolder", "GOOD.txt", "none/OUT.txt", 1,
                "none/OUT.txt: error: cannot write"},
        Failure{"SameFile", "GOOD.txt", "./GOOD.txt", 64,
                "quorlen convert: SOURCE and TARGET are the same"},
        Failure{"SameFileThroughALink", "GOOD.txt", "LINK.txt", 64,
                "quorlen convert: SOURCE and TARGET"},
        Failure{"OtherExtension", "GOOD.txt", "OUT.8xp", 64, "quorlen convert: TARGET must end in"},
        Failure{"NameBeginsWithADigit", "GOOD.txt", "1GAME.89p", 64,
                "quorlen convert: \"1game\" is no TI-89"},
        Failure{"NameTooLong", "GOOD.txt", "ABCDEFGHI.89p", 64,
                "quorlen convert: \"abcdefghi\" is no"},
        Failure{"NoTarget", "GOOD.txt", "", 64, "quorlen convert: SOURCE and TARGET are needed"},
        Failure{"UnknownOption", "--fast", "OUT.txt", 64,
                "quorlen convert: unknown option --fast"}),
    failureName);

// The helper puts --exact in front, so this also shows that help is given after another option and
// without SOURCE or TARGET.
TEST(ConvertCommand, HelpExplainsTheCommand) {
  testing::TempFolder folder;
  const HeadlessRun run = convert(folder, {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(
      run.out.starts_with("usage: quorlen convert [--exact] [--verbose] [--model 89|92p|v200]\n"
                          "                       [--to 89p|9xp|v2p|txt] [--name NAME] [-j N]\n"
                          "                       SOURCE... TARGET\n"))
      << run.out;
  for (const char* example :
       {"quorlen convert GAME.8xp GAME.89p", "quorlen convert backup.8xg ~/ti89/",
        "cat GAME.8xp | quorlen convert - - --to txt"}) {
    EXPECT_NE(run.out.find(example), std::string::npos) << example;
  }
  EXPECT_EQ(run.err, "");
  // The folder was empty at the start, and asking for help must create nothing in it.
  EXPECT_TRUE(folder.names().empty());
}

}  // namespace
}  // namespace quorlen::e2e
