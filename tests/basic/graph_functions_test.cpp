// Graph functions and the calculus of both dialects: what each calculator computes, pinned by
// programs (the differential check compares the two; these pin each side on its own).
#include <gtest/gtest.h>

#include "basic/run_case.h"

namespace quorlen::basic::testing {
namespace {

void check(Dialect dialect, const Case& c) {
  const Trace t = run(dialect, c.program, c.keys);
  EXPECT_EQ(read(t, c.what), c.expected) << c.program << "\n(error: " << t.error << ")";
}

TEST(GraphFunctions, Ti83) {
  const Case cases[] = {
      {"\"X²-4\"→Y₁:Y₁(3)→A", "A", "5"},
      {"5→X:\"X²\"→Y₁:Y₁→A", "A", "25"},             // Y₁ alone: its value at X
      {"5→X:\"X²\"→Y₁:Y₁(3)+Y₁→A:X→B", "B", "5"},    // Y₁(3) leaves X as it was
      {"\"X²-4\"→Y₁:Y₁({1,3})→L₁", "L₁", "{⁻3 5}"},  // element by element
      {"\"3A\"→Str1:Str1→Y₂:2→A:Y₂(7)→B", "B", "6"},
      {"\"X²\"→Y₁:String►Equ(\"2X+Y₁\",Y₀):Y₀(3)→A", "A", "15"},  // one function of another
      {"\"X>2\"→Y₃:10Y₃(3)+Y₃(1)→A", "A", "10"},
      {"\"X²-4\"→Y₁:Equ►String(Y₁,Str1)", "Str1", "\"X²-4\""},
      {"\"X\"→Y₁:DelVar Y₁:Y₁(2)→A", "error", "undefined"},
      {"\"X\"→Y₁:\"\"→Y₁:Y₁(2)→A", "error", "undefined"},  // an empty function
      {"Y₉(2)→A", "error", "undefined"},
      {"5→Y₁", "error", "data type"},
      {"\"Y₁+1\"→Y₁:Y₁(2)→A", "error", "unsupported"},  // without end: stopped, no crash
      {"\"X+1\"→Y₁:2Y₁(3)²→A", "A", "32"},              // the value after Y₁ is its argument
  };
  for (const Case& c : cases) check(Dialect::kTi83, c);
}

TEST(GraphFunctions, Ti83Calculus) {
  const Case cases[] = {
      {"fnInt(X²,X,0,3)→A", "A", "9"},
      {"fnInt(X²,X,3,0)→A", "A", "⁻9"},
      {"7→X:\"X²\"→Y₁:fnInt(Y₁,X,0,3)→A:X+A→A", "A", "16"},  // X runs, then is as it was
      {"fnInt(2T,T,0,1,1ᴇ⁻3)→A", "A", "1"},
      {"fnInt(abs(X),X,⁻1,1)→A", "A", "1"},    // a corner
      {"fnInt(int(X),X,0,10)→A", "A", "45"},   // steps: split a bounded number of times
      {"nDeriv(X³,X,2)→A", "A", "12.000001"},  // h=.001, central
      {"nDeriv(X³,X,2,.1)→A", "A", "12.01"},
      {"\"X³\"→Y₁:1→B:nDeriv(Y₁,X,B+1)→A", "A", "12.000001"},
      {"solve(X²-2,X,1)→A", "A", "1.414213562"},
      {"solve(X²-2,X,⁻1)→A", "A", "⁻1.414213562"},
      {"solve(X²-2,X,1,{⁻5,0})→A", "error", "domain"},  // the guess outside the bounds
      {"solve(X²-2,X,⁻1,{⁻5,0})→A", "A", "⁻1.414213562"},
      {"solve(X²+1,X,1)→A", "error", "domain"},
      {"fnInt(X²,2,0,3)→A", "error", "argument"},  // the variable is no name
  };
  for (const Case& c : cases) check(Dialect::kTi83, c);
}

TEST(GraphFunctions, Ti89) {
  const Case cases[] = {
      {"Define y1(x)=x^2-4\ny1(3)→a", "a", "5"},
      {"\"x^2\"→s\nexpr(\"Define y1(x)=\"&s)\ny1(3)+y1(1)→a", "a", "10"},
      {"5→x\nexpr(\"Define y1(x)=x^2\")\ny1(3)→a\nx→b", "b", "5"},  // the parameter is its own
      {"Define y1(x)=x^2\nDelVar y1\ny1(2)→a", "a", "undefined y1(2)"},
      {"expr(\"Define y1(x)\")", "error", "syntax"},
      {"nInt(x^2,x,0,3)→a", "a", "9"},
      {"Define y2(x)=2*x\nnInt(y2(t),t,0,1)→a", "a", "1"},
      // A variable that holds a value is put into the expression before it is integrated.
      {"2→x\nnInt(x^2,x,0,3)→a", "a", "12"},
      {"nDeriv(x^3,x)|x=2→a", "a", "12.000001"},
      {"nDeriv(x^3,x,.1)|x=2→a", "a", "12.01"},
      {"nDeriv(x^3,x)|x=2→a", "x", "unset"},  // | gives x its value only for the expression
      {"nDeriv(x^3,x)→a", "a", "undefined nDeriv(x)"},
      {"x=1 or x=2|x=2→a", "a", "true"},  // | is looser than or
      {"(x+1|x=2)*3→a", "a", "9"},
      {"nSolve(x^2-2=0,x=1)→a", "a", "1.414213562"},
      {"nSolve(x^2=2,x=-1)→a", "a", "⁻1.414213562"},
      {"nSolve(x^2-2=0,x=-1)|x≥-5 and x≤0→a", "a", "⁻1.414213562"},
      {"nSolve(x^2-2=0,x=1)|x≥-5 and x≤0→a", "error", "domain"},
  };
  for (const Case& c : cases) check(Dialect::kTi89, c);
}

}  // namespace
}  // namespace quorlen::basic::testing
