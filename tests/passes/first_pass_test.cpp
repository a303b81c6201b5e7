// The first pass on its own: a statement file in, the body lines of the work file out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "passes/first_pass.h"
#include "passes/framing.h"
#include "support/run_rig.h"
#include "support/target_files.h"

namespace quorlen::testing {
namespace {

using testing::operator+;

// Channel 1 must be open on the statement file and channel 2 on the work file before the pass
// starts, since the pass gets only the run state. The result holds body lines alone, because the
// header and footer are never written here.
std::string firstPass(RunRig& rig, const std::vector<std::string>& statements) {
  rig.put("outsput2.txt", textFile(statements));
  rig.channels.openInput(kStatementFile, 1);
  rig.channels.openOutput(kWorkFile, 2);
  runFirstPass(rig.state);
  // This has to be asked before closeAll, while channel 1 is still open; it shows that the pass
  // read every statement.
  EXPECT_TRUE(rig.channels.atEnd(1));
  rig.channels.closeAll();
  // Read only after closeAll, which writes out the buffered lines. The fallback text keeps an
  // absent work file apart from an empty one.
  return rig.get("outsput.txt").value_or("<missing>");
}

// The dialog of Menu("T","A",B) with the given menu variable.
std::vector<std::string> menuLines(const std::string& variable = "MS") {
  // The spaces around the 1 belong to the expected bytes: the converter puts a formatted number
  // after "=", with a blank on each side.
  return {"Dialog",
          "Title \"T\"",
          "Text \"\"",
          "DropDown \"Please Select:\",{\"A\"}," + variable,
          "Text \"\"",
          "EndDlog",
          "If " + variable + "= 1 ",
          "Goto B"};
}

// The console rows from the top, down to the first empty one.
std::vector<std::string> consoleLines(const RunRig& rig) {
  std::vector<std::string> lines;
  // Rows count from 1, and the bound is tested before the row is read. Text below an empty row is
  // not returned.
  for (int row = 1; row <= kRows && !rowText(rig.console.screen(), row).empty(); ++row) {
    lines.push_back(rowText(rig.console.screen(), row));
  }
  return lines;
}

TEST(FirstPass, WritesStatementsAndHandsMenusAndIfsOn) {
  struct Case {
    const char* what;
    std::vector<std::string> statements;
    std::vector<std::string> work;
  };
  // In the If A, If B, Then case, the joiner writes "If A" and leaves "If B" pending; the pass
  // takes that up next, and the joiner then reads "Then" and writes "If B Then".
  const Case cases[] = {
      {"plain statements, an empty one, a Then after no If",
       {"ClrHome", "", "  Disp A ", "Then"},
       {"ClrHome", "", "  Disp A ", "Then"}},
      {"Text( anywhere is a plain statement",
       {"Text(1,1,\"A\")", "Pt-On(1,Text(", "Text("},
       {"Text(1,1,\"A\")", "Pt-On(1,Text(", "Text("}},
      {"If joined with the Then after it", {"If A=1", "Then", "Disp 1"}, {"If A=1 Then", "Disp 1"}},
      {"a menu without its closing parenthesis gets one", {"Menu(\"T\",\"A\",B"}, menuLines()},
      {"a menu with it",
       {"Menu(\"T\",\"A\",B)", "Disp 1"},
       menuLines() + std::vector<std::string>{"Disp 1"}},
      // The statement after an If that is not "Then" is handled like any other.
      {"a menu after an If is converted",
       {"If K=105", "Menu(\"T\",\"A\",B)"},
       std::vector<std::string>{"If K=105"} + menuLines()},
      {"an If after an If is joined with its own Then",
       {"If A", "If B", "Then", "Disp 1"},
       {"If A", "If B Then", "Disp 1"}},
      {"a chain of Ifs, the last one at the end of the file",
       {"If A", "If B", "If C"},
       {"If A", "If B", "If C"}},
      {"a Text( statement after an If is kept",
       {"If A", "Text(1,1,\"A\")"},
       {"If A", "Text(1,1,\"A\")"}},
      {"an If only inside a string still joins, and its next statement is dispatched",
       {"Disp \"If\"", "Menu(\"T\",\"A\",B)", "If B", "Then"},
       std::vector<std::string>{"Disp \"If\""} + menuLines() +
           std::vector<std::string>{"If B Then"}},
      // A menu is not handed to the joiner because "If" stands inside its texts.
      {"a menu holding If is converted once",
       {"Menu(\"WHAT If?\",\"A\",A)", "Then", "Disp 1"},
       {"Dialog", "Title \"WHAT If?\"", "Text \"\"", "DropDown \"Please Select:\",{\"A\"},MS",
        "Text \"\"", "EndDlog", "If MS= 1 ", "Goto A", "Then", "Disp 1"}},
      {"a menu holding If right before an If",
       {"Menu(\"If\",\"A\",B)", "If C", "Then"},
       {"Dialog", "Title \"If\"", "Text \"\"", "DropDown \"Please Select:\",{\"A\"},MS",
        "Text \"\"", "EndDlog", "If MS= 1 ", "Goto B", "If C Then"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new rig for each case starts the menu number at 1 again, so each expected dialog uses MS.
    RunRig rig("x");
    EXPECT_EQ(firstPass(rig, c.statements), textFile(c.work));
    // A statement still pending here would have been read but never written.
    EXPECT_FALSE(rig.state.pendingStatement.has_value());
  }
}

TEST(FirstPass, EachStatementHandledShowsItsOwnProgressLines) {
  RunRig rig("x");
  firstPass(rig, {"If A", "If B", "Menu(\"T\",\"A\",B)", "Disp 1", "If C", "Then"});
  // If A and If B give one line each, the menu two and If C one; Disp 1 and the joined Then show
  // nothing.
  EXPECT_EQ(consoleLines(rig), (std::vector<std::string>{
                                   "FIXING IF THEN STATEMENTS", "FIXING IF THEN STATEMENTS",
                                   "FIXING MENU...", "FIXED MENU", "FIXING IF THEN STATEMENTS"}));
  EXPECT_EQ(rig.state.menuNumber, 2);
}

TEST(FirstPass, MenuNumberCountsOnAndTheStatementIsKept) {
  RunRig rig("x");
  const std::string work = firstPass(rig, {"Menu(\"T\",\"A\",B", "Menu(\"U\",\"C\",D)"});
  // The line end in the search text matters: without it, "MS" would also match the start of "MS1".
  EXPECT_NE(work.find("{\"A\"},MS\r\n"), std::string::npos);
  EXPECT_NE(work.find("{\"C\"},MS1\r\n"), std::string::npos);
  // Two menus counted from 1 leave 3, the number for the next menu.
  EXPECT_EQ(rig.state.menuNumber, 3);
  EXPECT_EQ(rig.state.currentStatement, "Menu(\"U\",\"C\",D)");
}

TEST(FirstPass, EmptyStatementFileWritesNothing) {
  RunRig rig("x");
  // The empty result, not "<missing>", shows that the work file exists without any lines.
  EXPECT_EQ(firstPass(rig, {}), "");
}

}  // namespace
}  // namespace quorlen::testing
