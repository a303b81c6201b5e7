/*
 * Checks how a statement is cut into tokens under two readings: typed text, where ASCII spellings
 * such as -> and sqrt( stand for calculator tokens, and the text of a program file, where the same
 * characters stay separate. The helper describe() flattens the tokens into one string, so a table
 * row can show the expected cut for each reading. The last test joins the two sides: a program is
 * encoded as a .8xp, decoded, and compared line by line with its typed twin.
 */
#include "port/tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ti83_encoder.h"

namespace quorlen::port {
namespace {

// The tokens as "¦"-separated table texts; a string as "..." (an open one without the closing
// quote), a raw character as ?x.
std::string describe(std::string_view statement, Reading reading) {
  std::vector<Token> tokens;
  readTokens(statement, reading, tokens);
  std::string out;
  for (const Token& t : tokens) {
    if (!out.empty()) out += "¦";
    switch (t.kind) {
      case TokenKind::kToken:
        out += tokenText(t.code);
        break;
      case TokenKind::kString:
        out += '"';
        // A token does not carry its text here: spelling() needs the statement it was read from,
        // so the same statement must be passed.
        out += t.spelling(statement);
        // The missing closing quote is what tells an open string from a closed one in the expected
        // texts, as in "HELLO¦→¦Str1.
        if (t.closed) out += '"';
        break;
      case TokenKind::kRaw:
        out += "?" + std::string(t.spelling(statement));
        break;
    }
  }
  return out;
}

struct Case {
  const char* text;
  const char* typed;    // read as typed text
  const char* program;  // read as a program file's text ("" when the same as typed)
};

// The typed and program columns differ where an ASCII spelling is used: X^^2 is X¦² when typed but
// X¦^¦^¦2 from a file. Leading blanks and colons vanish, and Disp at the end of a statement
// matches its token even without the trailing space.
TEST(TokensTest, ReadsLongestTokensAsTheCalculatorDoes) {
  // One row splits its literal after \xFC because a hex escape takes in every hex digit that
  // follows, and the next letter, B, is one.
  const Case cases[] = {
      {"4AC", "4¦A¦C", ""},
      {"sin(X", "sin(¦X", ""},
      {"Disp \"HI\",A", "Disp ¦\"HI\"¦,¦A", ""},
      {"A->B", "A¦→¦B", "A¦-¦>¦B"},
      {"If A!=B and A<=3", "If ¦A¦≠¦B¦ and ¦A¦≤¦3", "If ¦A¦!¦=¦B¦ and ¦A¦<¦=¦3"},
      {"theta+1", "θ¦+¦1", "t¦h¦e¦t¦a¦+¦1"},
      {"sqrt(2)", "√(¦2¦)", "s¦q¦r¦t¦(¦2¦)"},
      {"3[i]", "3¦𝑖", "3¦[¦i¦]"},
      {"2|E5", "2¦ᴇ¦5", "2¦|¦E¦5"},
      {"X^^2", "X¦²", "X¦^¦^¦2"},
      {"L1(2)", "L₁¦(¦2¦)", "L¦1¦(¦2¦)"},
      {"~5", "⁻¦5", "~¦5"},
      {"|LHIST", "ʟ¦H¦I¦S¦T", "|¦L¦H¦I¦S¦T"},
      {"getKey→K", "getKey¦→¦K", ""},
      {"  ::Disp A", "Disp ¦A", ""},
      {"Disp", "Disp ", ""},
      {"Pause", "Pause ", ""},
      {"A\xFC"
       "B\xF8\xC1",
       "A¦→¦B¦≠¦θ", ""},
      {"5§", "5¦?§", ""},
      {"\xFF", "?\xFF", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(c.text, Reading::kText), c.typed) << c.text;
    // An empty program column stands for the typed column, so its first character decides which
    // one applies.
    const std::string program = *c.program ? c.program : c.typed;
    EXPECT_EQ(describe(c.text, Reading::kProgramFile), program) << c.text;
  }
}

// In typed text, -> ends an open string when a variable name is all that follows, with or without
// a last quote: "HELLO->Str1" stores HELLO, and that quote disappears. "A->BC stays one string
// because BC is no variable name. In a program file -> is plain text, and just the real arrow
// character closes the string.
TEST(TokensTest, StoreArrowClosesAnOpenString) {
  const Case cases[] = {
      {"\"HELLO->Str1", "\"HELLO¦→¦Str1", "\"HELLO->Str1"},
      {"\"HELLO->Str1\"", "\"HELLO¦→¦Str1", "\"HELLO->Str1\""},
      {"\"HELLO→Str1", "\"HELLO¦→¦Str1", ""},
      {"\"AB->|LNAME", "\"AB¦→¦ʟ¦N¦A¦M¦E", "\"AB->|LNAME"},
      {"Disp \"PRESS ->\"", "Disp ¦\"PRESS ->\"", ""},
      {"Disp \"PRESS ->", "Disp ¦\"PRESS ->", ""},
      {"Disp \"A->B\",C", "Disp ¦\"A->B\"¦,¦C", ""},
      {"Disp \"A->BC", "Disp ¦\"A->BC", ""},
      {"\"\"", "\"\"", ""},
      {"\"A:B\"", "\"A:B\"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(c.text, Reading::kText), c.typed) << c.text;
    const std::string program = *c.program ? c.program : c.typed;
    EXPECT_EQ(describe(c.text, Reading::kProgramFile), program) << c.text;
  }
}

// The rows sit on the edges of the rules: L₆ passes and L7 fails, [J] passes and [K] fails, a list
// name may not start with a digit, and six letters after |L are too many. The whole text must
// match, so a trailing space fails.
TEST(TokensTest, VariableNames) {
  for (const char* name : {"A", "θ", "theta", "Str0", "L1", "L₆", "[J]", "ʟA", "|LAB12", "ʟθ"}) {
    EXPECT_TRUE(isVariableName(name)) << name;
  }
  for (const char* name : {"", "a", "AB", "Str", "L7", "L₇", "[K]", "ʟ", "ʟ1A", "|LABCDEF", "A "}) {
    EXPECT_FALSE(isVariableName(name)) << name;
  }
}

// A program typed with ASCII spellings and the same program sent as a .8xp read the same.
TEST(TokensTest, ProgramFileGivesTheTokensOfTypedText) {
  const char* typed =
      "ClrHome\n4AC->D\nIf K!=0 and L1(2)<=theta\nDisp \"SCORE->\",sqrt(X^^2)\n"
      "\"HELLO->Str1\n{1,2}->|LHIST\nrandInt(1,6)*~3|E2->A\nOutput(1,1,\"A\"\n";
  const char* program =
      "ClrHome\n4AC→D\nIf K≠0 and L₁(2)≤θ\nDisp \"SCORE->\",√(X²)\n"
      "\"HELLO→Str1\n{1,2}→ʟHIST\nrandInt(1,6)*⁻3ᴇ2→A\nOutput(1,1,\"A\"";
  const std::string decoded = ti83ProgramText(testing::ti83ProgramFileOf(program));
  std::vector<std::string> typedLines, programLines;
  // The typed program must end with a newline: for a last line without one, find() gives npos,
  // npos + 1 wraps to 0, and the loop would never shorten t.
  for (std::string_view t = typed; !t.empty();) {
    typedLines.emplace_back(t.substr(0, t.find('\n')));
    t.remove_prefix(t.find('\n') + 1);
  }
  for (std::string_view t = decoded; !t.empty();) {
    const std::size_t end = t.find("\r\n");
    programLines.emplace_back(t.substr(0, end));
    // The decoded text has no line end after its last line, so that line is taken whole and the
    // loop stops here.
    if (end == std::string_view::npos) break;
    t.remove_prefix(end + 2);
  }
  // This has to stop the test on a mismatch, since the loop below indexes both vectors with one
  // counter.
  ASSERT_EQ(typedLines.size(), programLines.size());
  for (std::size_t i = 0; i < typedLines.size(); ++i) {
    EXPECT_EQ(describe(typedLines[i], Reading::kText),
              describe(programLines[i], Reading::kProgramFile))
        << typedLines[i];
  }
}

}  // namespace
}  // namespace quorlen::port
