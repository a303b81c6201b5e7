// Text read as the calculator reads the same program's tokens: R² and r², which the longest
// match takes for a regression's results, and the .8xp whose text holds R and ².
#include <gtest/gtest.h>

#include <string>

#include "calc/ti83_program.h"
#include "support/ti83_encoder.h"
#include "translation_fixture.h"

namespace quorlen::port {
namespace {

using namespace std::string_literals;

// The program whose tokens are `tokens` (bytes), as the convert command reads a .8xp.
testing::Translated translateTokens(const std::string& tokens) {
  const std::string text = ti83ProgramText(quorlen::testing::ti83ProgramFile(tokens));
  return testing::translateStatements(testing::splitStatements(text), Reading::kProgramFile);
}

TEST(TypedText, RSquaredIsTheVariableSquaredSaveRightAfterARegression) {
  const struct {
    const char* typed;
    std::string tokens;  // the same program keyed in on the calculator
    const char* lines;
  } cases[] = {
      // π R ² → A
      {"πR²→A", "\xAC\x52\x0D\x04\x41"s, "π*r^2→a\n"},
      // Disp r ² + 1, with the small letter r
      {"Disp r²+1", "\xDE\xBB\xC2\x0D\x70\x31"s, "Disp r^2+1\n"},
      // Right after a regression: its results, the tokens R² and r².
      {"LinReg(ax+b) L1,L2\nDisp R²,r²", "\xFF\x5D\x00\x2B\x5D\x01\x3F\xDE\x62\x36\x2B\x62\x35"s,
       "LinReg l1,l2\nDisp corr^2,corr^2\n"},
      // Later, the results too where the program keeps nothing in R.
      {"QuadReg L1,L2\nDisp A\nDisp R²", "\xF9\x5D\x00\x2B\x5D\x01\x3F\xDE\x41\x3F\xDE\x62\x36"s,
       "QuadReg l1,l2\nDisp a\nDisp R²\n"},
      // Right after it, the result also where the program keeps a value in R.
      {"Prompt R\nLinReg(ax+b) L1,L2\nDisp R²",
       "\xDD\x52\x3F\xFF\x5D\x00\x2B\x5D\x01\x3F\xDE\x62\x36"s,
       "Prompt r\nLinReg l1,l2\nDisp corr^2\n"},
      // ... and R squared where it does.
      {"QuadReg L1,L2\n2→R\nDisp R²", "\xF9\x5D\x00\x2B\x5D\x01\x3F\x32\x04\x52\x3F\xDE\x52\x0D"s,
       "QuadReg l1,l2\n2→r\nDisp r^2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const testing::Translated typed = testing::translateText(c.typed);
    const testing::Translated sent = translateTokens(c.tokens);
    EXPECT_EQ(typed.lines, c.lines);
    EXPECT_EQ(sent.lines, c.lines);
    EXPECT_EQ(typed.warnings, sent.warnings);
  }
}

}  // namespace
}  // namespace quorlen::port
