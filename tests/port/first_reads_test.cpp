// Which letters a program may read before it stores them, on programs that jump, loop, skip and
// leave blocks open.
#include "port/rules/first_reads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translation_fixture.h"

namespace quorlen::port {
namespace {

std::string lettersOf(std::string_view program) {
  FirstReads reads;
  std::vector<Token> tokens;
  std::vector<Lexeme> lexemes;
  const std::vector<std::string> statements = testing::splitStatements(program);
  for (const std::string& s : statements) {
    readTokens(s, Reading::kText, tokens);
    lexTokens(s, tokens, lexemes);
    reads.add(lexemes);
  }
  const Letters found = reads.readBeforeStored();
  std::string out;
  for (int k = 0; k < kLetterCount; ++k) {
    if ((found >> k & 1) != 0)
      out += k == 26 ? std::string("θ") : std::string(1, static_cast<char>('A' + k));
  }
  return out;
}

struct Case {
  const char* program;
  const char* letters;
};

TEST(FirstReadsTest, LettersReadOnSomeWayBeforeAStore) {
  const Case cases[] = {
      {"Disp A", "A"},
      {"0→A:Disp A", ""},
      {"A+1→A", "A"},
      {"Prompt A,B:Disp A+B", ""},
      {"Input \"N?\",N:Disp N", ""},
      {"For(I,1,N):Disp I:End", "N"},
      {"DelVar ADelVar B:Disp A+B", ""},
      {"getKey→K:If K:Disp K", ""},
      {"IS>(A,5):Disp 1", "A"},
      // A store on one way only.
      {"If X:0→A:Disp A", "AX"},
      {"If X:Then:0→A:Else:1→A:End:Disp A", "X"},
      {"If X:Then:0→A:End:Disp A", "AX"},
      // A loop that may run no pass, and one that runs at least one.
      {"For(I,1,3):0→A:End:Disp A", "A"},
      {"While X:0→A:End:Disp A", "AX"},
      {"Repeat A:getKey→A:End", ""},
      {"Repeat K:0→A:End:Disp A", "K"},
      // A jump over the store, and one back after it.
      {"Goto 1:0→A:Lbl 1:Disp A", "A"},
      {"0→A:Lbl 1:Disp A:A+1→A:Goto 1", ""},
      {"Lbl 1:Disp A:0→A:Goto 1", "A"},
      {"Stop:Disp A", ""},
      {"If X:Return:0→A:Disp A", "X"},
      // A menu goes to its labels (or on, where its dialog is left).
      {"Menu(\"M\",\"ONE\",A,\"TWO\",B):Lbl A:0→C:Lbl B:Disp C", "C"},
      {"Menu(\"M\",\"ONE\",A):Disp C:Lbl A", "C"},
      // Names that are no variables; a dummy of seq(.
      {"Lbl A:Goto A", ""},
      {"Disp \"A\"", ""},
      {"seq(X²,X,1,5)→L1", ""},
      {"seq(X²,X,1,N)→L1", "N"},
      {"Disp Y₁", "X"},
      {"Disp Y₀", "X"},  // the last of the graph functions
      {"Disp Y₁(2)", ""},
      // Y₁ stored to or deleted, and Y₁ at a calculus function's own X, read no X.
      {"\"X²\"→Y₁:String►Equ(Str1,Y₂):LinReg(ax+b) L₁,L₂,Y₃:DelVar Y₄DelVar Y₅", ""},
      {"fnInt(Y₁,X,0,1)→A:nDeriv(Y₁,A,1)", "X"},
      {"Disp θ", "θ"},
      // A block left open skips to the end.
      {"If X:Then:0→A", "X"},
  };
  for (const Case& c : cases) EXPECT_EQ(lettersOf(c.program), c.letters) << c.program;
}

}  // namespace
}  // namespace quorlen::port

namespace quorlen::port {
namespace {

// A program longer than a calculator holds is not walked: every letter it reads counts.
TEST(FirstReadsTest, AProgramTooLongForACalculatorCountsEveryLetterRead) {
  std::vector<Token> tokens;
  std::vector<Lexeme> store;
  std::vector<Lexeme> read;
  readTokens("0→A", Reading::kText, tokens);
  lexTokens("0→A", tokens, store);
  readTokens("Disp A", Reading::kText, tokens);
  lexTokens("Disp A", tokens, read);
  for (const std::size_t count : {FirstReads::kMostStatements, FirstReads::kMostStatements + 1}) {
    FirstReads reads;
    reads.add(store);
    for (std::size_t i = 1; i < count; ++i) reads.add(read);
    EXPECT_EQ(reads.readBeforeStored(), count > FirstReads::kMostStatements ? 1u : 0u) << count;
  }
}

}  // namespace
}  // namespace quorlen::port
