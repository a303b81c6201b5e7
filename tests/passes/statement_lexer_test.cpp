// The one statement lexer against the three string scanners it replaced (the splitter's, the
// rewriter's parenthesis count and the warnings'), and the rewriter's symbol scan, on random
// byte strings: each reads every string exactly as its scanner did.
#include "passes/statement_lexer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "passes/rewriter.h"
#include "passes/splitter.h"

namespace quorlen {
namespace {

// The scanners as they were, each written out on its own.
namespace before {

std::size_t storeArrowAt(std::string_view line, std::size_t i) {
  if (line[i] == '\xFC') return 1;
  if (line[i] == '\xE2' && line.substr(i).starts_with("\xE2\x86\x92")) return 3;
  return 0;
}

// The splitter: statements joined by CR LF, pieces as they were written.
std::string splitLine(std::string_view line) {
  std::string out;
  bool inString = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      inString = !inString;
    } else if (c == ':' && !inString) {
      out.append(line.substr(start, i - start)).append("\r\n");
      start = i + 1;
    } else if (inString && storeArrowAt(line, i) != 0) {
      out.append(line.substr(start, i - start)).append("\"");
      start = i;
      inString = false;
      i += storeArrowAt(line, i) - 1;
    }
  }
  std::string_view last = line.substr(start);
  out.append(last).append(inString ? "\"\r\n" : "\r\n");
  return out;
}

// The rewriter's count of parentheses.
bool closesKeywordParenthesis(std::string_view arguments) {
  if (arguments.empty() || arguments.back() != ')') return false;
  long depth = 1;
  bool inString = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const char c = arguments[i];
    if (c == '"') {
      inString = !inString;
    } else if (!inString && c == '(') {
      ++depth;
    } else if (!inString && c == ')' && --depth == 0) {
      return i + 1 == arguments.size();
    }
  }
  return false;
}

// The warnings' hiding of strings.
std::string codeOf(std::string_view statement) {
  std::string code(statement);
  bool inString = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code[i] == '"') {
      inString = !inString;
    } else if (inString) {
      const bool arrow = code[i] == '\xFC' || code.compare(i, 3, "\xE2\x86\x92") == 0;
      if (arrow) {
        inString = false;
      } else {
        code[i] = '\x01';
      }
    }
  }
  return code;
}

// The rewriter's escapes of the three symbols; notEqual tells whether a not-equal sign was among
// them.
std::string escaped(std::string_view line, bool& notEqual) {
  struct Symbol {
    std::string_view bytes;
    std::string_view escape;
  };
  constexpr Symbol kSymbols[] = {
      {"\xFC", "\\->\\"},         {"\xC1", "\\theta\\"},     {"\xF8", "\\!=\\"},
      {"\xE2\x86\x92", "\\->\\"}, {"\xCE\xB8", "\\theta\\"}, {"\xE2\x89\xA0", "\\!=\\"},
  };
  notEqual = false;
  std::string result;
  for (std::size_t i = 0; i < line.size();) {
    const Symbol* found = nullptr;
    for (const Symbol& symbol : kSymbols) {
      if (line.substr(i).starts_with(symbol.bytes)) found = &symbol;
    }
    if (found == nullptr) {
      result += line[i++];
      continue;
    }
    notEqual = notEqual || found->escape == "\\!=\\";
    result += found->escape;
    i += found->bytes.size();
  }
  return result;
}

}  // namespace before

// Random strings over the bytes that mean something to one of the scanners, with pieces of the
// symbols' UTF-8 forms among them, so that cut and neighbouring sequences come up often.
std::string randomStatement(std::mt19937& random) {
  static const std::string_view kPieces[] = {
      "\"",       ":",           "(",    ")",    "A",    " ",    ",",    "\xFC", "\xC1",
      "\xF8",     "\xE2",        "\x86", "\x92", "\x89", "\xA0", "\xCE", "\xB8", "\xE2\x86\x92",
      "\xCE\xB8", "\xE2\x89\xA0"};
  std::string s;
  const std::size_t pieces = random() % 16;
  for (std::size_t k = 0; k < pieces; ++k) s += kPieces[random() % std::size(kPieces)];
  return s;
}

TEST(StatementLexerTest, ReadsEveryStringAsTheScannersItReplacedDid) {
  std::mt19937 random(20261225);
  int failures = 0;
  for (int i = 0; i < 200'000 && failures < 5; ++i) {
    const std::string s = randomStatement(random);
    SCOPED_TRACE(::testing::PrintToString(s));
    const int before = ::testing::Test::HasFailure() ? 1 : 0;

    std::string split;
    splitSourceLine(
        s, [&split](std::string_view text) { split.append(text); },
        [&split](std::string_view text) { split.append(text).append("\r\n"); });
    EXPECT_EQ(split, before::splitLine(s));

    EXPECT_EQ(closesOpenParenthesis(s), before::closesKeywordParenthesis(s));
    EXPECT_EQ(hideStringTexts(s, '\x01'), before::codeOf(s));

    // After "A" no rule but the escapes applies (a line that ends in Then only opens a block).
    // (Built with append: g++ 12 warns falsely on "A" + s at -O3.)
    bool notEqual = false;
    const RewriteResult r = rewriteStatement(std::string("A").append(s));
    EXPECT_EQ(r.text, std::string("A").append(before::escaped(s, notEqual)));
    EXPECT_EQ(r.echo.has_value(), notEqual);

    if (::testing::Test::HasFailure() && before == 0) ++failures;
  }
}

TEST(StatementLexerTest, TellsStringsSymbolsAndDepth) {
  using Kind = StatementLexer::Kind;
  StatementLexer lexer("A(\"B\xFC)\":\xE2\x86\x92(", StatementLexer::Strings::kQuotesOnly);
  struct Seen {
    Kind kind;
    std::size_t at;
    bool inString;
    long depth;
  };
  const Seen want[] = {{Kind::kOpenParenthesis, 1, false, 1}, {Kind::kQuote, 2, true, 1},
                       {Kind::kSymbol, 4, true, 1},           {Kind::kQuote, 6, false, 1},
                       {Kind::kColon, 7, false, 1},           {Kind::kSymbol, 8, false, 1},
                       {Kind::kOpenParenthesis, 11, false, 2}};
  for (const Seen& w : want) {
    const StatementLexer::Token t = lexer.next();
    EXPECT_EQ(t.kind, w.kind) << w.at;
    EXPECT_EQ(t.at, w.at);
    EXPECT_EQ(lexer.inString(), w.inString) << w.at;
    EXPECT_EQ(lexer.depth(), w.depth) << w.at;
  }
  EXPECT_EQ(lexer.next().kind, Kind::kEnd);

  // With the calculator's strings the arrow ends the string, and the ")" after it counts.
  StatementLexer calculator("\"B\xFC)", StatementLexer::Strings::kEndedByStoreArrow);
  EXPECT_EQ(calculator.next().kind, Kind::kQuote);
  const StatementLexer::Token arrow = calculator.next();
  EXPECT_EQ(arrow.kind, Kind::kStringEndingArrow);
  EXPECT_EQ(arrow.at, 2u);
  EXPECT_FALSE(calculator.inString());
  EXPECT_EQ(calculator.next().kind, Kind::kCloseParenthesis);
  EXPECT_EQ(calculator.depth(), -1);
}

}  // namespace
}  // namespace quorlen
