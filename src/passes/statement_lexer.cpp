/*
 * Answers two questions about a statement by running the lexer over it: whether its last
 * parenthesis closes an earlier one, and which bytes are string text.
 */
#include "passes/statement_lexer.h"

namespace quorlen {

bool closesOpenParenthesis(std::string_view text) {
  if (text.empty() || text.back() != ')') return false;
  // The depth starts at 1 for the parenthesis already open: I,1,dim(L1) goes to 2 and back to 1,
  // not to 0, so the answer is false.
  StatementLexer lexer(text, StatementLexer::Strings::kQuotesOnly, 1);
  for (auto token = lexer.next(); token.kind != StatementLexer::Kind::kEnd; token = lexer.next()) {
    if (token.kind == StatementLexer::Kind::kCloseParenthesis && lexer.depth() == 0) {
      return token.at + 1 == text.size();
    }
  }
  return false;
}

std::string hideStringTexts(std::string_view statement, char hidden) {
  std::string code(statement);
  StatementLexer lexer(statement, StatementLexer::Strings::kEndedByStoreArrow);
  std::size_t opened = 0;  // where the open string's text begins
  auto hide = [&](std::size_t end) {
    for (std::size_t i = opened; i < end; ++i) code[i] = hidden;
  };
  for (auto token = lexer.next(); token.kind != StatementLexer::Kind::kEnd; token = lexer.next()) {
    if (token.kind == StatementLexer::Kind::kStringEndingArrow) {
      hide(token.at);
    } else if (token.kind == StatementLexer::Kind::kQuote) {
      if (lexer.inString()) {
        opened = token.at + 1;
      } else {
        hide(token.at);
      }
    }
  }
  // A string left open has no closing token, so its text is hidden here, to the end.
  if (lexer.inString()) hide(code.size());
  return code;
}

}  // namespace quorlen
