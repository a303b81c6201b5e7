// The three symbols of TI-83 Plus program text outside ASCII: the store arrow, theta and the
// not-equal sign. Program text typed on a PC holds each as one byte (252, 193, 248); the text of
// a program file holds them in UTF-8 (→ θ ≠); a TI-89 text file writes them as escapes (\->\,
// \theta\, \!=\), and a TI-89 program file as bytes of its own. Every spelling of them is here.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorlen {

inline constexpr char kStoreArrowByte = static_cast<char>(252);
inline constexpr char kThetaByte = static_cast<char>(193);
inline constexpr char kNotEqualByte = static_cast<char>(248);
inline constexpr std::string_view kStoreArrowUtf8 = "\xE2\x86\x92";
inline constexpr std::string_view kThetaUtf8 = "\xCE\xB8";
inline constexpr std::string_view kNotEqualUtf8 = "\xE2\x89\xA0";

enum class TextSymbol { kStoreArrow, kTheta, kNotEqual };

// Every spelling of one symbol.
struct TextSymbolSpellings {
  char pcByte;              // in program text typed on a PC
  std::string_view utf8;    // in UTF-8 text
  std::string_view escape;  // in a TI-89 program text file
  unsigned char ti89Byte;   // in a TI-89 program file
};

// By TextSymbol.
inline constexpr TextSymbolSpellings kTextSymbols[] = {
    {kStoreArrowByte, kStoreArrowUtf8, "\\->\\", 0x16},
    {kThetaByte, kThetaUtf8, "\\theta\\", 0x88},
    {kNotEqualByte, kNotEqualUtf8, "\\!=\\", 0x9D},
};

constexpr const TextSymbolSpellings& spellingsOf(TextSymbol s) {
  return kTextSymbols[static_cast<std::size_t>(s)];
}

// Two more characters of TI-89 text: its exponent and its negation sign.
inline constexpr std::string_view kTi89ExponentUtf8 = "\xF0\x9D\x96\xA4";  // 𝖤
inline constexpr std::string_view kTi89NegationUtf8 = "\xE2\x88\x92";      // −

// A byte that can begin one of the symbols in either form.
constexpr bool mayStartSymbol(char c) {
  return c == kStoreArrowByte || c == kThetaByte || c == kNotEqualByte || c == kStoreArrowUtf8[0] ||
         c == kThetaUtf8[0];
}

struct SymbolAt {
  TextSymbol symbol;
  std::size_t size;  // 1 for the byte, 2 or 3 for UTF-8
};

// The symbol in either form that starts at text[i], or a size of 0 when none does. UTF-8 uses
// none of the three single bytes, so the forms never overlap.
inline SymbolAt symbolAt(std::string_view text, std::size_t i) {
  switch (text[i]) {
    case kStoreArrowByte:
      return {TextSymbol::kStoreArrow, 1};
    case kThetaByte:
      return {TextSymbol::kTheta, 1};
    case kNotEqualByte:
      return {TextSymbol::kNotEqual, 1};
    case '\xE2':
      if (text.substr(i).starts_with(kStoreArrowUtf8)) return {TextSymbol::kStoreArrow, 3};
      if (text.substr(i).starts_with(kNotEqualUtf8)) return {TextSymbol::kNotEqual, 3};
      break;
    case '\xCE':
      if (text.substr(i).starts_with(kThetaUtf8)) return {TextSymbol::kTheta, 2};
      break;
    default:
      break;
  }
  return {TextSymbol::kStoreArrow, 0};
}

struct SymbolFound {
  std::size_t at;  // text.size() when there is none
  SymbolAt symbol;
};

// The first symbol in either form at text[from] or after it, wherever it stands.
inline SymbolFound findSymbol(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (!mayStartSymbol(text[i])) continue;
    if (const SymbolAt at = symbolAt(text, i); at.size != 0) return {i, at};
  }
  return {text.size(), {TextSymbol::kStoreArrow, 0}};
}

// The length of the store arrow that starts at text[i] in either form, 0 when none does.
inline std::size_t storeArrowAt(std::string_view text, std::size_t i) {
  const SymbolAt at = symbolAt(text, i);
  return at.symbol == TextSymbol::kStoreArrow ? at.size : 0;
}

}  // namespace quorlen
