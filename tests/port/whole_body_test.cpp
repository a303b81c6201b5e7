// The rules that see the whole program body at once (modes, start values, repair): what they
// write after Prgm, in the statements and before EndPrgm, typed and as a .8xp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "passes/menu_converter.h"
#include "port/translation.h"
#include "translation_fixture.h"

namespace quorlen::port {
namespace {

// The body between Prgm and EndPrgm as the translating conversion writes it, without the
// credit comment.
std::string body(std::string_view program, Reading reading, std::string* warnings = nullptr) {
  // The program file path encodes the typed text as a .8xp and reads it back, so one typed string
  // can test both readings.
  const std::string text = reading == Reading::kText
                               ? std::string(program)
                               : ti83ProgramText(quorlen::testing::ti83ProgramFileOf(program));
  const std::vector<std::string> statements = testing::splitStatements(text);
  TranslationOptions options{reading, Spelling::kCharacters};
  options.repair = true;
  Translation t(options);
  // Each statement is surveyed before the prologue is written, because the prologue depends on
  // later ones: in "Disp 1/3:Float" the closing Float already decides that the old digits are not
  // saved at the top.
  for (const std::string& s : statements) t.survey(s);
  std::vector<std::string> lines;
  t.prologue(lines);
  for (std::size_t i = 0; i < statements.size(); ++i) {
    // Statements are numbered from 1, and these numbers are the lines the warnings name.
    t.translate(statements[i], static_cast<long>(i) + 1, lines);
  }
  t.finish(lines);
  t.epilogue(lines);
  std::string out;
  // Starts at 1 because the first line written is the credit comment.
  for (std::size_t i = 1; i < lines.size(); ++i) out += lines[i] + "\n";
  if (warnings != nullptr) {
    // Messages are appended, one to a line, so the caller's string has to start out empty for an
    // exact comparison.
    for (const Message& m : t.warnings()) *warnings += messageText(m) + "\n";
  }
  return out;
}

// On the TI-89 setMode returns the setting it replaces, so each of these lines sets a mode and
// saves the old one in a local at once.
constexpr const char* kKeep =
    "Local approx83,digits83\nsetMode(\"Exact/Approx\",\"APPROXIMATE\")→approx83\n"
    "setMode(\"Display Digits\",\"FLOAT 10\")→digits83\n";
// Reads the two locals that kKeep fills, so it is only right after kKeep has run.
constexpr const char* kGiveBack =
    "setMode(\"Exact/Approx\",approx83)\nsetMode(\"Display Digits\",digits83)\n";

struct Case {
  const char* program;
  std::string body;
};

TEST(WholeBodyTest, ModesAreSetWhereNumbersShowAndGivenBackWhereTheProgramEnds) {
  const std::string keep = kKeep;
  const std::string back = kGiveBack;
  // An expected body has the restore once for each way out. "Disp 1:If 0:Return" has it twice:
  // before the Return, which turns the one-line If into a Then block as it now guards several
  // lines, and again at the end for the path that skips the If. With Fix or Float in the program
  // only approx83 is declared, saved and restored.
  const Case cases[] = {
      // Only what shows a number needs the modes.
      {"Disp \"HI\"", "Disp \"     HI\"\n"},
      {"Output(1,1,Str1)", "Output 0,30,str1\n"},
      {"Output(1,1,\"A\"+Str1)", "Output 0,30,\"A\"&str1\n"},
      {"0→A:Output(1,1,A)", keep + "0→a\nOutput 0,30,a\n" + back},
      {"0→B:Text(1,1,\"A\",B)", keep + "0→b\nPxlText \"A\"&string(b),1,1\n" + back},
      {"Pause 5/9", keep + "Pause 5/9\n" + back},
      {"Disp {1,2}", keep + "Disp {1,2}\n" + back},
      // Where it ends: no restore after a Stop or Goto that ends it.
      {"Disp 1:Stop", keep + "Disp 1\n" + back + "Stop\n"},
      {"Disp 1:If 0:Return", keep + "Disp 1\nIf false Then\n" + back + "Return\nEndIf\n" + back},
      {"Lbl 1:Disp 1:Goto 1", keep + "Lbl lbl1\nDisp 1\nGoto lbl1\n"},
      {"Goto 1:Lbl 1:Disp 1", keep + "Goto lbl1\nLbl lbl1\nDisp 1\n" + back},
      // Digits the program sets stay set.
      {"Fix 2:Disp 1/3",
       "Local approx83\nsetMode(\"Exact/Approx\",\"APPROXIMATE\")→approx83\n"
       "setMode(\"Display Digits\",\"FIX 2\")\nDisp 1/3\nsetMode(\"Exact/Approx\",approx83)\n"},
      {"Disp 1/3:Float",
       "Local approx83\nsetMode(\"Exact/Approx\",\"APPROXIMATE\")→approx83\n"
       "setMode(\"Display Digits\",\"FLOAT 10\")\nDisp 1/3\n"
       "setMode(\"Display Digits\",\"FLOAT 10\")\nsetMode(\"Exact/Approx\",approx83)\n"},
      // The mode commands alone set only themselves.
      {"Degree:Eng:r𝑒^θ𝑖:Polar:Seq:Func:Normal:Real",
       "setMode(\"Angle\",\"DEGREE\")\nsetMode(\"Exponential Format\",\"ENGINEERING\")\n"
       "setMode(\"Complex Format\",\"POLAR\")\nsetMode(\"Graph\",\"POLAR\")\n"
       "setMode(\"Graph\",\"SEQUENCE\")\nsetMode(\"Graph\",\"FUNCTION\")\n"
       "setMode(\"Exponential Format\",\"NORMAL\")\nsetMode(\"Complex Format\",\"REAL\")\n"},
      {"Fix 9:Fix 0",
       "setMode(\"Display Digits\",\"FIX 9\")\nsetMode(\"Display Digits\",\"FIX 0\")\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(body(c.program, Reading::kText), c.body) << c.program;
    // The same expected body holds for both readings, so a difference between typed text and a
    // .8xp shows up here.
    EXPECT_EQ(body(c.program, Reading::kProgramFile), c.body) << c.program << " (.8xp)";
  }
}

// A While left open would loop again at the added EndWhile, where the calculator just runs off the
// end of the program. The Return before EndWhile keeps that ending, and since it leaves the
// program, the modes are given back before it as well as after the loop.
TEST(WholeBodyTest, BlocksLeftOpenCloseAfterTheModesAreGivenBack) {
  std::string warnings;
  EXPECT_EQ(body("Lbl A:While 1:Disp 1:If getKey:Goto A", Reading::kText, &warnings),
            std::string(kKeep) + "Lbl a\nWhile true\nDisp 1\nIf getKey()≠0\nGoto a\n" + kGiveBack +
                "Return\nEndWhile\n" + kGiveBack);
  EXPECT_EQ(warnings,
            "the While on line 2 is never closed: closed at the end of the program (line 5) "
            "after a Return [repair]\n");
  // Every kind of block, closed innermost first; a Repeat ends its loop.
  EXPECT_EQ(body("For(I,1,2:While 1:Repeat 0:If 1:Then:Disp \"A\"", Reading::kText),
            "For i,1,2\nWhile true\nLoop\nIf true Then\nDisp \"     A\"\nReturn\nEndIf\n"
            "EndLoop\nEndWhile\nEndFor\n");
}

// The variables are read in the order θ, Z, B but get their start values as b, z, θ. The getType
// test leaves a variable that already exists with its value.
TEST(WholeBodyTest, StartValuesComeAfterTheModesInLetterOrder) {
  EXPECT_EQ(body("Disp θ+Z+B", Reading::kText),
            std::string(kKeep) +
                "If getType(b)=\"NONE\":0→b\nIf getType(z)=\"NONE\":0→z\n"
                "If getType(θ)=\"NONE\":0→θ\nDisp θ+z+b\n" +
                kGiveBack);
  // Nothing here shows a number, so no modes are set, yet A is read and still needs its start
  // value.
  EXPECT_EQ(body("If A:Goto 1", Reading::kProgramFile),
            "If getType(a)=\"NONE\":0→a\nIf a≠0\nGoto lbl1\n");
}

}  // namespace
}  // namespace quorlen::port

namespace quorlen::port {
namespace {

// A menu is its dialog and its jumps: an If before it guards them all.
TEST(WholeBodyTest, AnIfBeforeAMenuGuardsTheWholeDialog) {
  const std::string menu = "Menu(\"M\",\"ONE\",1,\"TWO\",2)";
  for (const bool another : {false, true}) {
    // Menus reach the translation through buildMenu and menuLine rather than translate, so this
    // test drives the steps itself instead of calling body.
    Translation t(TranslationOptions{Reading::kText, Spelling::kCharacters, true});
    t.survey("If A");
    t.survey(menu);
    // The survey has to see the menu as often as it is translated below.
    if (another) t.survey(menu);
    t.survey("Lbl 1");
    std::vector<std::string> lines;
    t.translate("If A", 1, lines);
    const int menus = another ? 2 : 1;
    for (int m = 1; m <= menus; ++m) {
      for (const std::string& line : buildMenu(menu, m)) t.menuLine(line, 1 + m, lines);
    }
    t.translate("Lbl 1", 2 + menus, lines);
    t.finish(lines);
    std::vector<std::string> expected = {"If a≠0 Then",
                                         "Dialog",
                                         "Title \"M\"",
                                         "Text \"\"",
                                         "DropDown \"Please Select:\",{\"ONE\",\"TWO\"},MS",
                                         "Text \"\"",
                                         "EndDlog",
                                         "If MS= 1 ",
                                         "Goto lbl1",
                                         "If MS= 2 ",
                                         "Goto lbl2",
                                         "EndIf"};
    if (another) {
      // The second menu (its choice in MS1) is no longer guarded.
      std::vector<std::string> dialog(expected.begin() + 1, expected.end() - 1);
      // The copy leaves out the If and EndIf lines, and each MS in it becomes MS1, so "If MS= 1 "
      // turns into "If MS1= 1 ". One find per line is enough, as no line holds MS twice.
      for (std::string& line : dialog) {
        const std::size_t at = line.find("MS");
        if (at != std::string::npos) line.insert(at + 2, "1");
      }
      expected.insert(expected.end(), dialog.begin(), dialog.end());
    }
    // The label comes after the EndIf, so the jump to lbl1 lands outside the guarded block.
    expected.emplace_back("Lbl lbl1");
    EXPECT_EQ(lines, expected) << another;
    EXPECT_NE(t.notes().back().rule, RuleId::kReading);
  }
}

}  // namespace
}  // namespace quorlen::port

namespace quorlen::port {
namespace {

// The skip of IS>( guards the whole menu after it too, and nothing after the menu.
TEST(WholeBodyTest, TheSkipOfIsGreaterGuardsTheWholeDialog) {
  // IS>( adds 1 to A and skips the next statement when the result exceeds 5, so the guard is the
  // opposite test, a≤5. From A=4 the menu is shown with A at 5; from A=5 it is skipped with A at
  // 6.
  const std::string menu = "Menu(\"M\",\"ONE\",1)";
  Translation t(TranslationOptions{Reading::kText, Spelling::kCharacters, true});
  for (const char* s : {"IS>(A,5)", menu.c_str(), "Lbl 1"}) t.survey(s);
  std::vector<std::string> lines;
  t.translate("IS>(A,5)", 1, lines);
  for (const std::string& line : buildMenu(menu, 1)) t.menuLine(line, 2, lines);
  t.translate("Lbl 1", 3, lines);
  // Checked after statement 3 has been translated, yet the line carried is still 2.
  EXPECT_EQ(t.carriedLines(), (std::vector<long>{2}));  // the EndIf is the menu's
  t.finish(lines);
  // The increment stands outside the If, because A changes whether or not the menu is skipped.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"a+1→a", "If a≤5 Then", "Dialog", "Title \"M\"", "Text \"\"",
                                      "DropDown \"Please Select:\",{\"ONE\"},MS", "Text \"\"",
                                      "EndDlog", "If MS= 1 ", "Goto lbl1", "EndIf", "Lbl lbl1"}));
}

}  // namespace
}  // namespace quorlen::port
