// The lexemes of TI-89 text, as the printer writes it: the translation reads its own lines back.
#include "base/utf8_text.h"
#include "calc/text_symbols.h"
#include "port/lexemes.h"

namespace quorlen::port {

namespace {

constexpr std::string_view kTheta = kThetaUtf8;
constexpr std::string_view kThetaEscape = spellingsOf(TextSymbol::kTheta).escape;

// Plain ASCII ranges, so the bytes of UTF-8 characters never count as letters and the locale plays
// no part.
bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

// One spelling and the lexeme it yields. `op` carries meaning only in the kBinary rows; the others
// hold kNone.
struct Fixed {
  std::string_view text;
  LexKind kind;
  Op op;
};

// The TI-89 symbols the printer writes, longest first where they share a start.
constexpr Fixed kTi89Symbols[] = {
    {spellingsOf(TextSymbol::kStoreArrow).escape, LexKind::kStore, Op::kNone},
    {spellingsOf(TextSymbol::kNotEqual).escape, LexKind::kBinary, Op::kNotEqual},
    {kStoreArrowUtf8, LexKind::kStore, Op::kNone},
    {kNotEqualUtf8, LexKind::kBinary, Op::kNotEqual},
    {"\xE2\x89\xA4", LexKind::kBinary, Op::kLessEqual},
    {"\xE2\x89\xA5", LexKind::kBinary, Op::kGreaterEqual},
    {kTi89NegationUtf8, LexKind::kNegate, Op::kNone},
    {"\xE2\x96\xB8"
     "DMS",
     LexKind::kPostfix, Op::kNone},
    {"\xE2\x8A\xBA", LexKind::kPostfix, Op::kNone},
    {"\xC2\xB0", LexKind::kPostfix, Op::kNone},
    {"\xCA\xB3", LexKind::kPostfix, Op::kNone},
    {"!", LexKind::kPostfix, Op::kNone},
    {"=", LexKind::kBinary, Op::kEqual},
    {"<", LexKind::kBinary, Op::kLess},
    {">", LexKind::kBinary, Op::kGreater},
    {"+", LexKind::kBinary, Op::kPlus},
    {"-", LexKind::kBinary, Op::kMinus},
    {"*", LexKind::kBinary, Op::kTimes},
    {"/", LexKind::kBinary, Op::kDivide},
    {"^", LexKind::kBinary, Op::kPower},
    {"&", LexKind::kBinary, Op::kConcat},
    {"|", LexKind::kBinary, Op::kWith},  // nDeriv(f,x)|x=a
    {"(", LexKind::kOpen, Op::kNone},
    {")", LexKind::kClose, Op::kNone},
    {"{", LexKind::kOpenBrace, Op::kNone},
    {"}", LexKind::kCloseBrace, Op::kNone},
    {"[", LexKind::kOpenBracket, Op::kNone},
    {"]", LexKind::kCloseBracket, Op::kNone},
    {",", LexKind::kComma, Op::kNone},
};

// Values written as one character: π, ℯ, 𝒊.
constexpr std::string_view kTi89Constants[] = {"\xCF\x80", "\xE2\x84\xAF", "\xF0\x9D\x92\x8A"};

}  // namespace

// The whole text must equal one constant; a longer text that merely begins with one does not
// count.
bool isTi89Constant(std::string_view text) {
  for (std::string_view constant : kTi89Constants) {
    if (text == constant) return true;
  }
  return false;
}

// Scans once from left to right, and every branch moves `i` forward, which is what ends the loop.
// The lexemes' texts are views into `s`, so the bytes behind `s` must outlive `out`.
// "xmin+158→xmax" gives a name, a binary plus, a number, a store and a name.
void lexTi89(std::string_view s, std::vector<Lexeme>& out) {
  out.clear();
  std::size_t i = 0;
  // The first byte decides most: only then are the rest compared.
  auto starts = [&](std::string_view what) {
    // The bound is checked here because callers also ask after `i` has moved, when it may stand at
    // the end, as after a trailing number. `what` must not be empty, since its first byte is read.
    return i < s.size() && s[i] == what[0] && s.compare(i, what.size(), what) == 0;
  };
  while (i < s.size()) {
    const char c = s[i];
    Lexeme x;
    const std::size_t begin = i;
    if (c == ' ') {
      ++i;
      continue;
    }
    if (c == '"') {
      const std::size_t end = s.find('"', i + 1);
      x.kind = LexKind::kString;
      // A string with no second quote runs to the end of the text and is marked as not closed. The
      // quotes themselves are left out of its text.
      x.closed = end != std::string_view::npos;
      x.text = s.substr(i + 1, (x.closed ? end : s.size()) - i - 1);
      i = x.closed ? end + 1 : s.size();
      out.push_back(x);
      continue;
    }
    if (isAsciiDigit(c) || c == '.') {
      while (i < s.size() && (isAsciiDigit(s[i]) || s[i] == '.')) ++i;
      // A negation right after the exponent mark belongs to the number, so the whole stays one
      // lexeme. A leading one does not: "−76" gives a kNegate and then the number 76.
      if (starts(kTi89ExponentUtf8)) {
        i += kTi89ExponentUtf8.size();
        if (starts(kTi89NegationUtf8)) i += kTi89NegationUtf8.size();
        while (i < s.size() && isAsciiDigit(s[i])) ++i;
      }
      x.kind = LexKind::kNumber;
      x.text = s.substr(begin, i - begin);
      out.push_back(x);
      continue;
    }
    // Δ begins a TI-89 name (Δx, Δtbl, ΔList), and so do Σ and σ (the statistics' Σx, σx); ▸
    // stands inside one (R▸Pr, P▸Rx).
    constexpr std::string_view kDelta = "\xCE\x94", kConversion = "\xE2\x96\xB8";
    constexpr std::string_view kSigma = "\xCE\xA3", kSmallSigma = "\xCF\x83";
    if (isAsciiLetter(c) || c == '_' || starts(kTheta) || starts(kThetaEscape) || starts(kDelta) ||
        starts(kSigma) || starts(kSmallSigma)) {
      const bool sums = starts(kSigma);
      // Σ and σ are two bytes each and are stepped over here, as the loop below does not accept
      // them. Without this step it would stop at once, with `i` unmoved, and the scan would never
      // end.
      if (sums || starts(kSmallSigma)) i += 2;
      while (i < s.size()) {
        if (isAsciiLetter(s[i]) || isAsciiDigit(s[i]) || s[i] == '_') {
          ++i;
        } else if (sums && starts("\xC2\xB2")) {  // Σx²
          i += 2;
        } else if (starts(kTheta) || starts(kDelta)) {
          i += 2;
        } else if (starts(kThetaEscape)) {
          i += kThetaEscape.size();
        } else if (i > begin && starts(kConversion)) {
          i += kConversion.size();
        } else {
          break;
        }
      }
      x.text = s.substr(begin, i - begin);
      // The word operators are tested before the parenthesis, so "not(a)" gives kPrefixNot, kOpen,
      // the name and kClose rather than a call named "not".
      if (x.text == "and" || x.text == "or" || x.text == "xor") {
        x.kind = LexKind::kBinary;
        x.op = x.text == "and" ? Op::kAnd : x.text == "or" ? Op::kOr : Op::kXor;
      } else if (x.text == "not") {
        x.kind = LexKind::kPrefixNot;
      } else if (i < s.size() && s[i] == '(') {
        x.kind = LexKind::kCall;
        // The parenthesis is consumed as part of the call but kept out of its text: "string(" has
        // the text "string" and no kOpen follows. With a space before the parenthesis the word is
        // a plain name and the parenthesis its own kOpen.
        ++i;
      } else {
        x.kind = LexKind::kName;
      }
      out.push_back(x);
      continue;
    }
    // √ is three bytes and its parenthesis one, hence a text of 3 and a step of 4, matching the
    // other calls. A √ without a parenthesis falls through to kOther.
    if (starts("\xE2\x88\x9A(")) {  // √(
      x.kind = LexKind::kCall;
      x.text = s.substr(i, 3);
      i += 4;
      out.push_back(x);
      continue;
    }
    bool found = false;
    for (std::string_view constant : kTi89Constants) {
      if (starts(constant)) {
        x.kind = LexKind::kName;
        x.text = s.substr(i, constant.size());
        i += constant.size();
        found = true;
        break;
      }
    }
    if (!found) {
      // The first match in table order wins, so a new symbol must stand before any shorter one
      // that it starts with.
      for (const Fixed& f : kTi89Symbols) {
        if (starts(f.text)) {
          x.kind = f.kind;
          x.op = f.op;
          x.text = s.substr(i, f.text.size());
          i += f.text.size();
          found = true;
          break;
        }
      }
    }
    if (!found) {
      // A character of no TI-89 form, whole, so that a message can name it.
      x.kind = LexKind::kOther;
      x.text = s.substr(i, characterLength(s, i));
      i += x.text.size();
    }
    out.push_back(x);
  }
}

}  // namespace quorlen::port
