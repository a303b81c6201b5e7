/*
 * Spells TI-83 Plus variables, values and functions the TI-89's way. A variable's kind follows
 * from its token code, and its letter or digit from the code's offset within that kind; only a
 * named list also needs the lexeme's text. Function names come from the token table, less their
 * parenthesis.
 */
#include "port/ti89_names.h"

#include <algorithm>
#include <iterator>

#include "calc/text_symbols.h"

namespace quorlen::port {

std::string ti89Name(const Lexeme& x) {
  const TokenCode c = x.code;
  std::string out;
  if (c >= code::kLetterA && c <= code::kLetterZ) {
    out += static_cast<char>('a' + (c - code::kLetterA));
  } else if (c == code::kTheta) {
    out = kThetaUtf8;
  } else if (isSmallLetterCode(c)) {
    // The small letters' codes skip one value before l, so from there on the offset is one too
    // high: l has offset 12, less 1 is 11, and 'a' + 11 is 'l'.
    out += static_cast<char>('a' + (c - code::kSmallA) - (c >= code::kSmallL ? 1 : 0));
  } else if (isStringVariable(c)) {
    out = "str";
    // Str0's code follows Str9's, so the offset alone would give '1' + 9, which is ':'. Pic0 needs
    // the same exception.
    out += static_cast<char>(c == code::kStr0 ? '0' : '1' + (c - code::kStr1));
  } else if (isListCode(c)) {
    out = "l";
    out += static_cast<char>('1' + (c - code::kList1));
  } else if (isMatrixCode(c)) {
    out = "mat";
    out += static_cast<char>('a' + (c - code::kMatrixA));
  } else if (isPicCode(c)) {
    out = "pic";
    out += static_cast<char>(c == code::kPic0 ? '0' : '1' + (c - code::kPic1));
  } else if (c == code::kListName) {
    out = "l";
    std::string_view name = x.text;
    name.remove_prefix(name.starts_with("|L") ? 2 : 2);  // ʟ is two bytes, as is |L
    for (std::size_t i = 0; i < name.size(); ++i) {
      const char ch = name[i];
      // Only ASCII capitals change; digits and the bytes of θ are copied as they are.
      if (ch >= 'A' && ch <= 'Z') {
        out += static_cast<char>(ch - 'A' + 'a');
      } else {
        out += ch;
      }
    }
  } else if (c == code::kPi) {
    out = "\xCF\x80";
  } else if (c == code::kConstantE) {
    out = "\xE2\x84\xAF";  // ℯ
  } else if (c == code::kImaginary) {
    out = "\xF0\x9D\x92\x8A";  // 𝒊
  } else if (c == code::kAns) {
    out = "ans(1)";
  }
  return out;
}

namespace {

// The functions written by the TI-89 spelling of the token table; the others keep their own text
// (the rules write those they translate).
constexpr TokenCode kSpelledFunctions[] = {code::kPxlTest, code::kSqrt, code::kEPower,
                                           code::kTenPower, code::kFnInt};

}  // namespace

std::string_view ti89FunctionName(TokenCode c) {
  std::string_view text = tokenText(c);
  if (std::find(std::begin(kSpelledFunctions), std::end(kSpelledFunctions), c) !=
      std::end(kSpelledFunctions)) {
    // Without a row of the kSpelling form, the token's own text stays.
    if (const Ti83Token* row = tokenRow(c); row != nullptr && row->form == Ti89Form::kSpelling) {
      text = row->ti89;
    }
  }
  if (text.ends_with('(')) text.remove_suffix(1);
  return text;
}

}  // namespace quorlen::port
