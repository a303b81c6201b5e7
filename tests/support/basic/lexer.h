// Splits one line of program text into tokens. The TI-83 Plus text is read as the calculator's
// tokens, longest first (its words carry their parenthesis: "Output(", "randInt("), its names are
// single letters or token names ("Str1", "L₁", "ʟHIST", "[A]"). The TI-89 text is read as the
// TI-89 reads typed text: words of letters and digits, in lower case, the escapes of the text
// format already turned into their characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/basic/value.h"

namespace quorlen::basic {

struct Token {
  enum class Type {
    kNumber,
    kString,
    kName,  // a variable (or on the TI-89 any word: a command, a function, a variable)
    kWord,  // a TI-83 Plus command or function token, trimmed ("Disp", "Output(", "rand")
    kSymbol,  // an operator or punctuation: + - * / ^ = ≠ < > ≤ ≥ → ( ) { } [ ] , : & | neg...
  };
  Type type;
  std::string text;
  double number = 0;
  bool closed = true;  // a string: ended by its quote
};

inline Token token(Token::Type type, std::string text) {
  Token t;
  t.type = type;
  t.text = std::move(text);
  return t;
}

// The characters both texts use for operators (UTF-8).
namespace sym {
inline constexpr std::string_view kStore = "\xE2\x86\x92";            // →
inline constexpr std::string_view kNotEqual = "\xE2\x89\xA0";         // ≠
inline constexpr std::string_view kLessEq = "\xE2\x89\xA4";           // ≤
inline constexpr std::string_view kGreaterEq = "\xE2\x89\xA5";        // ≥
inline constexpr std::string_view kNeg83 = "\xE2\x81\xBB";            // ⁻
inline constexpr std::string_view kNeg89 = "\xE2\x88\x92";            // −
inline constexpr std::string_view kSquare = "\xC2\xB2";               // ²
inline constexpr std::string_view kInverse = "\xE2\x81\xBB\xC2\xB9";  // ⁻¹
inline constexpr std::string_view kTheta = "\xCE\xB8";                // θ
inline constexpr std::string_view kListMark = "\xCA\x9F";             // ʟ
inline constexpr std::string_view kExp83 = "\xE1\xB4\x87";            // ᴇ
inline constexpr std::string_view kExp89 = "\xF0\x9D\x96\xA4";        // 𝖤
inline constexpr std::string_view kPi = "\xCF\x80";                   // π
inline constexpr std::string_view kRoot = "\xE2\x88\x9A";             // √
inline constexpr std::string_view kComment = "\xC2\xA9";              // ©
}  // namespace sym

// The tokens of one TI-83 Plus line. A string runs to its quote, a store arrow or the line's end.
std::vector<Token> lexTi83(std::string_view line);

// The tokens of one TI-89 line (after the text format's escapes are undone); a comment is dropped.
std::vector<Token> lexTi89(std::string_view line);

// The TI-89 text format's escapes (\->\, \!=\, \theta\ and the others) as their characters.
std::string unescapeTi89(std::string_view line);

}  // namespace quorlen::basic
