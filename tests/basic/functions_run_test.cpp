// The graph functions and the calculus run through the differential check: each program shows
// or stores what its statements compute, so that a translation that computes otherwise parts.
#include <gtest/gtest.h>

#include <string>

#include "support/difftest/differential.h"

namespace quorlen::difftest {
namespace {

void expectAlike(const char* const* programs, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    std::string program = programs[i];
    for (char& c : program) {
      if (c == ':') c = '\n';
    }
    for (std::uint64_t seed = 1; seed <= 2; ++seed) {
      CheckOptions options;
      options.seed = seed;
      options.steps = 5000;
      const Verdict v = checkProgram(program, options);
      EXPECT_EQ(v.kind, Verdict::Kind::kSame) << programs[i] << "\n" << v.report;
    }
  }
}

TEST(FunctionsRun, GraphFunctionsRunAlike) {
  const char* const programs[] = {
      "\"X²-4\"→Y₁:Disp Y₁(3),Y₁({1,2})",
      "\"3A\"→Str1:Str1→Y₂:2→A:Disp Y₂(7)",
      "\"X²\"→Y₁:String►Equ(\"2X+Y₁\",Y₀):Disp Y₀(3)",
      "\"X+1\"→Str3:String►Equ(Str3,Y₉):Disp Y₉(1)",
      "\"X>2\"→Y₃:Disp Y₃(3),Y₃(1)",
      "5→X:\"X²\"→Y₁:2→A:Disp Y₁(A)+Y₁,X",
      "\"X+1\"→Y₁:Disp 2Y₁(3)²,Y₁(2)Y₁(3),Y₁(2)³",
      "\"AX\"→Y₁:For(A,1,3):Disp Y₁(2):End",
      "\"X²\"→Y₁:Y₁({1,2})→L₁:Disp L₁",
      "\"X\"→Y₀:DelVar Y₀:\"2X\"→Y₀:Disp Y₀(4)",
  };
  expectAlike(programs, std::size(programs));
}

TEST(FunctionsRun, CalculusRunsAlike) {
  const char* const programs[] = {
      "\"X²\"→Y₁:fnInt(Y₁,X,0,2)→A:Disp A",
      "5→X:\"X²\"→Y₁:fnInt(Y₁,X,1,2)→A:Disp A,X",  // X holds a value: it does not count
      "2→T:Disp fnInt(T²+X,T,0,3)",
      "\"X³\"→Y₁:nDeriv(Y₁,X,1)→D:Disp D",
      "\"X³\"→Y₁:3→X:Disp nDeriv(Y₁,X,X),X",
      "3→A:Disp nDeriv(A³+X,A,2,.01)",
      "\"X³-3X\"→Y₁:For(A,⁻2,2):If nDeriv(Y₁,X,A)>0:Disp A:End",
      "solve(X²-2,X,1)→R:Disp R",
      "4→X:\"X²-2\"→Y₁:Disp solve(Y₁,X,1,{0,5}),X",
      "\"X²-2\"→Y₁:Disp solve(Y₁,X,⁻1,{⁻5,0})",
  };
  expectAlike(programs, std::size(programs));
}

}  // namespace
}  // namespace quorlen::difftest
