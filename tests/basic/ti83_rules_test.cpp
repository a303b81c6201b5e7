// The TI-83 Plus behaviours the translation has to keep, each pinned by a program.
#include <gtest/gtest.h>

#include "basic/run_case.h"

namespace quorlen::basic::testing {
namespace {

void check(const Case& c) {
  const Trace t = run(Dialect::kTi83, c.program, c.keys);
  EXPECT_EQ(read(t, c.what), c.expected) << c.program << "\n(error: " << t.error << ")";
}

TEST(Ti83Rules, Values) {
  const Case cases[] = {
      {"A+1→B", "B", "1"},                // an unset real reads 0
      {"L₁(1)→A", "error", "undefined"},  // a list must exist
      {"Str1+\"X\"→Str2", "error", "undefined"},
      {"(3=3)+(2=3)+(4≠5)→A", "A", "2"},  // comparisons give 1 or 0
      {"26→K:5+(K=26)-(K=24)→X", "X", "6"},
      {"1 or 0 and 0→A", "A", "1"},  // and binds tighter than or
      {"not(5)→A:not(0)→B:A+2B→C", "C", "2"},
      {"2 xor 0→A", "A", "1"},
      {"1/3*3→A", "A", "1"},   // 14 digits
      {"2^3^2→A", "A", "64"},  // ^ from the left
      {"⁻2²→A", "A", "⁻4"},
      {"5:Ans+1→A", "A", "6"},
      {"4→θ:θ²→A", "A", "16"},
      {"\"AB\"+\"C\"→Str1", "Str1", "\"ABC\""},
      {"\"AB\"+1→Str1", "error", "data type"},
      {"{1,2}+{3,4}→L₁", "L₁", "{4 6}"},
      {"{1,2}+{3}→L₁", "error", "dimension"},
      {"max({1,5,2})+min(3,4)→A", "A", "8"},
      {"max({2,3}={1,3})→A", "A", "1"},
      {"sub(\"HELLO\",2,3)→Str1", "Str1", "\"ELL\""},
      {"sub(\"ABC\",3,2)→Str1", "error", "domain"},  // out of the string
      {"length(\"ABC\")+inString(\"ABC\",\"C\")→A", "A", "6"},
      {"expr(\"2+3\")→A", "A", "5"},
      {"3→dim(L₁):L₁(3)→A:dim(L₁)→N", "N", "3"},    // storing to dim( creates, new elements 0
      {"{1,2}→L₁:5→L₁(3):L₁→L₂", "L₂", "{1 2 5}"},  // element dim+1 appends
      {"{1,2}→L₁:5→L₁(4)", "error", "dimension"},
      {"{3,1,2}→ʟAB:SortA(ʟAB)", "ʟAB", "{1 2 3}"},
      {"{2,2}→dim([A]):7→[A](2,1):[A](2,1)+[A](1,2)→A", "A", "7"},
      {"1/0→A", "error", "domain"},
      {"randInt(1,6,3)→L₁:dim(L₁)→N", "N", "3"},
      {"randInt(4,4)→A", "A", "4"},
  };
  for (const Case& c : cases) check(c);
}

TEST(Ti83Rules, ControlFlow) {
  const Case cases[] = {
      {"If 2:1→A", "A", "1"},  // any number but 0 is true
      {"5→A:If 0:1→A:A+1→A", "A", "6"},
      {"If 0:Then:1→A:Else:2→A:End", "A", "2"},
      {"If 1:Then:1→A:Else:2→A:End:A+10→A", "A", "11"},
      {"For(I,1,3):A+I→A:End", "I", "4"},  // the first value past the end
      {"For(I,1,3):A+I→A:End", "A", "6"},
      {"For(I,5,1):1→A:End", "A", "unset"},  // checked before the first pass
      {"For(I,3,1,⁻1):A+I→A:End:A+I→A", "A", "6"},
      {"While 0:1→A:End", "A", "unset"},
      {"Repeat 1:A+1→A:End", "A", "1"},  // Repeat runs once, then tests
      {"Repeat A≥3:A+1→A:End", "A", "3"},
      {"0→A:IS>(A,0):1→B", "B", "unset"},  // 1 > 0: skips
      {"0→A:IS>(A,1):1→B", "B", "1"},
      {"2→A:DS<(A,2):1→B", "B", "unset"},  // 1 < 2: skips
      {"2→A:DS<(A,1):1→B", "B", "1"},
      {"Goto 1:1→A:Lbl 1:2→B", "A", "unset"},
      {"Goto Z", "error", "label"},
      // A Goto out of a loop leaves it open; a later End closes it and loops again.
      {"While 1:Goto Q:End:Lbl Q:A+1→A:If A<3:End:A+10→A", "A", "13"},
      {"For(I,1,5):If I=2:Stop:End:1→A", "I", "2"},
      {"1→A:Return:2→A", "A", "1"},
      {"End", "error", "syntax"},
      {"If 1:Disp \"A\"+", "error", "syntax"},
      {"Disp 1:Pause:Disp 2", "waits", "pe", "ENTER"},
  };
  for (const Case& c : cases) check(c);
}

TEST(Ti83Rules, KeysMenusAndTypedValues) {
  const Case cases[] = {
      {"getKey→K", "K", "24", "24"},
      {"getKey→K", "K", "0", "NONE"},
      {"Repeat K:getKey→K:End", "K", "105", "NONE NONE 105"},
      {"Repeat K:getKey→K:End", "waits", "kkke", "NONE NONE 105"},
      {"Menu(\"T\",\"A\",1,\"B\",2):Lbl 1:1→X:Stop:Lbl 2:2→X", "X", "2", "93"},
      {"Menu(\"T\",\"A\",1,\"B\",2):Lbl 1:1→X:Stop:Lbl 2:2→X", "X", "1", "ENTER"},
      {"Menu(\"T\",\"A\",1,\"B\",2):Lbl 1:1→X:Stop:Lbl 2:2→X", "X", "2", "DOWN ENTER"},
      {"Menu(\"T\",\"A\",1,\"B\",2):Lbl 1:1→X:Stop:Lbl 2:2→X", "X", "2",
       "45 93"},  // CLEAR: nothing
      {"Input \"N?\",A", "A", "7", "\"3+4\""},
      {"Input \"N?\",A", "row 1", "N?3+4", "\"3+4\""},
      {"Prompt A,B:A-B→C", "C", "4", "\"7\" \"3\""},
      {"Prompt A", "row 1", "A=?7", "\"7\""},
      {"Input \"NAME\",Str1", "Str1", "\"BO\"", "\"BO\""},
      {"Input A", "error", "", ""},  // no value left: the run ends waiting
  };
  for (const Case& c : cases) check(c);
}

TEST(Ti83Rules, HomeScreen) {
  const Case cases[] = {
      {"Disp \"AB\",5", "row 1", "AB"},                // text at the left
      {"Disp \"AB\",5", "row 2", "               5"},  // numbers at the right
      {"Disp 1/3", "row 1", "     .3333333333"},       // ten digits, no leading zero
      {"Disp ⁻2.5", "row 1", "            ⁻2.5"},
      {"Disp 10^12", "row 1", "            1ᴇ12"},
      {"Disp 123456789012", "row 1", "   1.23456789ᴇ11"},
      {"Disp .0001", "row 1", "            1ᴇ⁻4"},
      {"Disp {1,2}", "row 1", "           {1 2}"},
      {"Fix 2:Disp 1/3", "row 1", "             .33"},
      {"Output(1,15,\"ABCD\")", "row 1", "              AB"},  // wraps onto the next row
      {"Output(1,15,\"ABCD\")", "row 2", "CD"},
      {"Output(8,15,\"ABCD\")", "row 8", "              AB"},  // and not past row 8
      {"Output(9,1,\"A\")", "error", "domain"},
      {"Output(1,17,\"A\")", "error", "domain"},
      {"Output(2,3,15)", "row 2", "  15"},
      // Scrolls up when full: nine lines leave the first off the screen.
      {"For(I,1,9):Disp I:End", "row 1", "               2"},
      {"For(I,1,9):Disp I:End", "row 8", "               9"},
      {"Disp \"A\":ClrHome:Disp \"B\"", "row 1", "B"},
  };
  for (const Case& c : cases) check(c);
}

TEST(Ti83Rules, GraphScreen) {
  const Trace pixels =
      run(Dialect::kTi83, "ClrDraw\nAxesOff\nPxl-On(0,0)\nPxl-On(62,94)\nPxl-Change(0,0)");
  EXPECT_EQ(pixels.snapshots.back().screen[0][0], '.');
  EXPECT_EQ(pixels.snapshots.back().screen[62][94], '#');
  EXPECT_EQ(pixels.snapshots.back().screen.size(), 63u);  // 95 × 63
  EXPECT_EQ(read(run(Dialect::kTi83, "Pxl-On(63,0)"), "error"), "domain");
  EXPECT_EQ(read(run(Dialect::kTi83, "Pxl-On(0,95)"), "error"), "domain");
  // One unit a pixel: window points are pixels.
  const Trace window = run(Dialect::kTi83,
                           "AxesOff:0→Xmin:94→Xmax:⁻62→Ymin:0→Ymax:Pt-On(3,⁻2):"
                           "pxl-Test(2,3)→A:Line(0,0,4,0):pxl-Test(0,4)→B");
  EXPECT_EQ(read(window, "A"), "1");
  EXPECT_EQ(read(window, "B"), "1");
  const Trace text = run(Dialect::kTi83, "Text(1,2,\"S=\",5)");
  EXPECT_EQ(text.snapshots.back().screen.back(), "text at 1,2: S=5");
}

TEST(Ti83Rules, RandomStreamIsTheSeeds) {
  const char* program = "randInt(1,1000)→A:rand→B";
  EXPECT_EQ(read(run(Dialect::kTi83, program, "", 7), "A"),
            read(run(Dialect::kTi83, program, "", 7), "A"));
  EXPECT_NE(read(run(Dialect::kTi83, program, "", 7), "B"),
            read(run(Dialect::kTi83, program, "", 8), "B"));
}

TEST(Ti83Rules, ProgramsCallEachOther) {
  std::string error;
  const auto keys = difftest::readKeys("", error);
  const Trace t = runTi83({{"MAIN", "1→A:prgmSUB:A+10→A"}, {"SUB", "A+1→A:Return:5→A"}}, "MAIN",
                          *keys, Options{});
  EXPECT_EQ(read(t, "A"), "12");
  const Trace stop = runTi83({{"MAIN", "prgmSUB:5→A"}, {"SUB", "Stop"}}, "MAIN", *keys, Options{});
  EXPECT_EQ(read(stop, "A"), "unset");  // Stop ends every program
}

}  // namespace
}  // namespace quorlen::basic::testing
