// The expression parser on arbitrary statements: what parses prints as TI-89 text that parses
// back with the same parser, completely, and prints the same again (unless it holds a token with
// no TI-89 form); the printer never fails on what did not parse; an expression nested deeper than
// the parser reads is kept whole as written, and no tree is deeper than that.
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
    // A token with no TI-89 form prints as its TI-83 Plus text, which is no TI-89 lexeme; one
    // that the TI-89 has under another name (*row( is mRow() is renamed by a rule, not here, and
    // its text need not read as TI-89 text either (l**row(8)).
    bool known = true;
    for (const Lexeme& x : back) known = known && x.kind != LexKind::kOther;
    for (NodeId id = 0; id < e.size(); ++id) {
      const quorlen::Ti83Token* row = e[id].code != 0 ? tokenRow(e[id].code) : nullptr;
      if (row == nullptr) continue;
      known = known && row->form != quorlen::Ti89Form::kNone &&
              !(row->form == quorlen::Ti89Form::kSpelling && row->ti89 != row->text);
    }
    // Too deep: nothing of it was kept but its text, as written.
    if (first.tooDeep) {
      FUZZ_CHECK(!first.ok);
      FUZZ_CHECK(e.size() == 1 && e[first.node].kind == NodeKind::kRaw);
    }
    if (first.ok) FUZZ_CHECK(e[first.node].depth <= kMaxNesting);
    if (first.ok && known) {
      Expression again;
      std::size_t at = 0;
      const ParseResult second = parseExpression(back, at, again);
      // The printer's own brackets (2^3^2 is (2^3)^2) may take the text past the depth limit.
      if (!second.tooDeep) {
        if (!second.ok || at != back.size()) {
          std::fprintf(stderr, "printed: %s\n", printed.c_str());
        }
        FUZZ_CHECK(second.ok);
        FUZZ_CHECK(at == back.size());
        std::string reprinted;
        printExpression(again, second.node, spelling, reprinted);
        FUZZ_CHECK(reprinted == printed);
      }
    }
    if (pos == before) ++pos;  // a comma, bracket or store arrow that is not the expression's
  }
  return 0;
}
