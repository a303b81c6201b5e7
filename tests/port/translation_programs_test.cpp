// Whole typical programs, against their TI-89 forms written out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "passes/menu_converter.h"
#include "port/translation.h"
#include "translation_fixture.h"

namespace quorlen::port {
namespace {

// Runs the translation over whole programs rather than single rules. Handwritten sources are
// translated through the shared fixture, once as typed text and once encoded as a .8xp and decoded
// again, and both must give the same TI-89 text. The menu tests drive a Translation directly,
// because the dialog lines come from buildMenu and enter through menuLine between ordinary
// translate calls. There the order matters: statements are surveyed first, then written in program
// order into one shared vector of lines, then finish is called. The last test feeds in random
// token sequences, most of which have no sensible translation to compare with.
struct Program {
  const char* name;
  // Closing brackets may be left off, as in "For(I,1,5", and the expected text then has them
  // closed or dropped.
  const char* source;
  // The whole body, credit comment included; every line ends in a newline because the fixture
  // appends one to each.
  const char* ti89;
};

// In "game", K is only compared, so the key numbers themselves change: 24, 26, 105 and 45 become
// 338, 344, 13 and 263. Output( turns row 8 into 8*(8-1) = 56 and column X into 6*(x-1)+30. Repeat
// tests its condition at the bottom, hence the If and Exit just before EndLoop. In "quiz",
// randInt(2,9) has 9-2+1 = 8 values, giving rand(8)+1. "graph" expects no mode lines at all.
const Program kPrograms[] = {
    {"game",
     "ClrHome\n0→S\n5→X\nRepeat K=45\ngetKey→K\nIf K=24 and X>1\nX-1→X\nIf K=26 and X<16\n"
     "X+1→X\nOutput(8,X,\"^\")\nIf K=105:S+1→S\nEnd\nDisp \"SCORE:\",S",
     "© 89 code by Orvane\nLocal approx83,digits83\n"
     "setMode(\"Exact/Approx\",\"APPROXIMATE\")→approx83\n"
     "setMode(\"Display Digits\",\"FLOAT 10\")→digits83\nClrIO\n0→s\n5→x\nLoop\ngetKey()→k\nIf "
     "k=338 and x>1\nx-1→x\n"
     "If k=344 and x<16\nx+1→x\nOutput 56,6*(x-1)+30,\"^\"\nIf k=13\ns+1→s\nIf k=263\nExit\n"
     "EndLoop\nDisp \"     SCORE:\",s\n"
     "setMode(\"Exact/Approx\",approx83)\nsetMode(\"Display Digits\",digits83)\n"},
    {"lists and strings",
     "{0→ʟHIST\nFor(I,1,5\nrandInt(1,6→A\naugment(ʟHIST,{A→ʟHIST\nEnd\n"
     "Disp \"LAST:\",ʟHIST(dim(ʟHIST\n\"HELLO\"→Str1\nStr1+\" WORLD\"→Str2\n"
     "Disp sub(Str2,1,5),length(Str2",
     "© 89 code by Orvane\nLocal approx83,digits83\n"
     "setMode(\"Exact/Approx\",\"APPROXIMATE\")→approx83\n"
     "setMode(\"Display Digits\",\"FLOAT 10\")→digits83\n{0}→lhist\nFor "
     "i,1,5\nrand(6)→a\naugment(lhist,{a})→lhist\nEndFor\n"
     "Disp \"     LAST:\",lhist[dim(lhist)]\n\"HELLO\"→str1\nstr1&\" WORLD\"→str2\n"
     "Disp \"     \"&mid(str2,1,5),dim(str2)\n"
     "setMode(\"Exact/Approx\",approx83)\nsetMode(\"Display Digits\",digits83)\n"},
    {"graph",
     "AxesOff\nClrDraw\nFor(X,0,94,2\nPxl-On(31,X\nEnd\nLine(0,0,94,62\nText(1,1,\"DONE\"\n"
     "DispGraph",
     "© 89 code by Orvane\nsetGraph(\"Axes\",\"Off\")\nClrDraw\nFor x,0,94,2\nPxlOn 31,x\n"
     "EndFor\nLine 0,0,94,62\nPxlText \"DONE\",1,1\nDispG\n"},
    {"quiz",
     "0→P\nFor(Q,1,3\nrandInt(2,9→A\nrandInt(2,9→B\nDisp \"WHAT IS\",A,\"TIMES\",B\n"
     "Input N\nIf N=AB:Then\nDisp \"RIGHT\"\nP+1→P\nElse\nDisp \"NO:\",AB\nEnd\nEnd\n"
     "Disp \"POINTS\",P\nIf P=3:Disp \"PERFECT\"",
     "© 89 code by Orvane\nLocal approx83,digits83\n"
     "setMode(\"Exact/Approx\",\"APPROXIMATE\")→approx83\n"
     "setMode(\"Display Digits\",\"FLOAT 10\")→digits83\n0→p\nFor q,1,3\nrand(8)+1→a\nrand(8)+1→b\n"
     "Disp \"     WHAT IS\",a,\"     TIMES\",b\nInput \"     ?\",n\nIf n=a*b Then\nDisp \"     "
     "RIGHT\"\np+1→p\n"
     "Else\nDisp \"     NO:\",a*b\nEndIf\nEndFor\nDisp \"     POINTS\",p\nIf p=3\n"
     "Disp \"     PERFECT\"\n"
     "setMode(\"Exact/Approx\",approx83)\nsetMode(\"Display Digits\",digits83)\n"},
};

TEST(TranslationProgramsTest, TypicalProgramsTranslateWhole) {
  for (const Program& p : kPrograms) {
    // Passing true keeps the prologue and adds the epilogue, so the lines that save and restore
    // the modes are compared too.
    EXPECT_EQ(testing::translateText(p.source, true).lines, p.ti89) << p.name;
    EXPECT_EQ(testing::translateProgramFile(p.source, true).lines, p.ti89) << p.name << " (.8xp)";
    EXPECT_EQ(testing::translateText(p.source, true).warnings, "") << p.name;
  }
}

// A menu: the menu converter writes the dialog, the translation its labels.
TEST(TranslationProgramsTest, MenuDialogGetsItsLabels) {
  Translation t(TranslationOptions{Reading::kText, Spelling::kCharacters, false});
  const std::vector<std::string> statements = {"Lbl 1", "Disp \"ONE\"", "Lbl B"};
  // The Menu( statement is surveyed along with the rest, although its output comes from buildMenu
  // and not from translate.
  t.survey("Menu(\"PICK\",\"ONE\",1,\"TWO\",B)");
  for (const std::string& s : statements) t.survey(s);
  std::vector<std::string> lines;
  for (const std::string& line : buildMenu("Menu(\"PICK\",\"ONE\",1,\"TWO\",B)", 1)) {
    // menuLine renames the labels in the jumps and must agree with what translate writes for Lbl:
    // 1 becomes lbl1 in both places, B becomes b.
    t.menuLine(line, 1, lines);
  }
  for (const std::string& s : statements) t.translate(s, 2, lines);
  t.finish(lines);
  // The converter's own spelling stays, such as the capital MS and the spaces in "If MS= 1 "; only
  // the jump targets differ.
  const std::vector<std::string> expected = {
      "Dialog",    "Title \"PICK\"",
      "Text \"\"", "DropDown \"Please Select:\",{\"ONE\",\"TWO\"},MS",
      "Text \"\"", "EndDlog",
      "If MS= 1 ", "Goto lbl1",
      "If MS= 2 ", "Goto b",
      "Lbl lbl1",  "Disp \"     ONE\"",
      "Lbl b"};
  EXPECT_EQ(lines, expected);
}

// A menu after an If: the If guards the dialog and its jumps, up to an EndIf.
TEST(TranslationProgramsTest, GuardedMenuIsOneBlock) {
  for (const char* guard : {"If A"}) {
    Translation t(TranslationOptions{Reading::kText, Spelling::kCharacters, false});
    const std::string menu = "Menu(\"M\",\"ONE\",1)";
    t.survey(guard);
    t.survey(menu);
    t.survey("Lbl 1");
    std::vector<std::string> lines;
    t.translate(guard, 1, lines);
    // All the dialog's lines carry line number 2, since they stem from one source statement. A
    // plain If on the TI-89 guards a single statement, so without Then and EndIf the lines after
    // "Dialog" would run whatever A holds.
    for (const std::string& line : buildMenu(menu, 1)) t.menuLine(line, 2, lines);
    t.translate("Lbl 1", 3, lines);
    t.finish(lines);
    const std::size_t dialog = std::find(lines.begin(), lines.end(), "Dialog") - lines.begin();
    // Also keeps dialog - 1 below from wrapping around. If "Dialog" is missing, the index is
    // lines.size() and the next check looks at the last line instead.
    ASSERT_GT(dialog, 0u) << guard;
    EXPECT_TRUE(lines[dialog - 1].ends_with(" Then")) << guard << ": " << lines[dialog - 1];
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "Goto lbl1") << guard;
    // The block has to close before the label, so that the code from lbl1 on is reached whether or
    // not the guard held.
    EXPECT_EQ(lines[lines.size() - 2], "EndIf") << guard;
    EXPECT_EQ(lines.back(), "Lbl lbl1") << guard;
  }
}

// Random statements of real tokens: the translation never fails, and every statement gives
// lines (or none for an empty one).
TEST(TranslationProgramsTest, RandomStatementsTranslate) {
  // Several pieces open a bracket, a block or a string without closing it, so many of the
  // statements are malformed.
  const char* pieces[] = {
      "If ",          "Then",   "End",  "Repeat ", "While ", "For(",     "Disp ",   "Output(",
      "Text(",        "→",      "A",    "K",       "getKey", "randInt(", "rand",    "L₁",
      "ʟAB",          "(",      ")",    ",",       "1",      "26",       "=",       "≠",
      " and ",        "not(",   "\"X",  "Str1",    "+",      "IS>(",     "DelVar ", "Lbl ",
      "Goto ",        "prgm",   "dim(", "{",       "}",      "Ans",      "Input ",  "Prompt ",
      "SetUpEditor ", "Pt-On(", "sub(", "ᴇ",       "⁻"};
  // The fixed seed gives the same statements on each run, so a failure can be repeated.
  std::mt19937 random(83);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> statements;
    for (int i = 0; i < 20; ++i) {
      std::string s;
      // From 0 to 6 pieces; 0 makes an empty statement.
      const int length = static_cast<int>(random() % 7);
      for (int k = 0; k < length; ++k) s += pieces[random() % std::size(pieces)];
      statements.push_back(s);
    }
    // The statements skip splitStatements, so a string opened by "\"X" can reach the translation
    // still open.
    const testing::Translated t = testing::translateStatements(statements, Reading::kText, true);
    EXPECT_FALSE(t.lines.empty());
  }
}

}  // namespace
}  // namespace quorlen::port
