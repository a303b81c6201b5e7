// The expression reader both dialects share, and the readers of their statements. A reading
// error is kept in the statement: the TI-83 Plus stops on it when it runs the line, the TI-89
// before it runs anything.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/basic/ast.h"
#include "support/basic/lexer.h"

namespace quorlen::basic {

class ExprReader {
 public:
  ExprReader(Dialect dialect, const std::vector<Token>& tokens, std::size_t& at)
      : dialect_(dialect), tokens_(tokens), at_(at) {}

  // An expression up to what cannot continue it (a comma, →, a closing bracket, the end).
  Expr expression();
  // Expressions separated by commas, up to `close` (consumed; on the TI-83 Plus the end of the
  // statement and → close it too).
  std::vector<Expr> arguments(std::string_view close);

  bool atEnd() const { return at_ >= tokens_.size(); }
  const Token* peek() const { return atEnd() ? nullptr : &tokens_[at_]; }
  bool peekSymbol(std::string_view s) const;
  void next() { ++at_; }

 private:
  Expr binary(int level);
  Expr prefix();
  Expr postfix(Expr e);
  Expr primary();
  bool startsOperand() const;
  void expectClose(std::string_view close);

  Dialect dialect_;
  const std::vector<Token>& tokens_;
  std::size_t& at_;
};

// The statements of a program text (lines ended by LF or CR LF).
Program readTi83Program(const std::string& name, std::string_view text);
// The statements of a TI-89 text: the lines between Prgm and EndPrgm of the text format when it
// is framed, else every line.
Program readTi89Program(const std::string& name, std::string_view text);

// The statements of a line's tokens: split at its colons (strings are tokens of their own).
std::vector<std::vector<Token>> statementsOf(const std::vector<Token>& line);

// The lines of a text, without their ends.
std::vector<std::string> textLines(std::string_view text);

}  // namespace quorlen::basic
