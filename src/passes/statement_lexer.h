// One statement read the way the calculator reads it: strings from a quote to the next quote,
// the three symbols of program text in either form (calc/text_symbols.h), and the depth of the
// parentheses outside strings. The splitter, the rewriter and the warnings all read statements
// through it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "calc/text_symbols.h"

namespace quorlen {

// The bytes that can be a token or begin one.
inline constexpr std::array<bool, 256> kMayMatter = [] {
  std::array<bool, 256> table{};
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    table[static_cast<std::size_t>(b)] =
        c == '"' || c == ':' || c == '(' || c == ')' || mayStartSymbol(c);
  }
  return table;
}();

class StatementLexer {
 public:
  // What ends a string besides its closing quote. On the calculator a store arrow does
  // ("HELLO→Str1 stores HELLO), and so it does for the splitter and the warnings. The rewriter's
  // lines come from the splitter, whose strings hold no store arrow, and it reads strings by their
  // quotes alone.
  enum class Strings { kQuotesOnly, kEndedByStoreArrow };

  enum class Kind {
    kEnd,                // the statement has no more
    kQuote,              // a quote: it opened a string or closed one (inString() says which)
    kStringEndingArrow,  // a store arrow that ended the open string
    kSymbol,             // one of the three symbols, inside or outside a string
    kColon,              // a colon outside strings
    kOpenParenthesis,    // outside strings; depth() counts it
    kCloseParenthesis,   // outside strings; depth() counts it
  };

  struct Token {
    Kind kind = Kind::kEnd;
    std::size_t at = 0;                           // where it starts in the statement
    std::size_t size = 0;                         // its bytes
    TextSymbol symbol = TextSymbol::kStoreArrow;  // of kSymbol and kStringEndingArrow
  };

  // `depth` is the depth of parentheses that the text starts at.
  StatementLexer(std::string_view text, Strings strings, long depth = 0)
      : text_(text), strings_(strings), depth_(depth) {}

  // The next token from where the last one ended; the bytes between tokens are plain text.
  // Inlined into the loops that read a statement, which then keep its state in registers.
  [[gnu::always_inline]] Token next() {
    const std::size_t size = text_.size();
    while (at_ < size) {
      // Most bytes are plain text, told by one look at a table.
      std::size_t i = at_;
      while (i < size && !kMayMatter[static_cast<unsigned char>(text_[i])]) ++i;
      if (i == size) break;
      const char c = text_[i];
      if (c == '"') {
        inString_ = !inString_;
        at_ = i + 1;
        return {Kind::kQuote, i, 1};
      }
      if (mayStartSymbol(c)) {
        if (const SymbolAt s = symbolAt(text_, i); s.size != 0) {
          at_ = i + s.size;
          if (inString_ && s.symbol == TextSymbol::kStoreArrow &&
              strings_ == Strings::kEndedByStoreArrow) {
            inString_ = false;
            return {Kind::kStringEndingArrow, i, s.size, s.symbol};
          }
          return {Kind::kSymbol, i, s.size, s.symbol};
        }
      } else if (!inString_) {
        if (c == ':') {
          at_ = i + 1;
          return {Kind::kColon, i, 1};
        }
        if (c == '(') {
          ++depth_;
          at_ = i + 1;
          return {Kind::kOpenParenthesis, i, 1};
        }
        if (c == ')') {
          --depth_;
          at_ = i + 1;
          return {Kind::kCloseParenthesis, i, 1};
        }
      }
      at_ = i + 1;
    }
    at_ = size;
    return {Kind::kEnd, size, 0};
  }

  // Inside a string after the last token.
  bool inString() const { return inString_; }
  // The parentheses open outside strings after the last token.
  long depth() const { return depth_; }

 private:
  std::string_view text_;
  Strings strings_;
  std::size_t at_ = 0;
  bool inString_ = false;
  long depth_;
};

// Whether the last byte of `text` is a ")" that closes a parenthesis opened before the text:
// counted outside strings, the parentheses first come back to that level at that very byte. The
// TI-83 Plus lets a last parenthesis be left out, so of "I,1,dim(L1)" after "For(" the final ")"
// is dim('s. Strings are read by their quotes alone.
bool closesOpenParenthesis(std::string_view text);

// The statement with the text of its strings (between the quotes, or from the opening quote to
// a store arrow that ends the string, or to the end of the statement) replaced by `hidden`, so
// that nothing in a text is taken for a command. The quotes and the arrow stay.
std::string hideStringTexts(std::string_view statement, char hidden);

}  // namespace quorlen
