/*
 * Splits one line of source into tokens, with a lexer for each dialect. lexTi83 matches against
 * the calculator's token texts and takes the longest that fits, while lexTi89 builds names out of
 * letters and digits. Both turn typed forms such as -> and <= into the sym:: symbols, so later
 * stages meet a single spelling. unescapeTi89 does the same for escapes between backslashes;
 * lexTi89 does not call it, so a line with escapes has to pass through it first.
 */
#include "support/basic/lexer.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "calc/ti83_program.h"

namespace quorlen::basic {
namespace {

bool startsWith(std::string_view text, std::size_t at, std::string_view what) {
  // substr throws when `at` is past the end, so callers keep it at or below the size. At the end
  // itself the piece is empty and matches no text.
  return text.substr(at, what.size()) == what;
}

// These three tests cover ASCII only and ignore the locale, so the bytes of a UTF-8 character are
// neither digits nor letters.
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool isLower(char c) {
  return c >= 'a' && c <= 'z';
}

// The texts of the TI-83 Plus tokens, and the longest of them.
struct Ti83Texts {
  // The views own no text; the token data they were made from must outlive this table.
  std::unordered_set<std::string_view> texts;
  std::size_t longest = 0;
  Ti83Texts() {
    for (const Ti83Token& t : ti83Tokens()) {
      if (t.text.empty()) continue;
      // Statistics results this interpreter does not have: R² typed is R and ².
      if (t.text == "R\xC2\xB2" || t.text == "r\xC2\xB2") continue;
      texts.insert(t.text);
      // Counted in bytes. lexTi83 starts its search at this length, so no token text is missed.
      longest = std::max(longest, t.text.size());
    }
  }
};

const Ti83Texts& ti83Texts() {
  // Built at the first call and then shared by later ones.
  static const Ti83Texts table;
  return table;
}

// Operators and punctuation of both texts, longest first.
constexpr std::string_view kSymbols[] = {sym::kInverse,
                                         sym::kStore,
                                         sym::kNotEqual,
                                         sym::kLessEq,
                                         sym::kGreaterEq,
                                         sym::kNeg83,
                                         sym::kNeg89,
                                         sym::kSquare,
                                         "->",
                                         "!=",
                                         "<=",
                                         ">=",
                                         "+",
                                         "-",
                                         "*",
                                         "/",
                                         "^",
                                         "=",
                                         "<",
                                         ">",
                                         "(",
                                         ")",
                                         "{",
                                         "}",
                                         "[",
                                         "]",
                                         ",",
                                         ":",
                                         "!",
                                         "&",
                                         "|",
                                         "#"};

// Reads a number at `at` (digits, a point, an exponent with its sign) and moves past it.
Token readNumber(std::string_view line, std::size_t& at, std::string_view exponentMark) {
  std::string digits;
  while (at < line.size() && (isDigit(line[at]) || line[at] == '.')) digits += line[at++];
  if (startsWith(line, at, exponentMark)) {
    std::size_t p = at + exponentMark.size();
    // Either dialect's exponent mark is rewritten as "e", and either minus sign as "-", the form
    // strtod reads.
    std::string exponent = "e";
    if (startsWith(line, p, sym::kNeg83)) {
      exponent += '-';
      p += sym::kNeg83.size();
    } else if (startsWith(line, p, sym::kNeg89)) {
      exponent += '-';
      p += sym::kNeg89.size();
    } else if (p < line.size() && line[p] == '-') {
      exponent += '-';
      ++p;
    }
    while (p < line.size() && isDigit(line[p])) exponent += line[p++];
    // `at` moves over the exponent only when a digit was found. A mark without digits, or with
    // just a sign, stays in the line for the next token.
    if (exponent.size() > 1 && isDigit(exponent.back())) {
      digits += exponent;
      at = p;
    }
  }
  Token t{Token::Type::kNumber, digits};
  // A lone point is no number: it becomes a symbol, and its number is not set.
  if (digits == "." || digits.empty()) {
    t.type = Token::Type::kSymbol;
    return t;
  }
  t.number = std::strtod(digits.c_str(), nullptr);
  return t;
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return std::string(text);
}

// Decides whether a piece cut by lexTi83 becomes a name or a command word.
bool isTi83Name(std::string_view text) {
  static const std::unordered_set<std::string_view> names = {
      "Ans", "Xmin", "Xmax", "Ymin", "Ymax", "Xscl", "Yscl", "\xCE\xB8", "\xCE\x94X", "\xCE\x94Y"};
  if (text.size() == 1 && isUpper(text[0])) return true;
  if (names.count(text) != 0) return true;
  if (text.size() == 4 && text.substr(0, 3) == "Str" && isDigit(text[3])) return true;
  if (text.size() == 3 && text[0] == '[' && isUpper(text[1]) && text[2] == ']') return true;
  // L₁ … L₆
  return text.size() == 4 && text[0] == 'L' && text.substr(1, 2) == "\xE2\x82" &&
         static_cast<unsigned char>(text[3]) >= 0x81 && static_cast<unsigned char>(text[3]) <= 0x86;
}

}  // namespace

std::vector<Token> lexTi83(std::string_view line) {
  const Ti83Texts& table = ti83Texts();
  std::vector<Token> out;
  std::size_t at = 0;
  // True at the start of the line and after each ":". It allows indentation, and words typed
  // without the space that belongs to their token.
  bool statementStart = true;
  while (at < line.size()) {
    const char c = line[at];
    if ((c == ' ' || c == '\t') && statementStart) {  // indentation
      ++at;
      continue;
    }
    if (c == '"') {
      Token t{Token::Type::kString, ""};
      ++at;
      // Stays false when the string ends at a store arrow or at the end of the line, so the two
      // endings can be told apart.
      t.closed = false;
      while (at < line.size()) {
        if (line[at] == '"') {
          ++at;
          t.closed = true;
          break;
        }
        // The arrow ends an open string and is not consumed: "ABC→Str1 gives the string ABC, the
        // store symbol and the name Str1.
        if (startsWith(line, at, sym::kStore) || startsWith(line, at, "->")) break;
        t.text += line[at++];
      }
      out.push_back(std::move(t));
      statementStart = false;
      continue;
    }
    // These commands begin with a digit; without this test the 1 or 2 would be read as a number.
    const bool statsWord =
        startsWith(line, at, "1-Var Stats") || startsWith(line, at, "2-Var Stats");
    if ((isDigit(c) || c == '.') && !statsWord) {
      out.push_back(readNumber(line, at, sym::kExp83));
      statementStart = false;
      continue;
    }
    if (startsWith(line, at, sym::kListMark)) {
      std::size_t p = at + sym::kListMark.size();
      std::string name(sym::kListMark);
      while (p < line.size() &&
             (isUpper(line[p]) || (isDigit(line[p]) && name.size() > 2) ||
              startsWith(line, p, sym::kTheta)) &&
             characterCount(name) < 6) {
        // θ takes two bytes, and both must be copied together.
        const std::size_t n = startsWith(line, p, sym::kTheta) ? 2 : 1;
        name += line.substr(p, n);
        p += n;
      }
      out.push_back(token(Token::Type::kName, name));
      at = p;
      statementStart = false;
      continue;
    }
    // At the start of a statement a word may stand without its space ("Disp", "Pause").
    std::size_t length = 0;
    // Longer pieces are tried first, so a token wins over a shorter one that it begins with.
    for (std::size_t n = std::min(table.longest, line.size() - at); n > 0; --n) {
      const std::string_view candidate = line.substr(at, n);
      if (table.texts.count(candidate) != 0) {
        length = n;
        break;
      }
      // Token texts can end in a space. At the end of a line or before ":" that space may be
      // missing, so "Disp" is looked up as "Disp " too, but length counts only what is there.
      if (statementStart && (at + n == line.size() || line[at + n] == ':') &&
          table.texts.count(std::string(candidate) + " ")) {
        length = n;
        break;
      }
    }
    if (startsWith(line, at, "->")) length = 2;
    bool symbol = false;
    for (std::string_view s : kSymbols) {
      // A symbol must be at least as long as the match from the table. If the table has [A], its 3
      // bytes win over the symbol "[", and the matrix name stays whole.
      if (startsWith(line, at, s) && s.size() >= length) {
        length = s.size();
        symbol = true;
        break;
      }
    }
    // For something unknown one whole character is taken, at most 4 bytes in UTF-8. This keeps the
    // character in one piece and makes sure the loop moves on.
    if (length == 0) length = characters(std::string(line.substr(at, 4))).front().size();
    const std::string text(line.substr(at, length));
    at += length;
    if (symbol) {
      std::string s = text == "->" ? std::string(sym::kStore) : text;
      if (s == "!=") s = sym::kNotEqual;
      if (s == "<=") s = sym::kLessEq;
      if (s == ">=") s = sym::kGreaterEq;
      // Only ":" opens a new statement; any other symbol ends the start.
      statementStart = s == ":";
      out.push_back(token(Token::Type::kSymbol, s));
    } else if (isTi83Name(text)) {
      out.push_back(token(Token::Type::kName, text));
      statementStart = false;
    } else if (text == " ") {
      continue;  // a space between tokens
    } else {
      // Trimming makes "Disp " and "Disp" the same word for whoever reads the tokens.
      out.push_back(token(Token::Type::kWord, trimmed(text)));
      statementStart = false;
    }
  }
  return out;
}

std::string unescapeTi89(std::string_view line) {
  static const std::pair<std::string_view, std::string_view> escapes[] = {
      {"\\->\\", sym::kStore},  {"\\!=\\", sym::kNotEqual},  {"\\theta\\", sym::kTheta},
      {"\\<=\\", sym::kLessEq}, {"\\>=\\", sym::kGreaterEq}, {"\\(-)\\", sym::kNeg89},
      {"\\pi\\", sym::kPi},     {"\\(C)\\", sym::kComment}};
  std::string out;
  for (std::size_t at = 0; at < line.size();) {
    bool found = false;
    // Every escape ends with a backslash and has none inside, so no escape is the beginning of
    // another and the order of the table does not matter.
    for (const auto& [from, to] : escapes) {
      if (startsWith(line, at, from)) {
        out += to;
        at += from.size();
        found = true;
        break;
      }
    }
    // A backslash that begins no known escape is copied as it is. Quotes are not looked at, so
    // escapes inside strings are replaced too.
    if (!found) out += line[at++];
  }
  return out;
}

std::vector<Token> lexTi89(std::string_view line) {
  std::vector<Token> out;
  std::size_t at = 0;
  while (at < line.size()) {
    const char c = line[at];
    if (c == ' ' || c == '\t') {
      ++at;
      continue;
    }
    // The rest of the line is dropped. A comment sign inside a string does not get here, because
    // the string branch has already consumed it.
    if (startsWith(line, at, sym::kComment)) break;
    if (c == '"') {
      Token t{Token::Type::kString, ""};
      t.closed = false;
      ++at;
      // Unlike in lexTi83, an arrow does not end the string; only a quote or the end of the line
      // does.
      while (at < line.size()) {
        if (line[at] == '"') {
          ++at;
          t.closed = true;
          break;
        }
        t.text += line[at++];
      }
      out.push_back(std::move(t));
      continue;
    }
    // A point counts as a number only with a digit behind it: .5 is one, while a point alone goes
    // on to the symbols.
    if (isDigit(c) || (c == '.' && at + 1 < line.size() && isDigit(line[at + 1]))) {
      out.push_back(readNumber(line, at, sym::kExp89));
      continue;
    }
    // Σx, Σx², σx, Σxy …: the statistics' system variables.
    if (startsWith(line, at, "\xCE\xA3") || startsWith(line, at, "\xCF\x83")) {
      std::size_t p = at + 2;
      while (p < line.size() && (line[p] == 'x' || line[p] == 'y')) ++p;
      // The square is part of the name only after at least one x or y, so Σx² is one token. A Σ or
      // σ standing alone falls through and becomes a symbol.
      if (p > at + 2 && startsWith(line, p, sym::kSquare)) p += sym::kSquare.size();
      if (p > at + 2) {
        out.push_back(token(Token::Type::kName, std::string(line.substr(at, p - at))));
        at = p;
        continue;
      }
    }
    // Δx and Δy, the window's units a pixel.
    if (startsWith(line, at, "\xCE\x94") && at + 2 < line.size() &&
        (line[at + 2] == 'x' || line[at + 2] == 'y')) {
      // Two bytes for Δ and one for the letter.
      out.push_back(token(Token::Type::kName, std::string(line.substr(at, 3))));
      at += 3;
      continue;
    }
    if (isLower(c) || isUpper(c) || c == '_' || startsWith(line, at, sym::kTheta)) {
      std::string word;
      while (at < line.size()) {
        if (startsWith(line, at, sym::kTheta)) {
          word += sym::kTheta;
          at += 2;
        } else if (isLower(line[at]) || isUpper(line[at]) || isDigit(line[at]) || line[at] == '_') {
          // Names lose their case here, so nInt, NINT and nint all arrive as nint, the form the
          // function lookups compare with. Digits are allowed inside, but a word cannot start with
          // one, as the number branch comes first.
          word += static_cast<char>(isUpper(line[at]) ? line[at] - 'A' + 'a' : line[at]);
          ++at;
        } else {
          break;
        }
      }
      out.push_back(token(Token::Type::kName, word));
      continue;
    }
    std::size_t length = 0;
    // The table lists longer symbols before shorter ones, so the first match is right: "<=" is
    // found before "<".
    for (std::string_view s : kSymbols) {
      if (startsWith(line, at, s)) {
        length = s.size();
        break;
      }
    }
    // As in lexTi83, an unknown character is taken whole; here it becomes a symbol.
    if (length == 0) length = characters(std::string(line.substr(at, 4))).front().size();
    std::string text(line.substr(at, length));
    at += length;
    if (text == "->") text = sym::kStore;
    if (text == "!=") text = sym::kNotEqual;
    if (text == "<=") text = sym::kLessEq;
    if (text == ">=") text = sym::kGreaterEq;
    out.push_back(token(Token::Type::kSymbol, text));
  }
  return out;
}

}  // namespace quorlen::basic
