// The statistics of both dialects. The TI-83 Plus shows the results of a statistics command on
// the home screen, which the translation does not (a difference the differential check reports:
// StatisticsRun.TheResultsScreenIsNotShown); so the values are compared here at the end of the
// runs, variable by variable, and each dialect's results are pinned on their own.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "basic/run_case.h"
#include "support/difftest/differential.h"
#include "support/difftest/mapping.h"

namespace quorlen::basic::testing {
namespace {

void check(Dialect dialect, const Case& c) {
  const Trace t = run(dialect, c.program, c.keys);
  EXPECT_EQ(read(t, c.what), c.expected) << c.program << "\n(error: " << t.error << ")";
}

TEST(Statistics, Ti83) {
  const Case cases[] = {
      {"{1,2,3,4}→L₁:1-Var Stats L₁:x̄→A", "A", "2.5"},
      {"{1,2,3,4}→L₁:1-Var Stats:Sx→A", "A", "1.290994449"},  // L₁ without a list
      {"{1,2,3,4}→L₁:1-Var Stats L₁:σx→A", "A", "1.118033989"},
      {"{1,2,3,4}→L₁:1-Var Stats L₁:Σx²→A", "A", "30"},
      {"{5,1,4,2,3}→L₁:1-Var Stats L₁:Med+10Q₁+100Q₃→A", "A", "468"},  // halves without Med
      {"{1,2,3,4}→L₁:1-Var Stats L₁:Med+10Q₁+100Q₃→A", "A", "367.5"},
      {"{1,2}→L₁:{3,1}→L₂:1-Var Stats L₁,L₂:x̄→A", "A", "1.25"},  // frequencies
      {"{1,2}→L₁:{3,1}→L₂:1-Var Stats L₁,L₂:Med→A", "A", "1"},
      {"{1,2}→L₁:{1,⁻1}→L₂:1-Var Stats L₁,L₂", "error", "domain"},
      {"{1,2}→L₁:{1}→L₂:2-Var Stats L₁,L₂", "error", "dimension"},
      {"{1,2,3}→L₁:{2,4,7}→L₂:2-Var Stats:Σxy+ȳ→A", "A", "35.33333333"},
      {"x̄→A", "error", "undefined"},  // no statistics yet
      {"{1,2,3}→L₁:{2,4,7}→L₂:LinReg(ax+b) L₁,L₂,Y₁:Y₁(10)→A", "A", "24.33333333"},
      {"{1,2,3}→L₁:{2,4,7}→L₂:LinReg(a+bx) L₁,L₂:b→A", "A", "2.5"},
      {"{1,2,3}→L₁:{2,4,7}→L₂:LinReg(ax+b) L₁,L₂:a→A", "A", "2.5"},
      {"{1,2,3}→L₁:{2,4,7}→L₂:LinReg(ax+b) L₁,L₂:r²→A", "A", ".9868421053"},
      {"{1,1}→L₁:{2,4}→L₂:LinReg(ax+b) L₁,L₂", "error", "domain"},
      {"{3,1,2}→L₁:{1,2,2}→L₂:stdDev(L₁)+mean(L₁,L₂)+median(L₁,L₂)→A", "A", "4.8"},
      {"{5,6}→L₁:prod(L₁)→A:ClrList L₁:dim(L₁)+A→A", "A", "30"},
  };
  for (const Case& c : cases) check(Dialect::kTi83, c);
}

TEST(Statistics, Ti89) {
  const Case cases[] = {
      {"{1,2,3,4}→l1\nOneVar l1\nsx+10*nstat→a", "a", "41.29099445"},
      {"{1,2,3,4}→l1\nOneVar l1\nσx→a", "a", "1.118033989"},
      {"{1,2,3,4}→l1\nOneVar l1\nΣx²+Σx→a", "a", "40"},
      {"{5,1,4,2,3}→l1\nOneVar l1\nmedstat+10*q1+100*q3→a", "a", "468"},
      {"{1,2}→l1\n{3,1}→l2\nOneVar l1,l2\nnstat→a", "a", "4"},
      {"{1,2,3}→l1\n{2,4,7}→l2\nTwoVar l1,l2\nΣxy→a", "a", "31"},
      {"{1,2,3}→l1\n{2,4,7}→l2\nLinReg l1,l2\nregCoef[1]+10*regCoef[2]→a", "a", "⁻4.166666667"},
      {"{1,2,3}→l1\n{2,4,7}→l2\nLinReg l1,l2\nDefine y1(x)=regEq(x)\ny1(10)→a", "a", "24.33333333"},
      {"{1,2,3}→l1\n{2,4,7}→l2\nLinReg l1,l2\ncorr^2→a", "a", ".9868421053"},
      {"{3,1,2}→l1\n{1,2,2}→l2\nstdDev(l1)+mean(l1,l2)+median(l1,l2)→a", "a", "4.8"},
      {"{7}→l1\nstdDev(l1)→a", "error", "dimension"},
      {"{1,2,3,4}→l1\nOneVar l1\nShowStat", "waits", "me",
       "ENTER"},  // a dialog that waits for a key
  };
  for (const Case& c : cases) check(Dialect::kTi89, c);
}

// Source and translation run on keys from two seeds; each variable of the TI-83 Plus run ends
// as its TI-89 variable does.
// `written`: a TI-89 text written by hand, run in place of the translation.
void expectSameValues(const std::string& program, bool programFile,
                      const std::string& written = "") {
  std::string text = program;
  for (char& c : text) {
    if (c == ':') c = '\n';
  }
  difftest::Translated t = difftest::translate(text, "P", programFile);
  ASSERT_TRUE(t.converted) << program;
  if (!written.empty()) t.text = written;
  for (std::uint64_t seed = 1; seed <= 2; ++seed) {
    KeyScript keys;
    keys.drawn = true;
    keys.seed = seed;
    keys.pool = {105};
    keys.length = 50;
    Options options;
    options.seed = seed;
    const Trace a = runTi83({{"P", text}}, "P", keys, options);
    const Trace b = runTi89({{"p", t.text}}, "p", keys, options);
    EXPECT_EQ(a.error, "") << program;
    EXPECT_EQ(b.error, "") << program << "\n" << t.text;
    int compared = 0;
    for (const auto& [name, value] : a.variables) {
      const std::string other = difftest::ti89Name(name);
      if (other.empty()) continue;
      ++compared;
      const auto found = b.variables.find(other);
      EXPECT_TRUE(found != b.variables.end() && difftest::sameValue(value, found->second))
          << program << ": " << name << " is " << formatValue(value) << " on the TI-83 Plus, "
          << (found == b.variables.end() ? "unset" : formatValue(found->second))
          << " on the TI-89\n"
          << t.text;
    }
    EXPECT_GT(compared, 0) << program;
  }
}

TEST(StatisticsRun, ResultsEndAlike) {
  const char* const programs[] = {
      "{1,2,3,4,9}→L₁:1-Var Stats L₁:x̄→A:Med→M:Sx→S:σx→T:Q₁→Q:minX+maxX→X",
      "{1,2,5}→L₁:{4,1,1}→L₂:1-Var Stats L₁,L₂:x̄→A:Med→M:Sx→S:Σx²→Q",
      "{4,1,3}→L₃:{2,5,9}→L₄:2-Var Stats L₃,L₄:ȳ→A:Σxy→B:maxY→C:Sy→D",
      "{1,2,3,4}→L₁:{3,5,4,8}→L₂:LinReg(ax+b) L₁,L₂,Y₁:r²→R:Y₁(10)→Y",
      ("ClrList L₁,L₂:For(I,1,8):I→L₁(I):2I+randInt(0,3)→L₂(I):End:LinReg(ax+b) L₁,L₂,Y₁:"
       "Y₁(3)→Z:r²→R"),
      "randInt(1,6,5)→L₃:SortA(L₃):prod(L₃)→P:median(L₃)→M",
  };
  for (const char* p : programs) expectSameValues(p, false);
  // The results a, b, r and n of a program file are the small letters.
  const char* const files[] = {
      "{1,2,3,4}→L₁:{3,5,4,8}→L₂:LinReg(ax+b) L₁,L₂:a→A:b→B:r→R",
      "{1,2,3,4}→L₁:{3,5,4,8}→L₂:LinReg(a+bx) L₁,L₂:a→A:b→B",
      "{1,2,3,4}→L₁:1-Var Stats L₁:n→N",
  };
  for (const char* p : files) expectSameValues(p, true);
}

std::string sourceFile(const std::string& relative) {
  std::ifstream in(std::string(QUORLEN_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(StatisticsRun, RegressRunsAsItsTi89Texts) {
  const std::string source = sourceFile("tests/convert/whole/regress.txt");
  const std::string written = sourceFile("tests/convert/whole/regress.ti89");
  ASSERT_FALSE(source.empty());
  ASSERT_FALSE(written.empty());
  expectSameValues(source, false);           // as translated
  expectSameValues(source, false, written);  // as written by hand
}

// The TI-83 Plus shows a statistics command's results on the home screen; the translation shows
// nothing where the program reads a result, and a dialog that waits for a key where it does not.
// A difference kept open: when the translation writes the results screen, this test fails and
// is to be turned round.
TEST(StatisticsRun, TheResultsScreenIsNotShown) {
  for (const char* program :
       {"{1,2,3,4}→L₁\n1-Var Stats L₁\nDisp x̄", "{1,2,3,4}→L₁\n1-Var Stats L₁"}) {
    const difftest::Verdict v = difftest::checkProgram(program, {});
    EXPECT_EQ(v.kind, difftest::Verdict::Kind::kDifferent) << program << "\n" << v.report;
    EXPECT_EQ(v.ti83Line, 2) << program;
  }
}

}  // namespace
}  // namespace quorlen::basic::testing
