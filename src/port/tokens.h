// Reading one statement as the calculator reads it: its text becomes the tokens of the TI-83 Plus
// token table, longest match first. Pure; no allocation once the caller's vector has grown.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "calc/ti83_program.h"
#include "calc/ti83_token_codes.h"

namespace quorlen::port {

// Where the text came from. A program file's text (as ti83ProgramText gives it) holds only the
// table's texts; typed text may also use the plain-ASCII spellings (->, !=, theta, L1, ...).
enum class Reading : std::uint8_t { kProgramFile, kText };

enum class TokenKind : std::uint8_t {
  kToken,   // a row of the token table
  kString,  // the text between a quote and the quote, store arrow or end that closes it
  kRaw      // a character (or a byte that is no UTF-8) that no row spells
};

// A token's identity is its bytes: a one-byte token as 00XX, a two-byte one as XXYY.
using TokenCode = std::uint16_t;

struct Token {
  TokenKind kind = TokenKind::kRaw;
  bool closed = false;      // kString: a quote ends it (otherwise a store arrow or the end)
  TokenCode code = 0;       // kToken only
  std::uint32_t begin = 0;  // the spelling's first byte in the statement (a string: its text's)
  std::uint32_t size = 0;   // the spelling's length in bytes (a string: its text's)

  std::string_view spelling(std::string_view statement) const {
    return statement.substr(begin, size);
  }
  bool is(TokenCode c) const { return kind == TokenKind::kToken && code == c; }
};

// The tokens of one statement, into `out` (cleared first). Spaces and colons in front of the
// first token are dropped. A store arrow closes an open string; in typed text so does "->" when
// only a variable name follows it up to the end of the statement (or up to a quote that ends
// the statement, which the statement splitter adds to a string left open).
void readTokens(std::string_view statement, Reading reading, std::vector<Token>& out);

// The row of the token table with that code, or nullptr.
const Ti83Token* tokenRow(TokenCode code);

// The table's text of a token ("" for a code that is no token).
std::string_view tokenText(TokenCode code);

// Whether the text is exactly one variable name: A-Z, theta, Str0-Str9, L1-L6, a matrix [A]-[J],
// or a named list (the small L and one to five letters or digits, a letter first); in either
// reading's spellings.
bool isVariableName(std::string_view text);

// The codes of the tokens by the names of the token table's rows (code::kStore is → as 0x0004),
// generated from calc/data/ti83plus-tokens.tsv.
namespace code = tables::code;

// Kinds of tokens by their codes.
inline bool isDigitCode(TokenCode c) {
  return (c >= code::kDigit0 && c <= code::kDigit9) || c == code::kPoint || c == code::kExponent;
}
inline bool isLetterCode(TokenCode c) {
  return c >= code::kLetterA && c <= code::kTheta;
}
inline bool isSmallLetterCode(TokenCode c) {
  // BBBB is no token: the small letters are BBB0-BBBA (a-k) and BBBC-BBCA (l-z).
  return (c >= code::kSmallA && c <= code::kSmallK) || (c >= code::kSmallL && c <= code::kSmallZ);
}
inline bool isListCode(TokenCode c) {
  return c >= code::kList1 && c <= code::kList6;
}
inline bool isMatrixCode(TokenCode c) {
  return c >= code::kMatrixA && c <= code::kMatrixJ;
}
inline bool isStringVariable(TokenCode c) {
  return c >= code::kStr1 && c <= code::kStr0;
}
inline bool isPicCode(TokenCode c) {
  return c >= code::kPic1 && c <= code::kPic0;
}
// The place of a real variable among the 27 (A to Z, θ), or -1 for any other token.
inline int letterSlot(TokenCode c) {
  if (c >= code::kLetterA && c <= code::kLetterZ) return c - code::kLetterA;
  return c == code::kTheta ? 26 : -1;
}

}  // namespace quorlen::port
