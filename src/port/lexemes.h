// The front of the translation's reader: the lexemes of a statement, from TI-83 Plus tokens or
// from TI-89 text (to read a translation back). Pure.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "port/expression.h"
#include "port/tokens.h"

namespace quorlen::port {

// One element of what the parser reads, from either dialect.
enum class LexKind : std::uint8_t {
  kNumber,
  kString,
  kName,
  kCall,  // a function with its opening parenthesis
  kOpen,
  kClose,
  kOpenBrace,
  kCloseBrace,
  kOpenBracket,
  kCloseBracket,
  kComma,
  kStore,
  kBinary,
  kNegate,
  kPrefixNot,
  kPostfix,
  kOther  // anything an expression cannot hold (a command, an unknown character)
};

struct Lexeme {
  LexKind kind = LexKind::kOther;
  Op op = Op::kNone;
  bool closed = true;  // a string: its closing quote was written
  TokenCode code = 0;
  std::string_view text;  // the spelling in the statement

  bool is(TokenCode c) const { return code == c; }
};

// The lexemes of TI-83 Plus tokens: runs of digits become one number, a named list one name;
// spaces go.
void lexTokens(std::string_view statement, std::span<const Token> tokens, std::vector<Lexeme>& out);

// The lexemes of TI-89 text as the printer writes it (either spelling).
void lexTi89(std::string_view text, std::vector<Lexeme>& out);

// The lexemes of TI-83 Plus tokens: runs of digits become one number, a named list one name;
// spaces go.
void lexTokens(std::string_view statement, std::span<const Token> tokens, std::vector<Lexeme>& out);

// The lexemes of TI-89 text as the printer writes it (either spelling).
void lexTi89(std::string_view text, std::vector<Lexeme>& out);

// A TI-89 value written as one character: π, ℯ, 𝒊.
bool isTi89Constant(std::string_view text);

// The text from the start of `from` to the end of `to`, two views into one statement.
inline std::string_view spanOf(std::string_view from, std::string_view to) {
  return std::string_view(from.data(),
                          static_cast<std::size_t>(to.data() + to.size() - from.data()));
}

}  // namespace quorlen::port
