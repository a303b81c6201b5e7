// The program in a real terminal (tmux panes of 80 x 25 and 80 x 24, several terminal types):
// the screens and colours as a user sees them, the keys as a terminal sends them, and the
// terminal and the last screen as the program leaves them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/errors.h"
#include "e2e/expected_files.h"
#include "support/child_process.h"
#include "support/tmux_session.h"
#include "terminal/terminal.h"

namespace quorlen::e2e {
namespace {

// Line mode and echo are back: stty -a lists "icanon" and "echo" without a leading "-".
void expectLineMode(const std::string& stty) {
  ASSERT_FALSE(stty.empty()) << "no terminal settings were recorded";
  EXPECT_TRUE(std::regex_search(stty, std::regex("(^|[ ;\n])icanon([ ;\n]|$)"))) << stty;
  EXPECT_TRUE(std::regex_search(stty, std::regex("(^|[ ;\n])echo([ ;\n]|$)"))) << stty;
}

class InTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    drive.write("DEMO.txt", sourceFile("examples/DEMO.txt"));
    // Found on PATH as after an install, so that its hint names it "quorlen".
    PaneOptions options;
    options.environment = "PATH='" + pathWithTheProgram() + "'";
    session = TmuxSession::start(scratch, drive.path(), options);
    if (!session) GTEST_SKIP() << "no terminal to be had: tmux is missing or cannot start";
  }

  // The rows of the pane, for failure messages.
  std::string shown() const {
    std::string all;
    for (const std::string& row : session->screen()) all += "|" + row + "\n";
    return all;
  }

  testing::TempFolder scratch;  // tmux socket, status, stty
  testing::TempFolder drive;    // the program's current folder
  std::unique_ptr<TmuxSession> session;
};

TEST_F(InTerminal, ConvertsTheDemoAndRestoresTheTerminal) {
  // Each wait is for the last thing a screen draws: the name field.
  ASSERT_TRUE(session->waitFor("*Output File:*.txt")) << shown();
  std::vector<std::string> rows = session->screen();
  EXPECT_EQ(rows[0], "Quorlen By Orvane!");
  EXPECT_EQ(rows[2], "File Name:");
  EXPECT_EQ(rows[7], "         *Output File:*.txt        *");
  EXPECT_EQ(session->paneFormat("#{pane_width}x#{pane_height}"), "80x25");

  session->type("demo89");
  ASSERT_TRUE(session->waitFor("*Output File:DEMO89.txt")) << shown();
  session->press("BSpace");
  ASSERT_TRUE(session->waitFor("*Output File:DEMO8.txt ")) << shown();
  session->type("9");
  session->press("Up");  // a cursor key is ignored
  session->press("Enter");
  ASSERT_TRUE(session->waitFor("*Input File: *.txt")) << shown();
  rows = session->screen();
  EXPECT_EQ(rows[0], "WHAT IS THE PROGRAM NAME TO BE CONVERTED?:(C:\\*.TXT) Enter= Continue");
  EXPECT_EQ(rows[11], "         *OutPut File: demo89.txt  *");
  EXPECT_EQ(drive.read("demo89.txt"), "") << "the target exists, empty, once the name is in";

  session->type("DEMO");
  session->press("Enter");
  ASSERT_TRUE(session->waitFor("(Press any key to continue)")) << shown();
  rows = session->screen();
  EXPECT_EQ(rows[0], "For I,1,5") << shown();
  EXPECT_EQ(rows[20], "\\STOP92\\") << shown();
  EXPECT_TRUE(drive.exists("outsput.txt")) << "the work files go only after the last key";
  const std::vector<std::string> listing = rows;

  session->type("x");
  const std::optional<int> status = session->exitStatus();
  ASSERT_TRUE(status.has_value()) << shown();
  EXPECT_EQ(*status, 0);
  // The listing stays as it was, down to its last row with text; on the row after it, the
  // line about what the TI-89 rejects in the target: nothing scrolled away.
  EXPECT_EQ(listing[22], "(Press any key to continue)");
  std::vector<std::string> expected = listing;
  expected[23] = "quorlen: 1 line to translate for TI-89: quorlen convert DEMO.txt demo89.txt";
  EXPECT_EQ(session->screen(), expected) << shown();
  EXPECT_EQ(session->paneFormat("#{cursor_x},#{cursor_y}"), "0,24");
  EXPECT_EQ(drive.read("demo89.txt"),
            crlf(std::vector<std::string>(kDemo89.begin(), kDemo89.begin() + 3) +
                 std::vector<std::string>{"\\FILE=demo89.89P"} +
                 std::vector<std::string>(kDemo89.begin() + 4, kDemo89.end())));
  EXPECT_EQ(drive.names(), (std::vector<std::string>{"DEMO.txt", "demo89.txt"}));
  expectLineMode(session->settingsAfterExit());
  EXPECT_EQ(session->paneFormat("#{cursor_flag}"), "1") << "the cursor is visible again";
}

TEST_F(InTerminal, CtrlCDuringNameEntryEndsCleanly) {
  ASSERT_TRUE(session->waitFor("*Output File:*.txt")) << shown();
  session->type("out");
  session->press("Enter");
  ASSERT_TRUE(session->waitFor("*Input File: *.txt")) << shown();
  session->type("ab");
  ASSERT_TRUE(session->waitFor("*Input File: AB.txt")) << shown();
  session->press("C-c");
  const std::optional<int> status = session->exitStatus();
  ASSERT_TRUE(status.has_value()) << shown();
  EXPECT_EQ(*status, 130);
  EXPECT_EQ(drive.names(), (std::vector<std::string>{"DEMO.txt", "out.txt"}));
  EXPECT_EQ(drive.read("out.txt"), "");
  expectLineMode(session->settingsAfterExit());
  EXPECT_EQ(session->paneFormat("#{cursor_flag}"), "1");
}

TEST_F(InTerminal, CtrlCAtTheFatalErrorWritesWhatTheChannelsHeld) {
  // The second pass fails on the Output( line with the target file open for writing.
  drive.write("bad.txt", "ClrHome\r\nOutput(3\r\n");
  ASSERT_TRUE(session->waitFor("*Output File:*.txt")) << shown();
  session->type("out");
  session->press("Enter");
  ASSERT_TRUE(session->waitFor("*Input File: *.txt")) << shown();
  session->type("bad");
  session->press("Enter");
  ASSERT_TRUE(session->waitFor("A Fatal Error has occured and will now end this program"))
      << shown();
  session->press("C-c");
  const std::optional<int> status = session->exitStatus();
  ASSERT_TRUE(status.has_value()) << shown();
  EXPECT_EQ(*status, 130);
  EXPECT_EQ(drive.read("out.txt"), crlf(header("bad", "out") + std::vector<std::string>{"ClrIO"}));
  EXPECT_TRUE(drive.exists("outsput.txt"));
  expectLineMode(session->settingsAfterExit());
}

// Whatever the terminal's description lists, the keys a terminal sends are read whole: keys
// without a PC key never add characters to a name, and the keypad's Enter is Enter where the
// terminal has a keypad mode (it then sends ESC O M). On a 24-row terminal the name screens need no
// notice, and after the program ends "Good Bye" stays on the screen with the cursor on the row
// below it.
TEST(InTerminalOfEachType, KeySequencesAndTheLastScreen) {
  struct Case {
    const char* term;
    int rows;
    const char* enter;  // the Linux console has no keypad mode: its keypad Enter is Ctrl+Enter
  };
  const Case cases[] = {
      {"xterm-256color", 25, "KPEnter"}, {"screen", 25, "KPEnter"},
      {"vt100", 25, "KPEnter"},          {"linux", 25, "Enter"},
      {"xterm-256color", 24, "KPEnter"}, {"linux", 24, "Enter"},
  };
  // The keys that once leaked into names (Home, End, Ctrl+Up, Shift+F3, F10, F1) and others of
  // the cursor block and function keys, plain and with modifiers.
  const char* const unlisted[] = {"Home", "End",  "C-Up",   "S-F3",  "F10",  "F1",
                                  "F5",   "F12",  "PPage",  "NPage", "IC",   "DC",
                                  "M-Up", "C-F2", "S-Left", "C-End", "BTab", "S-F12"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " with " + std::to_string(c.rows) + " rows");
    testing::TempFolder scratch;
    testing::TempFolder drive;
    PaneOptions options;
    options.rows = c.rows;
    options.term = c.term;
    std::unique_ptr<TmuxSession> session = TmuxSession::start(scratch, drive.path(), options);
    if (!session) GTEST_SKIP() << "no terminal to be had: tmux is missing or cannot start";
    auto shown = [&session] {
      std::string all;
      for (const std::string& row : session->screen()) all += "|" + row + "\n";
      return all;
    };
    ASSERT_TRUE(session->waitFor("*Output File:*.txt")) << shown();
    session->type("ab");
    ASSERT_TRUE(session->waitFor("*Output File:AB.txt")) << shown();
    for (const char* key : unlisted) session->press(key);
    session->type("c");
    ASSERT_TRUE(session->waitFor("*Output File:ABC.txt")) << shown();
    std::vector<std::string> rows = session->screen();
    EXPECT_EQ(rows[7], "         *Output File:ABC.txt      *") << shown();
    for (const std::string& row : rows) EXPECT_EQ(row.find("needs a terminal"), std::string::npos);
    session->press(c.enter);
    ASSERT_TRUE(session->waitFor("*Input File: *.txt")) << shown();
    EXPECT_EQ(session->screen()[11], "         *OutPut File: abc.txt     *") << shown();
    for (const char* key : unlisted) session->press(key);
    session->type("exit");
    session->press("Enter");
    const std::optional<int> status = session->exitStatus();
    ASSERT_TRUE(status.has_value()) << shown();
    EXPECT_EQ(*status, 0);
    rows = session->screen();
    EXPECT_EQ(rows[0], "Good Bye") << shown();
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i], "") << shown();
    EXPECT_EQ(session->paneFormat("#{cursor_x},#{cursor_y}"), "0,1");
    EXPECT_EQ(drive.names(), (std::vector<std::string>{"abc.txt"}));
  }
}

// The colours that reach the terminal. The chart is drawn by this test program itself, run
// again inside a tmux pane with the environment variable below set; tmux then tells what the
// terminal shows, cell by cell, with its colours as SGR sequences.
constexpr const char* kDrawChart = "QUORLEN_DRAW_COLOUR_CHART";
constexpr const char* kChartDrawn = "colour chart drawn";

// Row f (1..16) holds foreground f - 1 on each of the backgrounds 0 to 15 in columns 1 to 16;
// row 17 holds the blinking foregrounds 16 to 31 on black.
void drawColourChart() {
  Terminal terminal;
  Console console(terminal, &terminal);
  try {
    for (int foreground = 0; foreground < 16; ++foreground) {
      console.moveCursor(foreground + 1, 1);
      for (int background = 0; background < 16; ++background) {
        console.setColor(foreground, background);
        console.printText("X");
      }
    }
    console.moveCursor(17, 1);
    for (int foreground = 16; foreground < 32; ++foreground) {
      console.setColor(foreground, 0);
      console.printText("X");
    }
    console.setColor(7, 0);
    console.moveCursor(18, 1);
    console.printText(kChartDrawn);
    console.waitKey();
  } catch (const ProgramEnd&) {
  }
  terminal.flush(console.screen());
  terminal.restore();
}

// A cell as tmux reports it: colours as terminal colour numbers (-1 the default).
struct ShownCell {
  int foreground = -1;
  int background = -1;
  bool blink = false;
  bool operator==(const ShownCell&) const = default;
};

void PrintTo(const ShownCell& c, std::ostream* out) {
  *out << "{fg " << c.foreground << ", bg " << c.background << (c.blink ? ", blink}" : "}");
}

// The cells of one row; `now` holds the attributes in force, before and after.
std::vector<ShownCell> cellsOfRow(const std::string& row, ShownCell& now) {
  std::vector<ShownCell> cells;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (row[i] != '\x1b') {
      cells.push_back(now);
      continue;
    }
    const std::size_t end = row.find('m', i);
    if (end == std::string::npos || row.compare(i, 2, "\x1b[") != 0) break;
    std::vector<int> p;
    std::string field;
    for (char c : row.substr(i + 2, end - i - 2) + ";") {
      if (c == ';' || c == ':') {
        p.push_back(field.empty() ? 0 : std::stoi(field));
        field.clear();
      } else {
        field += c;
      }
    }
    for (std::size_t k = 0; k < p.size(); ++k) {
      const int v = p[k];
      if (v == 0) now = ShownCell{};
      if (v == 5) now.blink = true;
      if (v == 25) now.blink = false;
      if (v >= 30 && v <= 37) now.foreground = v - 30;
      if (v >= 90 && v <= 97) now.foreground = v - 90 + 8;
      if (v == 39) now.foreground = -1;
      if (v >= 40 && v <= 47) now.background = v - 40;
      if (v >= 100 && v <= 107) now.background = v - 100 + 8;
      if (v == 49) now.background = -1;
      if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
        (v == 38 ? now.foreground : now.background) = p[k + 2];
        k += 2;
      }
    }
    i = end;
  }
  return cells;
}

// The cells of the rows of `capture-pane -e`: text with SGR sequences between the characters.
// The attributes carry over from one row to the next.
std::vector<std::vector<ShownCell>> cellsOf(const std::vector<std::string>& rows) {
  std::vector<std::vector<ShownCell>> all;
  ShownCell now;
  for (const std::string& row : rows) {
    all.push_back(cellsOfRow(row, now));
  }
  return all;
}

// The terminal colour that shows PC colour n: the PC counts blue, green, cyan, red; terminals
// red, green, yellow, blue.
int terminalColour(int pc) {
  constexpr int kOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kOrder[pc & 7] + (pc & 8);
}

TEST(InTerminalColours, SixteenForegroundsOnEveryBackground) {
  if (std::getenv(kDrawChart) != nullptr) {
    drawColourChart();
    return;
  }
  const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + self->test_suite_name() + "." + self->name();
  testing::TempFolder scratch;
  PaneOptions options;
  options.environment = std::string(kDrawChart) + "=1";
  options.command = {std::filesystem::read_symlink("/proc/self/exe").string(), filter};
  std::unique_ptr<TmuxSession> session = TmuxSession::start(scratch, scratch.path(), options);
  if (!session) GTEST_SKIP() << "no terminal to be had: tmux is missing or cannot start";
  ASSERT_TRUE(session->waitFor(kChartDrawn));
  const std::vector<std::string> rows = session->screenWithColours();
  const std::vector<std::vector<ShownCell>> shown = cellsOf(rows);
  for (int foreground = 0; foreground < 16; ++foreground) {
    SCOPED_TRACE("foreground " + std::to_string(foreground));
    const std::vector<ShownCell>& cells = shown[static_cast<std::size_t>(foreground)];
    ASSERT_GE(cells.size(), 16u) << rows[static_cast<std::size_t>(foreground)];
    for (int background = 0; background < 16; ++background) {
      // Backgrounds 8 to 15 show as 0 to 7.
      const ShownCell expected{terminalColour(foreground), terminalColour(background & 7), false};
      EXPECT_EQ(cells[static_cast<std::size_t>(background)], expected)
          << "background " << background;
    }
  }
  const std::vector<ShownCell>& blinking = shown[16];
  ASSERT_GE(blinking.size(), 16u) << rows[16];
  for (int foreground = 16; foreground < 32; ++foreground) {
    const ShownCell expected{terminalColour(foreground - 16), terminalColour(0), true};
    EXPECT_EQ(blinking[static_cast<std::size_t>(foreground - 16)], expected)
        << "foreground " << foreground;
  }
  session->type("x");
  EXPECT_EQ(session->exitStatus(), std::optional<int>(0));
}

}  // namespace
}  // namespace quorlen::e2e
