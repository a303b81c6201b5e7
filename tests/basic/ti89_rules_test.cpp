// The TI-89 behaviours a translation meets, each pinned by a program (typed as the TI-89 text
// file holds it: escapes, one statement a line or separated by colons).
#include <gtest/gtest.h>

#include "basic/run_case.h"

namespace quorlen::basic::testing {
namespace {

void check(const Case& c) {
  const Trace t = run(Dialect::kTi89, c.program, c.keys);
  EXPECT_EQ(read(t, c.what), c.expected) << c.program << "\n(error: " << t.error << ")";
}

TEST(Ti89Rules, Values) {
  const Case cases[] = {
      {"a+1\\->\\b", "b", "undefined a+1"},  // an unset variable stays undefined
      {"getType(q)\\->\\t", "t", "\"NONE\""},
      {"5\\->\\q:getType(q)\\->\\t", "t", "\"NUM\""},
      {"3=3\\->\\a", "a", "true"},  // comparisons give true or false
      {"when(2<1,5,7)\\->\\a", "a", "7"},
      {"not 1000\\->\\a", "a", "⁻1001"},  // bitwise on a whole number
      {"not (1=2)\\->\\a", "a", "true"},
      {"1 and 2\\->\\a", "error", "data type"},  // and needs true or false
      {"true or false\\->\\a", "a", "true"},
      {"\"a\"&1\\->\\s", "error", "data type"},  // & joins strings only
      {"\"ab\"&\"c\"\\->\\s", "s", "\"abc\""},
      {"\"ab\"+\"c\"\\->\\s", "error", "data type"},
      {"2^3^2\\->\\a", "a", "512"},  // ^ from the right
      {"−2^2\\->\\a", "a", "⁻4"},
      {"mid(\"hello\",2,3)\\->\\s", "s", "\"ell\""},
      {"mid(\"abc\",3,5)\\->\\s", "s", "\"c\""},  // no error out of range
      {"dim(\"abc\")+inString(\"abc\",\"c\")\\->\\a", "a", "6"},
      {"string(2.5)&string(1/3)&string(−4)\\->\\s", "s", "\"2.5.333333−4\""},
      {"expr(\"2+3\")\\->\\a", "a", "5"},
      {"{5,3}\\->\\l1:l1[2]\\->\\a", "a", "3"},
      {"{5,3}\\->\\l1:l1[3]\\->\\a", "error", "dimension"},
      {"augment({1},newList(2))\\->\\l1", "l1", "{1 0 0}"},
      {"left({1,2,3},2)\\->\\l1", "l1", "{1 2}"},
      {"newMat(2,2)\\->\\m:4\\->\\m[2,1]:m[2,1]\\->\\a", "a", "4"},
      {"seq(i^2,i,1,3)\\->\\l1", "l1", "{1 4 9}"},
      {"sum(when({1,2,2}=2,1,0))\\->\\a", "a", "2"},
      {"rand(1)\\->\\a", "a", "1"},                            // an integer 1 … n
      {"randInt(1,6)\\->\\a", "a", "undefined randint(1,6)"},  // there is no randInt(
      {"setMode(\"Exact/Approx\",\"APPROXIMATE\")\\->\\m", "m", "\"AUTO\""},
      {"mod(−7,3)\\->\\a", "a", "2"},
  };
  for (const Case& c : cases) check(c);
}

TEST(Ti89Rules, ControlFlow) {
  const Case cases[] = {
      {"If 1\n1\\->\\a", "error", "data type"},    // a number is no condition
      {"If b=1\n1\\->\\a", "error", "data type"},  // nor is an undefined test
      {"If 1=2\n1\\->\\a\n2\\->\\b", "a", "unset"},
      {"If 1=2 Then\n1\\->\\a\nElse\n2\\->\\a\nEndIf", "a", "2"},
      {"If 1=1 Then\n1\\->\\a\nElse\n2\\->\\a\nEndIf\na+1\\->\\a", "a", "2"},
      // Without Then, If guards the next statement, a block as a whole.
      {"If 1=2\nLoop\n1\\->\\a\nEndLoop\n2\\->\\b", "b", "2"},
      {"For i,1,3\na+i\\->\\a\nEndFor", "a", "undefined a+1+2+3"},  // no 0 to start from
      {"0\\->\\a\nFor i,1,3\na+i\\->\\a\nEndFor", "i", "4"},
      {"0\\->\\a\nLoop\na+1\\->\\a\nIf a=3\nExit\nEndLoop", "a", "3"},
      {"0\\->\\a\nFor i,1,9\nIf i=2\nExit\nEndFor", "i", "2"},
      {"0\\->\\a\nWhile a<4\na+1\\->\\a\nEndWhile", "a", "4"},
      // A Goto out of a loop leaves it: the next block end is its own.
      {"While true\nGoto q\nEndWhile\nLbl q\nFor i,1,2\nEndFor\n1\\->\\a", "a", "1"},
      {"Goto nowhere", "error", "label"},
      {"EndFor", "error", "syntax"},
      {"1\\->\\a\nStop\n2\\->\\a", "a", "1"},
      {"Disp (1", "error", "syntax"},  // the TI-89 reads the whole program first
      {"1\\->\\a\nDisp 2+", "a", "unset"},
      {"Local k\nDefine k(c)=Func\nReturn c*2\nEndFunc\nk(3)\\->\\a", "a", "6"},
      {"Define f(x)=x+1\nf(1)\\->\\a", "a", "2"},
      {"Define f(x)=Func\nLocal i\n5\\->\\i\nReturn x\nEndFunc\nf(1)\\->\\a", "i", "unset"},
  };
  for (const Case& c : cases) check(c);
}

TEST(Ti89Rules, KeysDialogsAndTypedValues) {
  const Case cases[] = {
      // The script names keys by their TI-83 Plus codes; getKey() gives the TI-89's.
      {"getKey()\\->\\k", "k", "338", "24"},
      {"getKey()\\->\\k", "k", "13", "105"},
      {"getKey()\\->\\k", "k", "263", "45"},
      {"getKey()\\->\\k", "k", "48", "102"},
      {"getKey()\\->\\k", "k", "0", "21"},  // 2nd alone is no key
      {"Dialog\nTitle \"T\"\nDropDown \"Pick\",{\"a\",\"b\"},ms\nEndDlog", "ms", "2", "93"},
      {"Dialog\nTitle \"T\"\nDropDown \"Pick\",{\"a\",\"b\"},ms\nEndDlog", "ms", "1", "ENTER"},
      {"Dialog\nTitle \"T\"\nDropDown \"Pick\",{\"a\",\"b\"},ms\nEndDlog", "ms", "unset", "45"},
      {"Input \"n\",a", "a", "7", "\"3+4\""},
      {"Prompt a,b\na-b\\->\\c", "c", "4", "\"7\" \"3\""},
      {"InputStr \"name\",s", "s", "\"bo\"", "\"bo\""},
      {"Pause\nDisp 1", "waits", "pe", "ENTER"},
  };
  for (const Case& c : cases) check(c);
}

TEST(Ti89Rules, IoScreen) {
  const Case cases[] = {
      {"Disp \"ab\",5", "row 1", "ab"},  // every line starts at the left
      {"Disp \"ab\",5", "row 2", "5"},
      {"Output 8,30,\"x\"", "row 2", "     x"},                         // pixels: row 8, column 30
      {"Output 0,150,\"abc\"", "row 1", "                         a"},  // no wrapping
      {"ClrIO\nDisp \"a\"\nClrIO\nDisp \"b\"", "row 1", "b"},
      // Nine lines of 8 pixels fit in 77; the tenth scrolls.
      {"For i,1,9\nDisp i\nEndFor", "row 1", "1"},
      {"For i,1,10\nDisp i\nEndFor", "row 1", "2"},
  };
  for (const Case& c : cases) check(c);
}

TEST(Ti89Rules, GraphScreen) {
  const Trace pixels = run(Dialect::kTi89,
                           "ClrDraw\nsetGraph(\"Axes\",\"Off\")\nPxlOn 76,158\n"
                           "pxlTest(76,158)\\->\\a");
  EXPECT_EQ(read(pixels, "a"), "true");
  EXPECT_EQ(pixels.snapshots.back().screen.size(), 77u);  // 159 × 77
  EXPECT_EQ(pixels.snapshots.back().screen[76][158], '#');
  EXPECT_EQ(read(run(Dialect::kTi89, "PxlOn 77,0"), "error"), "domain");
  const Trace text = run(Dialect::kTi89, "PxlText \"S=\"&string(5),1,2");
  EXPECT_EQ(text.snapshots.back().screen.back(), "text at 1,2: S=5");
  EXPECT_EQ(read(run(Dialect::kTi89, "PxlText 5,1,2"), "error"), "data type");
  const Trace pictures = run(Dialect::kTi89,
                             "PxlOn 1,1\nStoPic pic3\nClrDraw\nRclPic pic3\n"
                             "pxlTest(1,1)\\->\\a");
  EXPECT_EQ(read(pictures, "a"), "true");
}

TEST(Ti89Rules, ProgramsOfTheCollection) {
  std::string error;
  const auto keys = difftest::readKeys("", error);
  const Trace t =
      runTi89({{"main", "1\\->\\a\nsub()\na+10\\->\\a"}, {"sub", "a+1\\->\\a\nReturn\n5\\->\\a"}},
              "main", *keys, Options{});
  EXPECT_EQ(read(t, "a"), "12");
  // A framed text file: only the lines between Prgm and EndPrgm are the program.
  const Trace framed = run(Dialect::kTi89, "\\START92\\\n()\nPrgm\n4\\->\\a\nEndPrgm\n\\STOP92\\");
  EXPECT_EQ(read(framed, "a"), "4");
}

// A long run that grows a string keeps the trace of its stores within its bytes, and the variable
// itself whole (the differential check once ran out of memory on such a loop, which the TI-89 run
// of a translation goes on with for many more steps than the TI-83 Plus run).
TEST(Ti89Rules, ALongRunKeepsItsStoresWithinTheirBytes) {
  std::string error;
  const auto keys = difftest::readKeys("", error);
  Options options;
  options.stepLimit = 60000;
  const Trace t =
      runTi89({{"main", "\"\"\\->\\s\nLoop\ns&\"x\"\\->\\s\nEndLoop"}}, "main", *keys, options);
  EXPECT_TRUE(t.stepLimit);
  const std::size_t length = t.variables.at("s").text.size();
  EXPECT_GT(length, 29000u);
  EXPECT_LE(t.storedBytes, kMostStoredBytes);
  ASSERT_FALSE(t.stores.empty());
  EXPECT_LT(t.stores.size(), length);  // the later, longer values are left out
  EXPECT_EQ(t.stores.back().value.text.size(), t.stores.size() - 1);
}

}  // namespace
}  // namespace quorlen::basic::testing
