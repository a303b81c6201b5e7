// The built program with its key stream on stdin: target files, the screen dump, exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/expected_files.h"
#include "support/child_process.h"

namespace quorlen::e2e {
namespace {

// A screen dump must be exactly 25 lines, each ended by "\n".
std::vector<std::string> screenOf(const HeadlessRun& run) {
  // EXPECT, not ASSERT, in these checks: a fatal assertion needs a function that returns void.
  // After a failure the helper therefore goes on and still hands its caller a screen to compare.
  EXPECT_FALSE(run.timedOut);
  // The count alone would accept loose text after the 25th newline; together with the next check,
  // that the last byte is a newline, it rules out an unfinished 26th line.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 25) << run.out;
  EXPECT_TRUE(!run.out.empty() && run.out.back() == '\n');
  std::vector<std::string> lines = dumpLines(run.out);
  // A fixed length of 25 matches what rowsWith() and listed() build, so the vectors compare row by
  // row even when the dump had the wrong number of lines.
  lines.resize(25);
  return lines;
}

// What the dump shows of lines printed one after another from the top of a cleared screen: the
// last 23 of them on rows 1 to 23 once they have scrolled, trailing spaces removed.
std::vector<std::string> listed(const std::vector<std::string>& printed) {
  std::vector<std::string> rows(25);
  const std::size_t first = printed.size() > 23 ? printed.size() - 23 : 0;
  for (std::size_t i = first; i < printed.size(); ++i) {
    std::string line = printed[i];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    rows[i - first] = line;
  }
  return rows;
}

// Builds a whole expected screen from its few filled rows, the rest being empty. Rows count from 1
// as on the screen and must lie within 1 to 25, since the index is not checked.
std::vector<std::string> rowsWith(std::vector<std::pair<int, std::string>> shown) {
  std::vector<std::string> rows(25);
  for (auto& [row, text] : shown) rows[static_cast<std::size_t>(row - 1)] = text;
  return rows;
}

// One screen row from texts placed at their columns, trailing spaces removed as in the dump.
std::string row(std::initializer_list<std::pair<int, std::string_view>> texts) {
  // The line starts as 80 blanks, and each text overwrites as many of them as it is long, so later
  // texts keep their columns. ABC.txt at column 23 takes indexes 22 to 28.
  std::string line(80, ' ');
  for (const auto& [column, text] : texts) {
    line.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  }
  // On a blank line find_last_not_of() gives npos, and npos + 1 wraps to 0, so the whole line is
  // erased and the row is empty.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// GoogleTest makes a new fixture object for each test, so each starts with a folder of its own
// holding just DEMO.txt, and the checks of names() can list exactly what the run left.
class Headless : public ::testing::Test {
 protected:
  void SetUp() override { folder.write("DEMO.txt", sourceFile("examples/DEMO.txt")); }
  testing::TempFolder folder;
};

TEST_F(Headless, ConvertsTheDemoExample) {
  // The keys answer the screens in order: the output name, the input name, then k for the wait at
  // the end.
  const HeadlessRun run = runHeadless(folder.path(), "DEMO89\rDEMO\rk");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(folder.read("DEMO89.txt"), crlf(kDemo89));
  EXPECT_EQ(folder.read("DEMO.txt"), sourceFile("examples/DEMO.txt"));
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"DEMO.txt", "DEMO89.txt"}))
      << "the work files are deleted";
  // The finished screen lists the whole target between a heading and the prompt; listed() then
  // keeps the part still visible after scrolling.
  std::vector<std::string> printed = {"FINISHED PROGRAM (PRESS ANY KEY)", ""};
  printed = printed + kDemo89 + std::vector<std::string>{"", "(Press any key to continue)"};
  EXPECT_EQ(screenOf(run), listed(printed));
}

TEST_F(Headless, ConvertsTheCountExample) {
  folder.write("COUNT.txt", sourceFile("examples/COUNT.txt"));
  // Enter also serves as the last key: the first \r after count ends the name, the second ends the
  // final wait.
  const HeadlessRun run = runHeadless(folder.path(), "count89\rcount\r\r");
  EXPECT_EQ(run.status, 0) << run.err;
  // The name matches COUNT.txt regardless of case; the three special bytes become escapes.
  const std::string arrow = "\\->\\";
  // The header carries the names as typed, in small letters, not the spelling of COUNT.txt on
  // disk. The target is compared byte for byte, so the trailing spaces in lines such as "If MS= 1
  // " belong to the expected text.
  const std::vector<std::string> expected =
      header("count", "count89") +
      std::vector<std::string>{"ClrIO",
                               "0" + arrow + "N",
                               "Repeat N=5",
                               "N+1" + arrow + "N",
                               "Disp \"     \"&N",
                               "End",
                               "While N>0",
                               "If N\\!=\\3 Then",
                               "Output 2+19,9+N,\"*\"",
                               "EndIf",
                               "N-1" + arrow + "N",
                               "EndWhile",
                               "Dialog",
                               "Title \"AGAIN?\"",
                               "Text \"\"",
                               "DropDown \"Please Select:\",{\"YES\",\"NO\"},MS",
                               "Text \"\"",
                               "EndDlog",
                               "If MS= 1 ",
                               "Goto A",
                               "If MS= 2 ",
                               "Goto B",
                               "Lbl A",
                               "Disp \"     \"&\"ONCE MORE\"",
                               "Lbl B"} +
      kFooter;
  EXPECT_EQ(folder.read("count89.txt"), crlf(expected));
  // Names are expected in byte order, capitals before small letters, which puts count89.txt last.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"COUNT.txt", "DEMO.txt", "count89.txt"}));
}

TEST_F(Headless, ExitEndsWithGoodByeAndLeavesTheEmptyTarget) {
  const HeadlessRun run = runHeadless(folder.path(), "out\rexit\r");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(screenOf(run), rowsWith({{1, "Good Bye"}}));
  // The output name is accepted before the input name is asked for, so the new target already
  // exists when exit is typed. read() gives an optional, and an empty optional never equals "", so
  // this also fails if the file is absent.
  EXPECT_EQ(folder.read("out.txt"), "");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"DEMO.txt", "out.txt"}));
}

TEST_F(Headless, MissingFileThenTheRightOne) {
  // The D that ends the wait on the file-not-found screen is the first letter of DEMO.
  const HeadlessRun run = runHeadless(folder.path(), "DEMO89\rnope\rDEMO\rk");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(folder.read("DEMO89.txt"), crlf(kDemo89));
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"DEMO.txt", "DEMO89.txt"}));
}

TEST_F(Headless, KeysRunningOutEndWithStatus2AndTheScreenAsItStood) {
  struct Case {
    std::string keys;
    std::vector<std::string> screen;
  };
  const std::string box = row({{10, "***************************"}});
  // The streams stop on the output-name screen, the input-name screen and the file-not-found
  // screen. The name being typed is shown in capitals (ab, c gives ABC.txt), while one already
  // accepted keeps its letters (game.txt). The label "*Output File:" fills columns 10 to 22, hence
  // the name at 23. The braces in the first stream keep its zero byte, at which a plain literal
  // would end.
  const std::vector<Case> cases = {
      // An extended key whose scan code is a capital letter (Up: 0, 72) is no letter.
      {"ab" + std::string{'\0', 'H'} + "c",
       rowsWith({{1, "Quorlen By Orvane!"},
                 {2, "WHAT IS THE PROGRAM NAME TO BE OUTPUTTED TO?:(C:\\*.TXT) Enter= Continue"},
                 {3, "File Name:"},
                 {7, box},
                 {8, row({{10, "*Output File:"}, {23, "ABC.txt"}, {36, "*"}})},
                 {9, box},
                 {11, box},
                 {12, row({{10, "*Input File: C:\\?.TXT     *"}})},
                 {13, box}})},
      {"game\r1",
       rowsWith({{1, "WHAT IS THE PROGRAM NAME TO BE CONVERTED?:(C:\\*.TXT) Enter= Continue"},
                 {2, "File Name:"},
                 {7, box},
                 {8, row({{10, "*Input File:"}, {23, "1.txt"}, {36, "*"}})},
                 {9, box},
                 {11, box},
                 {12, row({{10, "*OutPut File: game.txt"}, {36, "*"}})},
                 {13, box}})},
      {"game\rnope\r",
       rowsWith({{1, "Error: File Not Found Please retype file name or type exit to quit."},
                 {2, "PRESS ANYKEY TO CONTINUE"}})},
  };
  for (const Case& c : cases) {
    const HeadlessRun run = runHeadless(folder.path(), c.keys);
    EXPECT_EQ(run.status, 2) << c.keys;
    EXPECT_EQ(screenOf(run), c.screen) << c.keys;
  }
}

// A fatal error: the message under what the failing step printed, a key, status 1; the work
// files and the target as far as it was written stay on disk.
TEST_F(Headless, FatalErrors) {
  struct Case {
    const char* what;
    std::string source;
    std::vector<std::string> screen;
    std::string target;
  };
  const std::string fatal = "A Fatal Error has occured and will now end this program";
  // The first source fails after the header and ClrIO have reached the target, so these remain
  // without the footer. The second fails in the first pass, before any target line is written: the
  // target is empty, and the message of that pass stands above the error.
  const std::vector<Case> cases = {
      {"Output( with one argument, last line", "ClrHome\r\nOutput(3\r\n", rowsWith({{1, fatal}}),
       crlf(header("bad", "out") + std::vector<std::string>{"ClrIO"})},
      {"menu option without a label", "Menu(\"T\",\"A\")\r\n",
       rowsWith({{1, "FIXING MENU..."}, {2, fatal}}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder for each case, because a failed run leaves its work files: in a shared one, the
    // exists() checks below could pass on those of the case before.
    testing::TempFolder here;
    here.write("bad.txt", c.source);
    const HeadlessRun run = runHeadless(here.path(), "out\rbad\rk");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(screenOf(run), c.screen);
    EXPECT_EQ(here.read("out.txt"), c.target);
    EXPECT_TRUE(here.exists("outsput.txt"));
    EXPECT_TRUE(here.exists("outsput2.txt"));
    EXPECT_EQ(here.read("bad.txt"), c.source);

    // Without the key the stream runs out on the fatal-error wait.
    EXPECT_EQ(runHeadless(here.path(), "out\rbad\r").status, 2);
  }
}

TEST_F(Headless, UnbalancedBlocks) {
  struct Case {
    const char* what;
    std::string source;
    std::vector<std::string> screen;
    std::string target;
  };
  const std::vector<Case> cases = {
      {"an End too many", "ClrHome\r\nEnd\r\n",
       rowsWith({{1, "Please Check Your code for If Then/End Statements"},
                 {2, "There is more End's than For's Then's or While's"},
                 {3, "Please Check"},
                 {4, "On Line: 2"}}),
       crlf(header("blocks", "out") + std::vector<std::string>{"ClrIO"})},
      {"two blocks left open", "For(I,1,5)\r\nIf A:Then\r\nDisp A\r\n",
       rowsWith({{1, "Please Check Your code for If Then/End Statements"},
                 {2, "There are more Then's, For's, While's"},
                 {3, "Please Look At the Following"},
                 {4, "FOR On Line: 1"},
                 {5, "THEN On Line: 2"}}),
       crlf(header("blocks", "out") +
            std::vector<std::string>{"For I,1,5", "If A Then", "Disp \"     \"&A"} + kFooter)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder here;
    here.write("blocks.txt", c.source);
    const HeadlessRun run = runHeadless(here.path(), "out\rblocks\rk");
    // Status 1 holds for both cases, even where the target was written to its end.
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(screenOf(run), c.screen);
    EXPECT_EQ(here.read("out.txt"), c.target);
    EXPECT_TRUE(here.exists("outsput.txt"));
    EXPECT_TRUE(here.exists("outsput2.txt"));
  }
}

}  // namespace
}  // namespace quorlen::e2e
