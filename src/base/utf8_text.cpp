/*
 * Checks UTF-8 strictly, one sequence at a time: validUtf8 copies ASCII runs whole and asks
 * characterLength about every other byte, where a length of 1 means a bad byte to escape.
 */
#include "base/utf8_text.h"

namespace quorlen {

namespace {

bool continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

}  // namespace

std::size_t characterLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  char32_t smallest = 0;
  char32_t c = 0;
  // C0 and C1 could only begin overlong forms of ASCII, so two-byte leads start at C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    smallest = 0x80;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    smallest = 0x800;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    smallest = 0x10000;
    c = lead & 0x07;
  } else {
    return 1;
  }
  // Keeps the loop below from reading past the end of a cut-off sequence.
  if (text.size() - at < length) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[at + k]);
    if (!continuation(b)) return 1;
    c = (c << 6) | (b & 0x3F);
  }
  // E0 80 AF passes the byte checks but decodes to 0x2F, below 0x800, so it is refused.
  if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 1;
  return length;
}

std::string validUtf8(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // A run of ASCII goes as it is, at once.
    std::size_t ascii = i;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
    if (ascii > i) {
      out.append(text, i, ascii - i);
      i = ascii;
      continue;
    }
    const std::size_t length = characterLength(text, i);
    const auto b = static_cast<unsigned char>(text[i]);
    // Only one byte is escaped before decoding resumes at the next: E2 82 41 becomes \xE2\x82A.
    if (length == 1 && b >= 0x80) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else {
      out.append(text, i, length);
    }
    i += length;
  }
  return out;
}

}  // namespace quorlen
