#include "passes/menu_converter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "support/expected_screen.h"
#include "support/outcomes.h"
#include "support/run_rig.h"

namespace quorlen {
namespace {

using testing::attr;
using testing::errorOf;
using testing::linesOf;
using testing::RunRig;

using Lines = std::vector<std::string>;

// The six dialog lines around a drop-down list of the given items, the title as written.
Lines dialogTitled(const std::string& title, const std::string& items,
                   const std::string& variable) {
  return {"Dialog",    "Title " + title,
          "Text \"\"", "DropDown \"Please Select:\",{" + items + "}," + variable,
          "Text \"\"", "EndDlog"};
}

// The same with a quoted title.
Lines dialog(const std::string& title, const std::string& items, const std::string& variable) {
  return dialogTitled("\"" + title + "\"", items, variable);
}

Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct MenuCase {
  std::string statement;
  Lines lines;
};

TEST(MenuConverterTest, TakesStatementsApart) {
  const std::vector<MenuCase> cases = {
      {"Menu(\"GAME\",\"PLAY\",A,\"QUIT\",B)",
       dialog("GAME", "\"PLAY\",\"QUIT\"", "MS") +
           Lines{"If MS= 1 ", "Goto A", "If MS= 2 ", "Goto B"}},
      // An unquoted title or option text is an expression, written without quotes.
      {"Menu(Str1,\"A\",B)", dialogTitled("Str1", "\"A\"", "MS") + Lines{"If MS= 1 ", "Goto B"}},
      {"Menu(\"T\",Str2,L1)", dialog("T", "Str2", "MS") + Lines{"If MS= 1 ", "Goto L1"}},
      {"Menu(Str8,\"A\",A,Str7,Q)", dialogTitled("Str8", "\"A\",Str7", "MS") +
                                        Lines{"If MS= 1 ", "Goto A", "If MS= 2 ", "Goto Q"}},
      // Commas and parentheses inside quotes belong to the text.
      {"Menu(\"M\",\"A,B\",AB,\"C\",CD)",
       dialog("M", "\"A,B\",\"C\"", "MS") + Lines{"If MS= 1 ", "Goto AB", "If MS= 2 ", "Goto CD"}},
      {"Menu(\"A(B)\",\"X)\",L)", dialog("A(B)", "\"X)\"", "MS") + Lines{"If MS= 1 ", "Goto L"}},
      // An empty label is no error.
      {"Menu(\"T\",\"A\",,\"B\",C)",
       dialog("T", "\"A\",\"B\"", "MS") + Lines{"If MS= 1 ", "Goto ", "If MS= 2 ", "Goto C"}},
      // "Menu(" after the start: the title is everything from position 6 to the first comma.
      {"AMenu(\"T\",\"A\",B)",
       dialogTitled("(\"T\"", "\"A\"", "MS") + Lines{"If MS= 1 ", "Goto B"}},
      // No options: an empty list and no jumps.
      {"Menu(\"T\")", dialog("T", "", "MS")},
      // A label ended by the next-to-last character is the last option, and it is kept.
      {"Menu(\"T\",\"A\",B,)", dialog("T", "\"A\"", "MS") + Lines{"If MS= 1 ", "Goto B"}},
      {"Menu(\"T\",\"A\",B,\"C\",DE,)",
       dialog("T", "\"A\",\"C\"", "MS") + Lines{"If MS= 1 ", "Goto B", "If MS= 2 ", "Goto DE"}},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.statement);
    EXPECT_EQ(buildMenu(c.statement, 1), c.lines);
  }
}

TEST(MenuConverterTest, MalformedMenusRaiseTheErrorOfTheirScan) {
  // A quoted text closed by the next-to-last character leaves no label: a negative count.
  EXPECT_EQ(errorOf([] { buildMenu("Menu(\"T\",\"A\")", 1); }), kIllegalFunctionCall);
  // Scans that never meet their character run past the largest position.
  for (const char* statement : {
           "Menu(\"T\",A)",     // an unquoted text without a comma behind it
           "Menu(\"T)",         // the title's quote never closes
           "Menu(\"T\",\"A)",   // nor the option text's
           "Menu(T)",           // an unquoted title without a comma
           "Menu(\"T\",\"A\"",  // the label read starts beyond the end
       }) {
    EXPECT_EQ(errorOf([&] { buildMenu(statement, 1); }), kOverflow) << statement;
  }
}

TEST(MenuConverterTest, EachMenuNumberHasItsVariable) {
  const std::vector<std::pair<long, std::string>> variables = {
      {1, "MS"}, {2, "MS1"}, {24, "MS23"}, {25, "MS24"}, {26, "MS25"}, {100, "MS99"}};
  for (const auto& [number, variable] : variables) {
    EXPECT_EQ(menuVariable(number), variable);
    Lines expected = dialog("T", "\"A\"", variable) + Lines{"If " + variable + "= 1 ", "Goto B"};
    EXPECT_EQ(buildMenu("Menu(\"T\",\"A\",B)", number), expected);
  }
}

TEST(MenuConverterTest, TakesAnyNumberOfOptions) {
  std::string statement = "Menu(\"BIG\"";
  std::string items;
  Lines jumps;
  for (int k = 1; k <= 150; ++k) {
    std::string n = std::to_string(k);
    statement += ",\"O" + n + "\",L" + n;
    items += (k > 1 ? ",\"O" : "\"O") + n + "\"";
    jumps.push_back("If MS1= " + n + " ");
    jumps.push_back("Goto L" + n);
  }
  statement += ")";
  Lines lines = buildMenu(statement, 2);
  EXPECT_EQ(lines, dialog("BIG", items, "MS1") + jumps);
  ASSERT_EQ(lines.size(), 306u);
  EXPECT_EQ(lines[6 + 2 * 9], "If MS1= 10 ");
}

TEST(MenuConverterTest, ConvertMenuWritesTheDialogAndCountsTheMenu) {
  RunRig rig;
  rig.channels.openOutput("c:\\outsput.txt", 2);
  rig.state.currentStatement = "Menu(\"GAME\",\"PLAY\",A,\"QUIT\",B)";
  rig.state.menuNumber = 3;
  convertMenu(rig.state);
  EXPECT_EQ(rig.state.menuNumber, 4);
  EXPECT_EQ(rig.state.currentStatement, "Menu(\"GAME\",\"PLAY\",A,\"QUIT\",B)");
  EXPECT_EQ(rig.console.screen().foreground(), 13);
  using Entry = testing::ScreenLog::Entry;
  EXPECT_EQ(rig.screenLog.entries(),
            (std::vector<Entry>{{"FIXING MENU...", attr(4)}, {"FIXED MENU", attr(13)}}));
  Lines expected = dialog("GAME", "\"PLAY\",\"QUIT\"", "MS2") +
                   Lines{"If MS2= 1 ", "Goto A", "If MS2= 2 ", "Goto B"};
  EXPECT_EQ(linesOf(rig.file("outsput.txt")), expected);
}

TEST(MenuConverterTest, AMalformedMenuWritesNothing) {
  RunRig rig;
  rig.channels.openOutput("c:\\outsput.txt", 2);
  rig.state.currentStatement = "Menu(\"T\",\"A\")";
  EXPECT_EQ(errorOf([&] { convertMenu(rig.state); }), kIllegalFunctionCall);
  EXPECT_EQ(rig.state.menuNumber, 1);
  EXPECT_EQ(rig.screenLog.texts(), std::vector<std::string>{"FIXING MENU..."});
  EXPECT_EQ(rig.file("outsput.txt"), "");
}

}  // namespace
}  // namespace quorlen
