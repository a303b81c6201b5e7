// Graph functions and statistics in whole programs, and the results of a statistics command
// that share their text with the small letters (a, b, n, r).
#include <gtest/gtest.h>

#include <string>

#include "calc/ti83_program.h"
#include "support/ti83_encoder.h"
#include "translation_fixture.h"

namespace quorlen::port {
namespace {

// A program file's text spells a, b, n and r as the small letters (the variables), so these
// results come only from their typed ASCII spellings.
TEST(Statistics, ResultsThatShareTheirTextWithLetters) {
  const struct {
    const char* typed;
    const char* lines;
    const char* warnings;
  } cases[] = {
      {"LinReg(a+bx) L1,L2\nDisp [|a],[|b],[r]", "LinReg l1,l2\nDisp regCoef[2],regCoef[1],corr\n",
       ""},
      {"LinReg(ax+b) L1,L2\nDisp [|a],[|b]", "LinReg l1,l2\nDisp regCoef[1],regCoef[2]\n", ""},
      {"QuartReg L1,L2\nDisp [|e]", "QuartReg l1,l2\nDisp regCoef[5]\n", ""},
      {"1-Var Stats L3\nDisp [n]", "OneVar l3\nDisp dim(l3)\n", ""},
      {"1-Var Stats L3,L4\nDisp [n]", "OneVar l3,l4\nDisp sum(l4)\n", ""},
      {"Disp [n]", "Disp nStat\n", ""},
      {"Logistic L1,L2\nDisp [|a]", "Logistic l1,l2\nDisp a\n",
       "2: the TI-89's Logistic fits another form: its coefficients differ; left as written "
       "[statistics]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const testing::Translated t = testing::translateText(c.typed);
    EXPECT_EQ(t.lines, c.lines);
    EXPECT_EQ(t.warnings, c.warnings);
  }
}

// In a program file's text the results a–e, n and r read as the small letters, which the TI-83
// Plus has as no variables: after a statistics command they are its results.
TEST(Statistics, SmallLettersOfAProgramFileAreTheResults) {
  using namespace std::string_literals;
  const struct {
    std::string tokens;
    const char* lines;
  } cases[] = {
      // LinReg(a+bx) L₁,L₂ : Disp a,b,r
      {"\xF4\x5D\x00\x2B\x5D\x01\x3F\xDE\x62\x16\x2B\x62\x17\x2B\x62\x12"s,
       "LinReg l1,l2\nDisp regCoef[2],regCoef[1],corr\n"},
      // QuartReg L₁,L₂ : Disp e
      {"\x2F\x5D\x00\x2B\x5D\x01\x3F\xDE\x62\x1A"s, "QuartReg l1,l2\nDisp regCoef[5]\n"},
      // 1-Var Stats L₃ : Disp n,a: a has no value after 1-Var Stats
      {"\xF2\x5D\x02\x3F\xDE\x62\x02\x2B\x62\x16"s, "OneVar l3\nDisp dim(l3),a\n"},
      // Disp n with no statistics command before it: the letter as written
      {"\xDE\x62\x02"s, "Disp n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    const std::string text = ti83ProgramText(quorlen::testing::ti83ProgramFile(c.tokens));
    const testing::Translated t =
        testing::translateStatements(testing::splitStatements(text), Reading::kProgramFile);
    EXPECT_EQ(t.lines, c.lines);
  }
}

// Whole programs, typed and sent as a .8xp, against their TI-89 programs written by hand.
TEST(FunctionsAndStatistics, WholePrograms) {
  const struct {
    const char* typed;
    const char* ti89;
    const char* warnings;
  } programs[] = {
      {"ClrHome\n"
       "\"X²-4\"→Y₁\n"
       "For(I,⁻2,2)\n"
       "Disp Y₁(I)\n"
       "End\n"
       "fnInt(Y₁,X,0,2)→A\n"
       "nDeriv(Y₁,X,1)→D\n"
       "solve(Y₁,X,1)→R\n"
       "Disp \"AREA\",A,\"ROOT\",R\n"
       "If A>1:\"2X\"→Y₂\n"
       "Disp 2Y₂(D)",
       "© 89 code by Orvane\n"
       "Local x83,approx83,digits83\n"
       "setMode(\"Exact/Approx\",\"APPROXIMATE\")→approx83\n"
       "setMode(\"Display Digits\",\"FLOAT 10\")→digits83\n"
       "ClrIO\n"
       "Define y1(x)=x^2-4\n"
       "For i,−2,2\n"
       "Disp y1(i)\n"
       "EndFor\n"
       "nInt(y1(x83),x83,0,2)→a\n"
       "nDeriv(y1(x83),x83)|x83=1→d\n"
       "nSolve(y1(x83)=0,x83=1)→r\n"
       "Disp \"     AREA\",a,\"     ROOT\",r\n"
       "If a>1\n"
       "Define y2(x)=2*x\n"
       "Disp 2*y2(d)\n"
       "setMode(\"Exact/Approx\",approx83)\n"
       "setMode(\"Display Digits\",digits83)\n",
       ""},
      {"ClrList L₁,L₂\n"
       "randInt(1,6,10)→L₁\n"
       "randInt(0,1,10)→L₂\n"
       "1-Var Stats L₁,L₂\n"
       "Disp \"MEAN\",x̄,\"MEDIAN\",Med\n"
       "If x̄>3:ClrList L₃,L₄\n"
       "prod(L₁)→P\n"
       "SortA(L₁,L₂)\n"
       "LinReg(ax+b) L₁,L₂,Y₁\n"
       "Disp r²,Y₁(2)",
       "© 89 code by Orvane\n"
       "Local i83,approx83,digits83\n"
       "setMode(\"Exact/Approx\",\"APPROXIMATE\")→approx83\n"
       "setMode(\"Display Digits\",\"FLOAT 10\")→digits83\n"
       "{}→l1\n"
       "{}→l2\n"
       "seq(rand(6),i83,1,10)→l1\n"
       "seq(rand(2)-1,i83,1,10)→l2\n"
       "OneVar l1,l2\n"
       "Disp \"     MEAN\",mean(l1,l2),\"     MEDIAN\",median(l1,l2)\n"
       "If mean(l1,l2)>3 Then\n"
       "{}→l3\n"
       "{}→l4\n"
       "EndIf\n"
       "product(l1)→p\n"
       "SortA l1,l2\n"
       "LinReg l1,l2\n"
       "Define y1(x)=regEq(x)\n"
       "Disp corr^2,y1(2)\n"
       "setMode(\"Exact/Approx\",approx83)\n"
       "setMode(\"Display Digits\",digits83)\n",
       ""},
  };
  for (const auto& p : programs) {
    SCOPED_TRACE(p.typed);
    const testing::Translated typed = testing::translateText(p.typed, true);
    const testing::Translated file = testing::translateProgramFile(p.typed, true);
    EXPECT_EQ(typed.lines, p.ti89);
    EXPECT_EQ(file.lines, p.ti89);
    EXPECT_EQ(typed.warnings, p.warnings);
    EXPECT_EQ(file.warnings, p.warnings);
  }
}

}  // namespace
}  // namespace quorlen::port
