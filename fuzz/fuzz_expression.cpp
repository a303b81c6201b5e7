// The expression parser on arbitrary statements: what parses prints as TI-89 text that parses
// back with the same parser, completely, and prints the same again (unless it holds a token with
// no TI-89 form); the printer never fails on what did not parse.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "port/expression.h"
#include "port/parser.h"
#include "port/printer.h"
#include "port/tokens.h"

using namespace quorlen::port;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 2048) return 0;
  const Reading reading = (data[0] & 1) != 0 ? Reading::kText : Reading::kProgramFile;
  const Spelling spelling = (data[0] & 2) != 0 ? Spelling::kEscapes : Spelling::kCharacters;
  const std::string_view statement(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<Token> tokens;
  std::vector<Lexeme> lexemes;
  readTokens(statement, reading, tokens);
  lexTokens(statement, tokens, lexemes);
  // Every expression of the statement in turn, as the translation reads arguments.
  std::size_t pos = 0;
  while (pos < lexemes.size()) {
    Expression e;
    const std::size_t before = pos;
    const ParseResult first = parseExpression(lexemes, pos, e);
    std::string printed;
    printExpression(e, first.node, spelling, printed);
    std::vector<Lexeme> back;
    lexTi89(printed, back);
    // A token with no TI-89 form prints as its TI-83 Plus text, which is no TI-89 lexeme.
    bool known = true;
    for (const Lexeme& x : back) known = known && x.kind != LexKind::kOther;
    if (first.ok && known) {
      Expression again;
      std::size_t at = 0;
      const ParseResult second = parseExpression(back, at, again);
      if (!second.ok || at != back.size()) std::fprintf(stderr, "printed: %s\n", printed.c_str());
      FUZZ_CHECK(second.ok);
      FUZZ_CHECK(at == back.size());
      std::string reprinted;
      printExpression(again, second.node, spelling, reprinted);
      FUZZ_CHECK(reprinted == printed);
    }
    if (pos == before) ++pos;  // a comma, bracket or store arrow that is not the expression's
  }
  return 0;
}
