/*
 * Parses calculator expressions into trees, prints them back and checks the text, the type and how
 * far the reading got. Most tests go through parse(), which turns TI-83 Plus or TI-89 text into
 * lexemes, builds an Expression from them and prints its root node. Fixed tables pin single
 * spellings. Generated expressions and random token strings are printed or translated, read again
 * as TI-89 text and must then print unchanged. The nesting test runs the same steps itself,
 * because it also needs the tooDeep mark and the number of nodes.
 */
#include "port/expression.h"

#include "port/parser.h"
#include "port/printer.h"
#include "port/translation.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quorlen::port {
namespace {

struct Parsed {
  std::string text;  // TI-89 text
  Type type = Type::kUnknown;
  bool ok = false;        // parsed
  // Separate from ok: "A+" is read to its end without parsing, while "(A+B))" stops before the
  // last bracket.
  bool complete = false;  // everything was read
};

// Parses TI-83 Plus text (or TI-89 text) as one expression and prints it with the characters.
Parsed parse(std::string_view source, bool ti89 = false,
             Spelling spelling = Spelling::kCharacters) {
  std::vector<Token> tokens;
  std::vector<Lexeme> lexemes;
  if (ti89) {
    // TI-89 text goes straight to lexemes; only TI-83 Plus text passes through tokens first.
    lexTi89(source, lexemes);
  } else {
    readTokens(source, Reading::kText, tokens);
    lexTokens(source, tokens, lexemes);
  }
  Expression e;
  std::size_t pos = 0;
  const ParseResult r = parseExpression(lexemes, pos, e);
  Parsed p;
  // Printed even when the parse failed, since the root node then holds the source as written and
  // the tests compare that too.
  printExpression(e, r.node, spelling, p.text);
  p.type = e[r.node].type;
  p.ok = r.ok;
  // parseExpression moves pos past what it read, so a smaller value means lexemes were left over.
  p.complete = pos == lexemes.size();
  return p;
}

TEST(ExpressionTest, PrintsTi89Text) {
  // Several rows fix how operators bind: "2^3^2" groups from the left and needs brackets in
  // "(2^3)^2", while in "2^3²" the square takes the 3 first and gives "2^(3^2)". Others show
  // brackets left open in the source being closed, as "{1,2,3" becomes "{1,2,3}".
  const struct {
    const char* ti83;
    const char* ti89;
    Type type;
  } cases[] = {
      {"4AC", "4*a*c", Type::kNumber},
      {"2(X+1)", "2*(x+1)", Type::kNumber},
      {"A+B*C-D/E", "a+b*c-d/e", Type::kNumber},
      {"A-(B-C)", "a-(b-c)", Type::kNumber},
      {"⁻A²", "−a^2", Type::kNumber},
      {"(⁻A)²", "(−a)^2", Type::kNumber},
      {"2^3^2", "(2^3)^2", Type::kNumber},
      {"2^3²", "2^(3^2)", Type::kNumber},
      {"X⁻¹", "x^−1", Type::kNumber},
      {"2^⁻1", "2^−1", Type::kNumber},
      {"3ˣ√8", "8^(1/3)", Type::kNumber},
      {"2ᴇ⁻3+|E2", "2𝖤−3+1𝖤2", Type::kNumber},
      {"₁₀^(2)", "10^(2)", Type::kNumber},
      {"√(X²+Y²", "√(x^2+y^2)", Type::kNumber},
      {"A=1 and B≠2 or not(C", "a=1 and b≠2 or not(c)", Type::kBoolean},
      {"\"AB\"", "\"AB\"", Type::kString},
      {"\"AB", "\"AB\"", Type::kString},
      {"Str1+\"X\"", "str1+\"X\"", Type::kString},
      {"{1,2,3", "{1,2,3}", Type::kList},
      {"L₁(I)+ʟHIST(2)", "l1[i]+lhist[2]", Type::kNumber},
      {"[A](R,C)", "mata[r,c]", Type::kNumber},
      {"[[1,2][3,4]]", "[[1,2][3,4]]", Type::kMatrix},
      {"L1*2", "l1*2", Type::kList},
      {"rand(5)", "rand(5)", Type::kList},
      {"θ+π", "θ+π", Type::kNumber},
      {"5 nPr 2", "nPr(5,2)", Type::kNumber},
      {"dim([A])", "dim(mata)", Type::kList},
      {"Ans+1", "ans(1)+1", Type::kUnknown},
  };
  for (const auto& c : cases) {
    const Parsed p = parse(c.ti83);
    EXPECT_TRUE(p.ok && p.complete) << c.ti83;
    EXPECT_EQ(p.text, c.ti89) << c.ti83;
    EXPECT_EQ(p.type, c.type) << c.ti83;
  }
}

TEST(ExpressionTest, EscapesTheThreeSymbols) {
  // Each escape brings its own backslash at both ends, so neighbouring symbols leave two in a row,
  // and symbols inside a string are escaped as well.
  EXPECT_EQ(parse("θ≠\"θ≠\"", false, Spelling::kEscapes).text,
            "\\theta\\\\!=\\\"\\theta\\\\!=\\\"");
  EXPECT_EQ(parse("A≠B", false, Spelling::kEscapes).text, "a\\!=\\b");
}

TEST(ExpressionTest, LeavesWhatDoesNotParseAsWritten) {
  const struct {
    const char* ti83;
    const char* kept;
    bool complete;
  } cases[] = {
      {"A+", "A+", true},         {"Disp A", "Disp A", true},
      {"(A+B))", "(a+b)", false},  // the stray bracket is left for the statement
      {"*3,4", "*3", false},      {"A+§", "A+§", true},
  };
  for (const auto& c : cases) {
    const Parsed p = parse(c.ti83);
    EXPECT_EQ(p.text, c.kept) << c.ti83;
    EXPECT_EQ(p.complete, c.complete) << c.ti83;
    // The one row exempt from having to fail: its leading "(A+B)" is an expression by itself,
    // which is why it prints in TI-89 spelling.
    if (std::string_view(c.ti83) != "(A+B))") {
      EXPECT_FALSE(p.ok) << c.ti83;
    }
  }
}

// Builds random expressions from the TI-83 Plus grammar, as typed text.
class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  // Each nested call gets a smaller depth and depth 0 gives an atom, so the recursion ends. Picks
  // 0 to 10 build something larger, and 11 falls to the default, an early atom.
  std::string expression(int depth) {
    if (depth <= 0) return atom();
    switch (pick(12)) {
      case 0:
        return expression(depth - 1) + pickOf(kBinary) + expression(depth - 1);
      case 1:
        return "(" + expression(depth - 1) + ")";
      case 2:
        return "⁻" + expression(depth - 1);
      case 3:
        // No brackets are put around the operand, so the parser decides what the sign applies to:
        // "A+B" followed by "²" squares only B.
        return expression(depth - 1) + pickOf(kPostfix);
      case 4:
        return pickOf(kFunctions) + expression(depth - 1) + ")";
      case 5:
        return "max(" + expression(depth - 1) + "," + expression(depth - 1) + ")";
      case 6:
        return "{" + expression(depth - 1) + "," + atom() + "}";
      case 7:
        return "L₁(" + expression(depth - 1) + ")";
      case 8:
        // Gives implied products such as "Aθ", but digits can also join: "12" and ".5" become the
        // single number "12.5".
        return atom() + atom();
      case 9:
        return "not(" + expression(depth - 1) + ")";
      case 10:
        return expression(depth - 1) + "ˣ√" + expression(depth - 1);
      default:
        return atom();
    }
  }

 private:
  static constexpr const char* kBinary[] = {"+", "-", "*",     "/",    "^",     "=",    "≠",
                                            "<", "≤", " and ", " or ", " xor ", " nPr "};
  static constexpr const char* kPostfix[] = {"²", "⁻¹", "!", "³", "►DMS", "►Frac", "°"};
  // The names carry their opening bracket, so expression() adds only the closing one.
  static constexpr const char* kFunctions[] = {"int(", "abs(",   "sin(", "√(",      "₁₀^(",
                                               "𝑒^(",  "iPart(", "sub(", "length(", "dim("};
  static constexpr const char* kAtoms[] = {"A",  "θ",      "12",   ".5",   "3ᴇ2",
                                           "π",  "getKey", "rand", "Str1", "\"HI\"",
                                           "L₂", "ʟAB",    "[B]",  "Ans",  "K"};

  // N is deduced from the table, so a row added to a table is picked without any other change.
  template <std::size_t N>
  std::string pickOf(const char* const (&options)[N]) {
    return options[pick(N)];
  }
  std::string atom() { return pickOf(kAtoms); }
  std::size_t pick(std::size_t n) { return random_() % n; }

  std::mt19937 random_;
};

// The expression translated as a statement of its own (the rules write what the TI-89 spells
// otherwise): its line, without the store into ans83 of a program that reads Ans.
std::string translated(const std::string& source) {
  Translation t(TranslationOptions{Reading::kText, Spelling::kCharacters});
  t.survey(source);
  std::vector<std::string> lines;
  t.prologue(lines);
  // Drops the prologue's lines, so that what remains comes from the statement and from finish().
  lines.clear();
  t.translate(source, 1, lines);
  t.finish(lines);
  // An expression that became several lines, or none, has no single text to compare; the empty
  // result fails the caller's ASSERT_FALSE.
  if (lines.size() != 1) return {};
  std::string line = lines[0];
  // The literal is split because the "a" of "ans83" is a hex digit and would otherwise be read as
  // part of the \x92 escape.
  if (line.ends_with("\xE2\x86\x92"
                     "ans83")) {
    // Eight bytes: three for the arrow in UTF-8 and five for "ans83".
    line.resize(line.size() - 8);
  }
  return line;
}

// Every translated expression reads back as TI-89 text into the same tree: printed again, it is
// the same text.
TEST(ExpressionTest, PrintedExpressionsParseBack) {
  Generator generate(15);
  int parsed = 0;
  for (int i = 0; i < 4000; ++i) {
    // Depths run from 1 to 5 in turn.
    const std::string source = generate.expression(1 + i % 5);
    const Parsed first = parse(source);
    if (!first.ok) continue;
    ++parsed;
    const std::string text = translated(source);
    ASSERT_FALSE(text.empty()) << source;
    const Parsed back = parse(text, true);
    ASSERT_TRUE(back.ok && back.complete) << source << " -> " << text;
    ASSERT_EQ(back.text, text) << source;
  }
  // Sources that do not parse are skipped above, so this bound keeps the test from passing with
  // hardly anything checked.
  EXPECT_GT(parsed, 3000);
}

// Every way of nesting reads up to kMaxNesting levels and prints them; one level more is kept as
// written, whole, and marked too deep, without the nodes of the part read.
TEST(ExpressionTest, NestingStopsAtTheLimit) {
  // Rows without brackets nest too: "1+1+1" groups as (1+1)+1, so each further operator adds a
  // level.
  const struct {
    const char* before;  // repeated in front of "1"
    const char* after;   // repeated after it
  } kinds[] = {{"(", ""},  {"{", ""}, {"sin(", ""}, {"not(", ""},   {"L₁(", ""}, {"1+", ""},
               {"2^", ""}, {"⁻", ""}, {"", "!"},    {"1 and ", ""}, {"", "²"}};
  for (const auto& k : kinds) {
    // The "1" is a level itself: kMaxNesting - 1 repeats reach the limit exactly, and kMaxNesting
    // repeats go one past it. With a limit of 3, "((1" would fit and "(((1" would not.
    for (const std::uint32_t n : {kMaxNesting - 1, kMaxNesting}) {
      std::string source;
      for (std::uint32_t i = 0; i < n; ++i) source += k.before;
      source += '1';
      for (std::uint32_t i = 0; i < n; ++i) source += k.after;
      std::vector<Token> tokens;
      std::vector<Lexeme> lexemes;
      readTokens(source, Reading::kText, tokens);
      lexTokens(source, tokens, lexemes);
      Expression e;
      std::size_t pos = 0;
      const ParseResult r = parseExpression(lexemes, pos, e);
      const bool deeper = n == kMaxNesting;
      SCOPED_TRACE(std::string(k.before) + "1" + k.after + (deeper ? " one too deep" : " at most"));
      EXPECT_EQ(r.tooDeep, deeper);
      // Holds in both cases: an expression that is too deep is still read to its end, so no tail
      // is left for the caller to take as something else.
      EXPECT_EQ(pos, lexemes.size());
      std::string printed;
      printExpression(e, r.node, Spelling::kCharacters, printed);
      if (deeper) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(e.size(), 1u);
        EXPECT_EQ(e[r.node].kind, NodeKind::kRaw);
        // Equal to the source byte for byte, so brackets left open stay open here.
        EXPECT_EQ(printed, source);
      } else {
        EXPECT_TRUE(r.ok);
        EXPECT_LE(e[r.node].depth, kMaxNesting);
        EXPECT_FALSE(printed.empty());
      }
    }
  }
}

// Random token soup: whatever parses prints as text that parses back.
TEST(ExpressionTest, RandomTokensThatParsePrintBack) {
  const char* pieces[] = {"A",     "2", "(", ")",  "+",  "-",   "*",    "^", "⁻",
                          "²",     "{", "}", ",",  "L₁", "[A]", "sin(", "=", " and ",
                          "\"X\"", "!", "π", "ˣ√", "[",  "]",   "θ"};
  std::mt19937 random(89);
  int parsed = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string source;
    const int length = 1 + static_cast<int>(random() % 8);
    for (int k = 0; k < length; ++k) source += pieces[random() % std::size(pieces)];
    const Parsed first = parse(source);
    if (!first.ok) continue;
    ++parsed;
    // Reads back the printer's own text, without the translation rules that translated() applies.
    // first.complete is not asked for: where lexemes were left over, first.text covers just the
    // part read, and that part must still parse back whole.
    const Parsed back = parse(first.text, true);
    ASSERT_TRUE(back.ok && back.complete) << source << " -> " << first.text;
    ASSERT_EQ(back.text, first.text) << source;
  }
  // Far lower than the bound for generated expressions, as most random strings of one to eight
  // pieces are not expected to parse.
  EXPECT_GT(parsed, 1000);
}

}  // namespace
}  // namespace quorlen::port
