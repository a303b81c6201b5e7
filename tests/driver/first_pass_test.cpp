// The first pass on its own: a statement file in, the body lines of the work file out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/first_pass.h"
#include "driver/target_file.h"
#include "driver_fixture.h"

namespace quorlen::driver_testing {
namespace {

// Runs the pass alone by setting up what it relies on: the statements on channel 1 and the work
// file on channel 2, both open before the call. Reading to the end of channel 1 is checked while
// it is still open, and the channels are closed before the work file is read back. The text
// "<missing>" keeps a file that was never made apart from an empty one.
std::string firstPass(Rig& rig, const std::vector<std::string>& statements) {
  rig.put("outsput2.txt", textFile(statements));
  rig.channels.openInput(kStatementFile, 1);
  rig.channels.openOutput(kWorkFile, 2);
  runFirstPass(rig.state);
  EXPECT_TRUE(rig.channels.atEnd(1));
  rig.channels.closeAll();
  return rig.get("outsput.txt").value_or("<missing>");
}

TEST(FirstPass, WritesStatementsAndHandsMenusAndIfsOn) {
  struct Case {
    const char* what;
    std::vector<std::string> statements;
    std::vector<std::string> work;
  };
  const std::vector<std::string> menuLines = {
      "Dialog",    "Title \"T\"", "Text \"\"", "DropDown \"Please Select:\",{\"A\"},MS",
      "Text \"\"", "EndDlog",     "If MS= 1 ", "Goto B"};
  std::vector<std::string> menuThenDisp = menuLines;
  menuThenDisp.push_back("Disp 1");
  const Case cases[] = {
      {"plain statements, an empty one, a Then after no If",
       {"ClrHome", "", "  Disp A ", "Then"},
       {"ClrHome", "", "  Disp A ", "Then"}},
      {"Text( anywhere is a plain statement",
       {"Text(1,1,\"A\")", "Pt-On(1,Text(", "Text("},
       {"Text(1,1,\"A\")", "Pt-On(1,Text(", "Text("}},
      {"If joined with the Then after it", {"If A=1", "Then", "Disp 1"}, {"If A=1 Then", "Disp 1"}},
      {"the statement after an If is not dispatched",
       {"Disp \"If\"", "Menu(\"T\",\"A\",B)", "If B", "Then"},
       {"Disp \"If\"", "Menu(\"T\",\"A\",B)", "If B Then"}},
      {"If then If: the second is written by the joiner, its Then stands alone",
       {"If A", "If B", "Then"},
       {"If A", "If B", "Then"}},
      {"a menu without its closing parenthesis gets one", {"Menu(\"T\",\"A\",B"}, menuLines},
      {"a menu with it", {"Menu(\"T\",\"A\",B)", "Disp 1"}, menuThenDisp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh Rig for each case starts the menu number again; with a shared one the second menu
    // case would store its choice in MS1 instead of MS.
    Rig rig;
    EXPECT_EQ(firstPass(rig, c.statements), textFile(c.work));
  }
}

TEST(FirstPass, MenuNumberCountsOnAndTheStatementIsKept) {
  Rig rig;
  const std::string work = firstPass(rig, {"Menu(\"T\",\"A\",B", "Menu(\"U\",\"C\",D)"});
  EXPECT_NE(work.find("{\"A\"},MS\r\n"), std::string::npos);
  EXPECT_NE(work.find("{\"C\"},MS1\r\n"), std::string::npos);
  // The number starts at 1 and goes up by one for each menu, so two menus leave 3, while the
  // variables they use are MS and MS1.
  EXPECT_EQ(rig.state.menuNumber, 3);
  // The second menu was given without its closing parenthesis, and the kept statement has it
  // added.
  EXPECT_EQ(rig.state.currentStatement, "Menu(\"U\",\"C\",D)");
}

TEST(FirstPass, EmptyStatementFileWritesNothing) {
  Rig rig;
  EXPECT_EQ(firstPass(rig, {}), "");
}

}  // namespace
}  // namespace quorlen::driver_testing
