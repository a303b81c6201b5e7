#include "port/translation.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <string>

#include "port/rule.h"
#include "port/rules.h"
#include "translation_fixture.h"

namespace quorlen::port {
namespace {

using testing::translateProgramFile;
using testing::translateText;

// A row without a third value expects no warnings at all, since the empty default is compared like
// any other text.
struct Case {
  const char* program;   // spelled in the token table's texts: typed text and .8xp alike
  const char* expected;  // the TI-89 lines
  const char* warnings = "";
};

// Rows must use characters that mean the same in both readings. ASCII spellings such as -> belong
// in tests that call translateText alone.
void check(const Case& c) {
  const testing::Translated typed = translateText(c.program);
  EXPECT_EQ(typed.lines, c.expected) << c.program;
  EXPECT_EQ(typed.warnings, c.warnings) << c.program;
  const testing::Translated sent = translateProgramFile(c.program);
  EXPECT_EQ(sent.lines, c.expected) << c.program << " (as a .8xp)";
  EXPECT_EQ(sent.warnings, c.warnings) << c.program << " (as a .8xp)";
}

// A store arrow ends the expression, so missing brackets are closed before it and not at the end
// of the statement.
TEST(TranslationTest, Brackets) {
  const Case cases[] = {
      {"randInt(1,100→N", "rand(100)→n\n"},
      {"{0→ʟHIST", "{0}→lhist\n"},
      {"Disp (A+(B", "Disp (a+(b))\n"},
      {"Disp \"(A", "Disp \"     (A\"\n"},  // not inside strings
  };
  for (const Case& c : cases) check(c);
}

// Row r and column c become 8*(r-1) and 6*(c-1)+30, so 4,5 gives 24,54. A row has 16 columns: from
// column 10 there is room for 7 characters, HELLO W, and the rest is dropped because row 8 is the
// last. From column 12 five letters fit, and the other 11 go to the next row at 8,30. When the row
// is a variable the text is not split, and a warning says so.
TEST(TranslationTest, Output) {
  const Case cases[] = {
      {"Output(4,5,\"TRIES\")", "Output 24,54,\"TRIES\"\n"},
      {"Output(R,C,X", "Output 8*(r-1),6*(c-1)+30,x\n"},
      {"Output(1,1,A+1", "Output 0,30,a+1\n"},
      {"Output(8,10,\"HELLO WORLD\"", "Output 56,84,\"HELLO W\"\n"},
      {"Output(1,12,\"ABCDEFGHIJKLMNOP\"", "Output 0,96,\"ABCDE\"\nOutput 8,30,\"FGHIJKLMNOP\"\n"},
      {"Output(R,1,\"ABCDEFGHIJKLMNOPQ\"", "Output 8*(r-1),30,\"ABCDEFGHIJKLMNOPQ\"\n",
       "1: the text is longer than a row: the TI-83 Plus wraps it onto the next rows, the TI-89 "
       "does not [output]\n"},
      {"Output(1,2", "Output(1,2\n",
       "1: Output( needs a row, a column and what to show [output]\n"},
  };
  for (const Case& c : cases) check(c);
}

TEST(TranslationTest, Lists) {
  const Case cases[] = {
      {"L₁(I)+L₆→ʟSCORE", "l1[i]+l6→lscore\n"},
      {"ʟHIST(2)→[A](R,C)", "lhist[2]→mata[r,c]\n"},
      // Never inside strings, where the characters the TI-89 has not get their plain spelling.
      {"Disp \"L₁ ʟA [A]\"", "Disp \"     L1 LA [A]\"\n",
       "1: \"L₁ ʟA [A]\" holds characters the TI-89 has not: written \"L1 LA [A]\" [characters]\n"},
  };
  for (const Case& c : cases) check(c);
  // "L1" typed is the list; in a program file's text it would be L times 1.
  EXPECT_EQ(translateText("L1(2)->A").lines, "l1[2]→a\n");
}

TEST(TranslationTest, Graph) {
  const Case cases[] = {
      {"AxesOff:GridOn:ZStandard:DispGraph",
       "setGraph(\"Axes\",\"Off\")\nsetGraph(\"Grid\",\"On\")\nZoomStd\nDispG\n"},
      {"Line(0,0,X,Y:Circle(1,2,3)", "Line 0,0,x,y\nCircle 1,2,3\n"},
      {"Pxl-On(1,2:Pxl-Off(1,2:Pxl-Change(R,C", "PxlOn 1,2\nPxlOff 1,2\nPxlChg r,c\n"},
      {"If pxl-Test(R,C", "If pxlTest(r,c)\n"},  // already true or false
      {"Horizontal 5:Vertical X", "LineHorz 5\nLineVert x\n"},
      {"StorePic 1:RecallPic 2", "StoPic pic1\nRclPic pic2\n"},
      {"Pt-On(X,Y", "PtOn x,y\n"},
      {"Pt-On(X,Y,1", "PtOn x,y\n"},
      {"Pt-On(X,Y,2", "PtOn x,y\n",
       "1: the TI-89 draws every point as a dot: the mark is lost [graph]\n"},
  };
  for (const Case& c : cases) check(c);
}

// When a variable takes getKey and is otherwise just compared, the key codes in the comparisons
// are rewritten: 105 becomes 13 and 24 becomes 338. A further store into it, even K→K, rules that
// out. The getKey value then goes through k83, and constants such as the 26 in D stay as they
// were.
TEST(TranslationTest, KeysMappedWhereOnlyCompared) {
  const Case cases[] = {
      {"Repeat K:getKey→K:End:If K=105:Disp 1",
       "Loop\ngetKey()→k\nIf k≠0\nExit\nEndLoop\nIf k=13\nDisp 1\n"},
      {"getKey→K:If K=24 or K=26:Disp 1:If max(K={25,34}):Disp 2",
       "getKey()→k\nIf k=338 or k=344\nDisp 1\nIf k=337 or k=340\nDisp 2\n"},
      {"26→D:getKey→K:If K≠0:K→K:If D=26:Disp 1",
       // K→K stores K from itself: not a key code alone, so k83 takes over.
       "26→d\nk83(getKey())→k\nIf k≠0\nk→k\nIf d=26\nDisp 1\n"},
      {"getKey→K:If K=21:Disp 1", "getKey()→k\nIf k=21\nDisp 1\n",
       "2: 2nd and ALPHA alone give no key code on the TI-89: key 21 never comes [keys]\n"},
      {"If getKey=45:Stop", "If getKey()=263\nStop\n"},
  };
  for (const Case& c : cases) check(c);
}

TEST(TranslationTest, KeysThroughK83WhereUsedOtherwise) {
  const char* program = "getKey→K\nint(K/10)→R\nIf K=105:Disp R";
  const testing::Translated t = translateText(program, true);
  EXPECT_EQ(t.lines,
            "© 89 code by Orvane\nLocal k83,approx83,digits83\nDefine k83(c)=Func\nLocal i,a,b\n"
            "{338,337,344,340,13,263,257,266,268,269,270,271,272,48,49,50,51,52,53,54,55,56,57}→a\n"
            "{24,25,26,34,105,45,23,22,11,12,13,14,15,102,92,93,94,82,83,84,72,73,74}→b\n"
            "For i,1,dim(a)\nIf c=a[i]\nReturn b[i]\nEndFor\nReturn when(c=0,0,1000+c)\nEndFunc\n"
            "setMode(\"Exact/Approx\",\"APPROXIMATE\")→approx83\n"
            "setMode(\"Display Digits\",\"FLOAT 10\")→digits83\n"
            "k83(getKey())→k\nint(k/10)→r\nIf k=105\nDisp r\n"
            "setMode(\"Exact/Approx\",approx83)\nsetMode(\"Display Digits\",digits83)\n");
  EXPECT_EQ(translateProgramFile(program, true).lines, t.lines);
  // The TI-92 Plus and Voyage 200 number only their arrows otherwise.
  std::string other = t.lines;
  other.replace(other.find("{338,337,344,340,"), 17, "{337,338,340,344,");
  for (Model model : {Model::kTi92Plus, Model::kVoyage200}) {
    EXPECT_EQ(translateText(program, true, Spelling::kCharacters, model).lines, other);
  }
}

// Numbers and truth values are converted both ways: a number used as a condition gets ≠0, and a
// comparison used as a number becomes when(…,1,0). There is no getKey in these rows, so 26 and 24
// are ordinary numbers and stay.
TEST(TranslationTest, Conditions) {
  const Case cases[] = {
      {"If K:Disp 1", "If k≠0\nDisp 1\n"},
      {"While 1:End", "While true\nEndWhile\n"},
      {"If not(X):Disp 1", "If x=0\nDisp 1\n"},
      {"If A and B=2:Disp 1", "If a≠0 and b=2\nDisp 1\n"},
      {"X+(K=26)-(K=24)→X", "x+when(k=26,1,0)-when(k=24,1,0)→x\n"},
      {"If not(A=B):Disp 1", "If not a=b\nDisp 1\n"},
      {"A=B→C", "when(a=b,1,0)→c\n"},
      // must not apply: comparisons stay as they are
      {"If A=1 and B<2:Disp 1", "If a=1 and b<2\nDisp 1\n"},
  };
  for (const Case& c : cases) check(c);
}

// Repeat tests its condition after the body, so the exit test is written where End stood. The
// condition has to be remembered until then, and nested blocks need their Ends matched: the inner
// one closes the Loop, the outer one the For.
TEST(TranslationTest, Repeat) {
  const Case cases[] = {
      {"Repeat A>5:A+1→A:End", "Loop\na+1→a\nIf a>5\nExit\nEndLoop\n"},
      {"For(I,1,3:Repeat 0:End:End", "For i,1,3\nLoop\nIf false\nExit\nEndLoop\nEndFor\n"},
  };
  for (const Case& c : cases) check(c);
}

// A TI-89 name cannot begin with a digit, so label 1 becomes lbl1, and Goto must follow the same
// rule.
TEST(TranslationTest, Labels) {
  const Case cases[] = {
      {"Lbl 1:Goto 1", "Lbl lbl1\nGoto lbl1\n"},
      {"Lbl AB:Goto AB", "Lbl ab\nGoto ab\n"},
  };
  for (const Case& c : cases) check(c);
  Translation t;
  std::vector<std::string> lines;
  t.menuLine("Goto 2", 1, lines);
  t.menuLine("Dialog", 1, lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"Goto lbl2", "Dialog"}));
}

// PxlText takes the text first and the position last. Several items are joined with &, which needs
// strings, so the number S is wrapped in string().
TEST(TranslationTest, Text) {
  const Case cases[] = {
      {"Text(1,1,\"S=\",S", "PxlText \"S=\"&string(s),1,1\n"},
      {"Text(R,C,Str1", "PxlText str1,r,c\n"},
      {"Text(⁻1,1,1,\"BIG\"", "Text(⁻1,1,1,\"BIG\"\n",
       "1: Text(-1,…) draws in the large font, which PxlText has not [text]\n"},
  };
  for (const Case& c : cases) check(c);
}

TEST(TranslationTest, Random) {
  const Case cases[] = {
      {"randInt(1,100)→N", "rand(100)→n\n"},
      {"randInt(⁻9,9)→N", "rand(19)-10→n\n"},
      {"randInt(0,N)→A", "rand(n+1)-1→a\n"},
      {"randInt(A,B)→C", "rand(b-a+1)+a-1→c\n"},
      {"rand→A", "rand()→a\n"},
      {"rand(5)→L₁", "seq(rand(),i,1,5)→l1\n"},
      {"randInt(1,6,3)→L₁", "seq(rand(6),i83,1,3)→l1\n"},
      {"randInt(1,getKey)→A", "randInt(1,k83(getKey()))→a\n",
       "1: randInt( whose bounds hold rand or getKey cannot be rewritten without reading them "
       "twice [random]\n"},
  };
  for (const Case& c : cases) check(c);
}

TEST(TranslationTest, Strings) {
  const Case cases[] = {
      {"sub(Str1,2,3)+\"!\"→Str2", "mid(str1,2,3)&\"!\"→str2\n"},
      {"length(Str1)→N", "dim(str1)→n\n"},
      {"Input \"NAME?\",Str1", "InputStr \"     NAME?\",str1\n"},
      {"Prompt A,Str2,B", "Prompt a\nInputStr str2\nPrompt b\n"},
      {"A+1→B", "a+1→b\n"},  // numbers still add
  };
  for (const Case& c : cases) check(c);
}

// The pad of five blanks goes before the first item, and just when that item is a string. A
// literal takes the blanks inside its quotes, a string variable gets them joined with &.
TEST(TranslationTest, Disp) {
  const Case cases[] = {
      {"Disp A", "Disp a\n"},
      {"Disp \"X=\",X", "Disp \"     X=\",x\n"},
      {"Disp Str1,A", "Disp \"     \"&str1,a\n"},
      {"Disp", "Disp\n"},
  };
  for (const Case& c : cases) check(c);
}

// Storing to dim( has no single counterpart: a matrix is made anew, a list grown by a known amount
// is augmented, and another size goes through rsz83. The getType line guards the one line after
// it, so an existing list is not emptied.
TEST(TranslationTest, MatricesAndListCommands) {
  const Case cases[] = {
      {"{3,3}→dim([A])", "newMat(3,3)→mata\n"},
      {"Fill(0,[A])", "Fill 0,mata\n"},
      {"SortA(L₁:SortD(ʟHI", "SortA l1\nSortD lhi\n"},
      {"SetUpEditor HI,L₂", "If getType(lhi)=\"NONE\"\n{}→lhi\nIf getType(l2)=\"NONE\"\n{}→l2\n"},
      {"dim(ʟA)+2→dim(ʟA)", "augment(la,newList(2))→la\n"},
      {"5→dim(L₁)", "If getType(l1)=\"NONE\"\n{}→l1\nrsz83(l1,5)→l1\n"},
  };
  for (const Case& c : cases) check(c);
  // The helper's definition belongs to the prologue, which the rows above leave out, so it is
  // looked for separately.
  const testing::Translated t = translateText("5→dim(L₁)", true);
  EXPECT_NE(t.lines.find("Local rsz83\nDefine rsz83(l,n)=Func\n"), std::string::npos) << t.lines;
}

// IS>( skips the next statement when A exceeds the limit, so the If keeps that statement for the
// opposite case, a≤5. Before an End this cannot be done, as an If there would guard the block's
// end. A deleted number reads as 0 on the TI-83 Plus, hence 0→a, while a list is really deleted.
// The product sign in x*(x+1) is needed because x(x+1) would be a function call on the TI-89.
TEST(TranslationTest, Small) {
  const Case cases[] = {
      {"IS>(A,5:Disp 1:Disp 2", "a+1→a\nIf a≤5\nDisp 1\nDisp 2\n"},
      {"DS<(A,B:Stop", "a-1→a\nIf a≥b\nStop\n"},
      {"IS>(A,5:End", "a+1→a\nEnd\n",
       "1: IS>( and DS<( skip the next statement, which here is a block's; the skip is left out "
       "[small]\n"},
      {"prgmGAME", "game()\n"},
      {"DelVar ADelVar ʟB", "0→a\nDelVar lb\n"},
      {"4AC→D", "4*a*c→d\n"},
      {"X(X+1)→Y", "x*(x+1)→y\n"},
      // getKey read through Ans is no plain key code: k83 gives the TI-83 Plus codes.
      {"getKey:If Ans=105:Stop", "k83(getKey())→ans83\nIf ans83=105\nStop\n"},
  };
  for (const Case& c : cases) check(c);
}

// Characters are replaced inside strings too, as the last row shows, unlike list names, which stay
// untouched there.
TEST(TranslationTest, Characters) {
  const Case cases[] = {
      {"2ᴇ3→A", "2𝖤3→a\n"},
      {"3+2𝑖→Z", "3+2*𝒊→z\n"},
      {"Disp X►DMS,X►Frac,X►Dec", "Disp x▸DMS,exact(x),approx(x)\n"},
      {"Rˣ√X→Y", "x^(1/r)→y\n"},
      {"₁₀^(2)+X⁻¹→Y", "10^(2)+x^−1→y\n"},
      {"Disp \"□﹢·\"", "Disp \"     ◾+·\"\n"},
  };
  for (const Case& c : cases) check(c);
}

TEST(TranslationTest, BlocksAndIfThen) {
  const Case cases[] = {
      {"If A=1:Then:Disp 1:Else:Disp 2:End", "If a=1 Then\nDisp 1\nElse\nDisp 2\nEndIf\n"},
      {"If A=1 Then:Disp 1:End", "If a=1 Then\nDisp 1\nEndIf\n"},
      {"For(I,1,10:While I<5:End:End:ClrHome", "For i,1,10\nWhile i<5\nEndWhile\nEndFor\nClrIO\n"},
      {"If A:Disp 1", "If a≠0\nDisp 1\n"},
      // An If guards a statement of several lines whole.
      {"If A:Output(1,12,\"ABCDEFGHIJ\"):Disp 1",
       "If a≠0 Then\nOutput 0,96,\"ABCDE\"\nOutput 8,30,\"FGHIJ\"\nEndIf\nDisp 1\n"},
      {"If A:SetUpEditor B", "If a≠0 Then\nIf getType(lb)=\"NONE\"\n{}→lb\nEndIf\n"},
  };
  for (const Case& c : cases) check(c);
}

// Calls translateText alone, because read from a program file these spellings would fall apart
// into single characters.
TEST(TranslationTest, TypedAsciiSpellings) {
  EXPECT_EQ(
      translateText("randInt(1,100->N\nIf K!=0 and theta<=2:Disp sqrt(X^^2)\n\"HI->Str1").lines,
      "rand(100)→n\nIf k≠0 and θ≤2\nDisp √(x^2)\n\"HI\"→str1\n");
}

TEST(TranslationTest, EscapedSpelling) {
  EXPECT_EQ(translateText("If θ≠1:A→B", false, Spelling::kEscapes).lines,
            "If \\theta\\\\!=\\1\na\\->\\b\n");
}

TEST(TranslationTest, WhatCannotBeReadIsKeptWithAWarning) {
  const testing::Translated t = translateText("Disp A+\n1+)\nDisp \"A→B\"");
  // The splitter closes the string at the arrow and the one the last quote opens.
  EXPECT_EQ(t.lines, "Disp A+\n1+)\nDisp \"A\"→B\"\"\n");
  EXPECT_NE(t.warnings.find("1: cannot read \"A+\"; left as written [reading]"), std::string::npos)
      << t.warnings;
  EXPECT_NE(t.warnings.find("2: the statement cannot be read"), std::string::npos) << t.warnings;
  // Kept as written in the characters the TI-89 has, so that the program reaches it: 𝑒, the
  // subscripts and ʟ, whole or in an expression part; ᴇ and ⁻ as the .89p writer writes them.
  const Case kept[] = {
      {"Disp 𝑒+L₁(", "Disp ℯ+L1(\n", "1: cannot read \"𝑒+L₁(\"; left as written [reading]\n"},
      {"Disp Y₁+,ʟAB", "Disp Y1+,lab\n", "1: cannot read \"Y₁+\"; left as written [reading]\n"},
      {"1ᴇ⁻2+)", "1ᴇ⁻2+)\n",
       "1: the statement cannot be read as the calculator reads it; left as written: 1ᴇ⁻2+) "
       "[reading]\n"},
  };
  for (const Case& c : kept) check(c);
}

// A statement nested too deeply is an error on its line, kept as written; the block it opens
// stays one, so the rest of the program translates as it would around any other statement.
TEST(TranslationTest, StatementNestedTooDeeplyIsAnErrorOnItsLine) {
  const std::string deep(kMaxNesting, '(');
  for (const bool programFile : {false, true}) {
    SCOPED_TRACE(programFile ? "program file" : "typed text");
    const std::string program = "Disp 1\nWhile " + deep + "1\nDisp 2\nEnd\nFor(I,1,2\nEnd";
    const testing::Translated t =
        programFile ? testing::translateProgramFile(program) : translateText(program);
    EXPECT_EQ(t.errors, "2: " + tooDeepText() + "\n");
    EXPECT_EQ(t.lines, "Disp 1\nWhile " + deep + "1\nDisp 2\nEndWhile\nFor i,1,2\nEndFor\n");
    EXPECT_EQ(t.warnings.find("2: "), std::string::npos) << t.warnings;
  }
  // One level less is read and translated.
  const std::string fits(kMaxNesting - 1, '(');
  const testing::Translated t = translateText("Disp " + fits + "1");
  EXPECT_EQ(t.errors, "");
  EXPECT_EQ(t.lines, "Disp " + fits + "1" + std::string(kMaxNesting - 1, ')') + "\n");
}

// The program translated on a thread with `stack` bytes of stack, as a collection's workers run.
testing::Translated translatedOnThread(const std::string& program, std::size_t stack) {
  struct Work {
    const std::string& program;
    testing::Translated out;
  } work{program, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stack);
  pthread_t thread;
  const int made = pthread_create(
      &thread, &attributes,
      [](void* arg) -> void* {
        auto* w = static_cast<Work*>(arg);
        w->out = translateText(w->program);
        return nullptr;
      },
      &work);
  pthread_attr_destroy(&attributes);
  if (made != 0 || pthread_join(thread, nullptr) != 0) ADD_FAILURE() << "no thread";
  return work.out;
}

std::string repeated(std::string_view s, std::uint32_t n) {
  std::string out;
  for (std::uint32_t i = 0; i < n; ++i) out += s;
  return out;
}

// The deepest statements the translation reads, translated with every rule's walk over their
// trees, on a thread with 2 MiB of stack: the least that threads get by default (with no stack
// limit set). A line of 4000 chained DelVar's (about the longest a line holds) takes little.
TEST(TranslationTest, DeepestStatementsFitASmallThreadStack) {
  const std::uint32_t n = kMaxNesting - 1;
  const std::string deepest = "Disp " + repeated("(", n) + "1\nIf " + repeated("not(", n) +
                              "A\nDisp " + repeated("A+", n) + "1\n" + repeated("{", n) +
                              "1→L₁\nDisp " + repeated("sin(", n) + "X\nDisp " +
                              repeated("L₁(", n) + "1\nDisp " + repeated("⁻", n) + "1";
  const testing::Translated deep = translatedOnThread(deepest, 2u << 20);
  EXPECT_EQ(deep.errors, "");
  EXPECT_EQ(std::count(deep.lines.begin(), deep.lines.end(), '\n'), 7);
  const testing::Translated chain = translatedOnThread(repeated("DelVar A", 4000), 256u << 10);
  EXPECT_TRUE(chain.lines == repeated("0→a\n", 4000)) << chain.lines.substr(0, 80);
}

TEST(TranslationTest, NotesNameTheirRules) {
  const testing::Translated t = translateText("randInt(1,6→A\nDisp A");
  EXPECT_EQ(t.notes,
            "1: closed every bracket left open, innermost first [brackets]\n"
            "1: randInt(A,B) became rand(B-A+1)+A-1, rand became rand() [random]\n"
            "2: Disp with the pad before each item that is a string [disp]\n");
}

TEST(TranslationTest, TableRowsAreInOrderWithNames) {
  const char* names[] = {
      "reading",  "brackets",   "output",       "lists",      "functions", "statistics", "graph",
      "keys",     "conditions", "repeat",       "labels",     "text",      "random",     "strings",
      "disp",     "matrices",   "small",        "characters", "squares",   "window",     "names",
      "programs", "modes",      "start values", "blocks",     "repair"};
  ASSERT_EQ(rules().size(), std::size(names));
  for (std::size_t i = 0; i < rules().size(); ++i) {
    EXPECT_EQ(rules()[i]->name, names[i]);
    EXPECT_EQ(&rule(static_cast<RuleId>(i)), rules()[i]);
  }
}

}  // namespace
}  // namespace quorlen::port

namespace quorlen::port {
namespace {

// What the TI-89 rejects or runs otherwise as converted today: the lines a rule changed or
// warned about; names only written in small letters do not count.
TEST(TranslationTest, CountsTheStatementsThatNeededTranslating) {
  Translation t;
  std::vector<std::string> lines;
  const char* statements[] = {"Disp \"HI\"", "Disp A", "A+1→A", "If K", "Stop", "2X→Y", "AB→C"};
  for (const char* s : statements) t.survey(s);
  t.prologue(lines);
  for (const char* s : statements) t.translate(s, 1, lines);
  t.finish(lines);
  EXPECT_EQ(t.changedStatements(), 4);  // Disp A, If K, Stop (the modes given back), AB→C
}

}  // namespace
}  // namespace quorlen::port
