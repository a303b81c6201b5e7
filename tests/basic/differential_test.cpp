// The differential check on whole programs: the typical programs of the tests against their
// TI-89 texts written by hand and against their translations, the seeds of differences found
// (and of faults made by hand in the translation), and the check's own report of a difference.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/difftest/differential.h"
#include "support/difftest/keys_file.h"

namespace quorlen::difftest {
namespace {

std::string sourceFile(const std::string& relative) {
  std::ifstream in(std::string(QUORLEN_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

basic::KeyScript keys(const std::string& text) {
  std::string error;
  const auto script = readKeys(text, error);
  EXPECT_TRUE(script) << error;
  return script ? *script : basic::KeyScript{};
}

CheckOptions withKeys(const std::string& text) {
  CheckOptions options;
  options.keys = keys(text);
  return options;
}

// Both the hand-written TI-89 text and the translation run as the source does.
void expectSameAsWritten(const std::string& source, const std::string& ti89,
                         const CheckOptions& options, const std::string& name) {
  const Verdict written = compareRuns({{"P", source}}, {{"p", ti89}}, "P", {}, options);
  EXPECT_EQ(written.kind, Verdict::Kind::kSame) << name << " as written by hand\n"
                                                << written.report;
  const Verdict translated = checkProgram(source, options);
  EXPECT_EQ(translated.kind, Verdict::Kind::kSame) << name << " as translated\n"
                                                   << translated.report;
}

// Keys for a typical program that the seeds' keys would not take through it, or that keep its
// screen within the rows both calculators scroll alike.
struct Typical {
  const char* path;  // without .txt; the hand-written TI-89 text is beside it as .ti89
  const char* keys;
  long steps = 20000;
};

const Typical kKeyed[] = {
    {"tests/convert/programs/catch", "RIGHT RIGHT 105 LEFT NONE 105 45"},
    {"tests/convert/programs/greet", "\"BOB\""},
    // START, an answer, QUIT; then HELP and QUIT: within the 8 rows of the TI-83 Plus
    {"tests/convert/programs/quiz", "92 \"5\" 94"},
    {"tests/convert/programs/quiz", "93 ENTER 94"},
    {"tests/basic/programs/game", "26 26 105 26 24 45"},
    // An End after a Goto dropped and a block left open, closed after a Return.
    {"tests/convert/whole/levels", "45"},
    {"tests/convert/whole/guess", "\"50\""},
    {"tests/convert/whole/guess", "\"50\" \"25\""},
    {"tests/convert/whole/shop", "92 \"3\" ENTER 94"},
    {"tests/convert/whole/shop", "93 \"2\" 94"},
    {"tests/convert/whole/levels", "105 45"},
    // Left onto the first target, a hit; right onto the second, a hit; three more shots.
    {"tests/convert/whole/aim",
     "24 24 24 24 24 24 24 24 105 26 26 26 26 26 26 26 26 26 26 26 26 26 26 26 105 105 105 105"},
    // The first question only: the second scrolls the screens (see docs/differential-check.md).
    {"tests/basic/programs/times", "\"12\"", 8},
    // A function typed in, then each tool of the menu once: its value, an area, a root and the
    // slope there (QUIT reads the function's text back while X holds a value: a warned line).
    {"tests/convert/whole/graph", "\"X²-4\" 92 \"3\" ENTER"},
    {"tests/convert/whole/graph", "\"X²-4\" 93 \"0\" \"2\" ENTER"},
    {"tests/convert/whole/graph", "\"X²-4\" 94 \"1\" ENTER"},
    {"tests/convert/whole/graph", "\"3X-X^3\" 94 \"⁻2\" ENTER"},
};

// Programs whose drawn keys scroll the screen past its eighth row (their keys are above), and
// those the interpreter cannot run: the matrix functions of matrix.txt (randM(, *row( …);
// Also trig.txt: scientific notation and complex numbers; graph.txt scrolls its screen (its keys
// are above); regress.txt: a statistics command shows its results on the TI-83 Plus home screen,
// which the translation does not (statistics_run_test.cpp compares its values at the end).
bool leftOut(const std::string& name) {
  for (const char* out :
       {"quiz", "times", "guess", "shop", "levels", "matrix", "trig", "graph", "regress"}) {
    if (name == out) return true;
  }
  return false;
}

void checkTypical(const std::string& path, const CheckOptions& options, const std::string& name) {
  const std::string source = sourceFile(path + ".txt");
  const std::string ti89 = sourceFile(path + ".ti89");
  ASSERT_FALSE(source.empty()) << path;
  ASSERT_FALSE(ti89.empty()) << path << ".ti89";
  expectSameAsWritten(source, ti89, options, name);
}

TEST(DifferentialCheck, TypicalProgramsRunAsTheirTi89Texts) {
  // Every typical program of the tests, on keys drawn from four seeds.
  int count = 0;
  for (const char* folder :
       {"tests/convert/programs", "tests/convert/whole", "tests/basic/programs"}) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(QUORLEN_SOURCE_DIR) / folder)) {
      if (entry.path().extension() != ".txt") continue;
      const std::string name = entry.path().stem().string();
      ++count;
      if (leftOut(name)) continue;
      for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        CheckOptions options;
        options.seed = seed;
        checkTypical(std::string(folder) + "/" + name, options,
                     name + " seed " + std::to_string(seed));
      }
    }
  }
  EXPECT_GE(count, 13);
  for (const Typical& p : kKeyed) {
    CheckOptions options = withKeys(p.keys);
    options.steps = p.steps;
    checkTypical(p.path, options, std::string(p.path) + " keys " + p.keys);
  }
}

// Each seed is a program that once showed a difference or that a fault made by hand in the
// translation turns into one; NAME.keys beside it gives its keys, else they come from seeds.
TEST(DifferentialCheck, SeedsRunAlike) {
  const std::filesystem::path folder =
      std::filesystem::path(QUORLEN_SOURCE_DIR) / "tests/basic/seeds";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".txt") continue;
    ++count;
    const std::string name = entry.path().stem().string();
    const std::string source = sourceFile("tests/basic/seeds/" + name + ".txt");
    std::filesystem::path keyFile = entry.path();
    keyFile.replace_extension(".keys");
    std::vector<CheckOptions> runs;
    if (std::filesystem::exists(keyFile))
      runs.push_back(withKeys(sourceFile("tests/basic/seeds/" + name + ".keys")));
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
      CheckOptions options;
      options.seed = seed;
      runs.push_back(options);
    }
    for (const CheckOptions& options : runs) {
      const Verdict v = checkProgram(source, options);
      EXPECT_TRUE(v.kind == Verdict::Kind::kSame || v.warned) << name << "\n" << v.report;
    }
  }
  EXPECT_GT(count, 0);
}

// The check names where two runs part: a TI-89 text that differs from its source on one line.
TEST(DifferentialCheck, ReportsTheFirstStatementWhereTheRunsPart) {
  struct Case {
    const char* source;
    const char* ti89;
    const char* keys;
    long ti83Line;
    long ti89Line;
    const char* says;
  };
  const Case cases[] = {
      // A screen: the row of an Output moved.
      {"ClrHome\nOutput(2,1,\"A\")\nOutput(3,1,\"B\")",
       "ClrIO\nOutput 8,30,\"A\"\nOutput 8,30,\"B\"", "", 3, 3, "the screens part"},
      // A value: a bracket lost.
      {"2→A\n3→B\nA*(B+1)→C\nDisp \"X\"", "2→a\n3→b\na*b+1→c\nDisp \"     X\"", "", 3, 3,
       "the values of C part"},
      // A key: the TI-83 Plus code kept.
      {"getKey→K\nIf K=24\nDisp \"L\"", "getKey()→k\nIf k=24\nDisp \"     L\"", "24", 3, 0,
       "the screens part"},
      // A wait: a Pause lost.
      {"Disp \"A\"\nPause\nDisp \"B\"", "Disp \"     A\"\nDisp \"     B\"", "ENTER", 2, 2,
       "the TI-89 changes its screen"},
      // A menu's items.
      {"Menu(\"M\",\"A\",1,\"B\",1)\nLbl 1",
       "Dialog\nTitle \"M\"\nDropDown \"P\",{\"A\",\"C\"},ms\nEndDlog\nLbl lbl1", "ENTER", 1, 1,
       "menu"},
      // An error on one side only.
      {"1→A\nDisp A", "If 1\n1→a\nDisp a", "", 1, 1, "the TI-89 ends with: a test did not resolve"},
      // A graph: a pixel moved.
      {"AxesOff\nClrDraw\nPxl-On(3,4)", "setGraph(\"Axes\",\"Off\")\nClrDraw\nPxlOn 4,3", "", 3, 3,
       "the screens part"},
  };
  for (const Case& c : cases) {
    const Verdict v = compareRuns({{"P", c.source}}, {{"p", c.ti89}}, "P", {}, withKeys(c.keys));
    ASSERT_EQ(v.kind, Verdict::Kind::kDifferent) << c.source;
    EXPECT_EQ(v.ti83Line, c.ti83Line) << c.source << "\n" << v.report;
    EXPECT_EQ(v.ti89Line, c.ti89Line) << c.source << "\n" << v.report;
    EXPECT_NE(v.report.find(c.says), std::string::npos) << c.source << "\n" << v.report;
  }
}

// What the check allows: the mapping of cells, numbers by their text, keys by the key.
TEST(DifferentialCheck, ComparesThroughTheMapping) {
  struct Case {
    const char* source;
    const char* ti89;
    const char* keys = "";
  };
  const Case cases[] = {
      {"Output(8,16,\"Z\")", "Output 56,120,\"Z\""},  // cell (8,16) is pixel (56,120)
      {"Disp \"A\",12", "Disp \"     A\",12"},        // a number Disp wrote, wherever it stands
      {"getKey→K", "getKey()→k", "26"},               // a key kept as it came: right is 344
      {"Prompt A", "Prompt a", "\"4\""},
      {"{1,2}→L₁", "{1,2}→l1"},
      // The pixel-exact window: the pixels themselves.
      {"AxesOff:0→Xmin:94→Xmax:⁻62→Ymin:0→Ymax:Pt-On(10,⁻5)",
       "setGraph(\"Axes\",\"Off\")\n0→xmin\n158→xmax\n−76→ymin\n0→ymax\nPtOn 10,−5"},
  };
  for (const Case& c : cases) {
    const Verdict v = compareRuns({{"P", c.source}}, {{"p", c.ti89}}, "P", {}, withKeys(c.keys));
    EXPECT_EQ(v.kind, Verdict::Kind::kSame) << c.source << "\n" << v.report;
  }
  // Strict: a number compares by its cells.
  CheckOptions strict;
  strict.strict = true;
  EXPECT_EQ(compareRuns({{"P", "Disp 12"}}, {{"p", "Disp 12"}}, "P", {}, strict).kind,
            Verdict::Kind::kDifferent);
}

TEST(DifferentialCheck, KeysOfAProgramAreThoseItComparesGetKeyWith) {
  EXPECT_EQ(keysOfProgram("getKey→K\nIf K=24 or K≠26:1\nIf max(K={25,34})\nIf 45=getKey\nIf K=999"),
            (std::vector<int>{24, 25, 26, 34, 45, 105}));
}

}  // namespace
}  // namespace quorlen::difftest
