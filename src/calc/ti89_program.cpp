#include "calc/ti89_program.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "calc/tables.h"

namespace quorlen {

using namespace std::string_view_literals;

namespace {

constexpr unsigned char kStore = 0x16;
constexpr unsigned char kTheta = 0x88;
constexpr unsigned char kNotEqual = 0x9D;
constexpr char kLineBreak = 0x0D;

// The escapes of the TI-89 program text and the bytes they stand for.
struct Escape {
  std::string_view text;
  unsigned char byte;
};
constexpr Escape kEscapes[] = {{"\\->\\", kStore}, {"\\theta\\", kTheta}, {"\\!=\\", kNotEqual}};

// The three symbols as single bytes of the TI-83 Plus text form.
std::optional<unsigned char> singleByteSymbol(unsigned char b) {
  switch (b) {
    case 252:
      return kStore;
    case 193:
      return kTheta;
    case 248:
      return kNotEqual;
    default:
      return std::nullopt;
  }
}

// Characters of the TI-83 Plus text that stand for a TI-89 byte shown as another character.
struct Alias {
  char32_t codePoint;
  unsigned char byte;
};
constexpr Alias kTi83Aliases[] = {
    // The negation sign (the raised minus), so a negative number stays a negative number.
    {0x207B, 0xAD},
    // The exponent ᴇ and the imaginary unit 𝑖.
    {0x1D07, 0x95},
    {0x1D456, 0x97},
    // The conversion arrow of ►DMS and its kind.
    {0x25BA, 0x12},
};

std::optional<unsigned char> ti89Byte(char32_t c) {
  if (c >= 0x80) {
    for (const Alias& alias : kTi83Aliases) {
      if (alias.codePoint == c) return alias.byte;
    }
  }
  const tables::Ti89Char* begin = tables::kTi89Chars;
  const tables::Ti89Char* end = begin + tables::kTi89CharCount;
  const tables::Ti89Char* found = std::lower_bound(
      begin, end, c, [](const tables::Ti89Char& row, char32_t key) { return row.codePoint < key; });
  if (found == end || found->codePoint != c) return std::nullopt;
  return found->byte;
}

// The length of the well-formed UTF-8 sequence at s[i] (2 to 4 bytes) and its code point;
// nothing for a byte that does not begin one.
std::optional<std::pair<std::size_t, char32_t>> utf8At(std::string_view s, std::size_t i) {
  auto at = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned lead = at(i);
  std::size_t size;
  char32_t c;
  char32_t least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2, c = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3, c = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (s.size() - i < size) return std::nullopt;
  for (std::size_t k = 1; k < size; ++k) {
    if ((at(i + k) & 0xC0) != 0x80) return std::nullopt;
    c = c << 6 | (at(i + k) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return std::nullopt;
  return std::pair{size, c};
}

// One line of program text in TI-89 bytes, added to `out`.
void appendLine(std::string& out, std::string_view line, long lineNumber) {
  for (std::size_t i = 0; i < line.size();) {
    auto b = static_cast<unsigned char>(line[i]);
    if (b == '\\') {
      auto escape = std::find_if(std::begin(kEscapes), std::end(kEscapes), [&](const Escape& e) {
        return line.substr(i, e.text.size()) == e.text;
      });
      if (escape != std::end(kEscapes)) {
        out += static_cast<char>(escape->byte);
        i += escape->text.size();
        continue;
      }
    }
    std::size_t size = 1;
    std::optional<unsigned char> byte;
    if (b < 0x80) {
      byte = ti89Byte(b);
    } else if (auto sequence = utf8At(line, i)) {
      size = sequence->first;
      byte = ti89Byte(sequence->second);
    } else {
      byte = singleByteSymbol(b);
    }
    if (!byte) throw Ti89CharError(lineNumber, std::string(line.substr(i, size)));
    out += static_cast<char>(*byte);
    i += size;
  }
}

void putWord(std::string& out, unsigned value) {  // little-endian
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}

void putLong(std::string& out, unsigned long value) {  // little-endian
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(value >> shift & 0xFF);
}

void putBigWord(std::string& out, std::size_t value) {
  out += static_cast<char>(value >> 8 & 0xFF);
  out += static_cast<char>(value & 0xFF);
}

// A name or folder in its 8-byte field.
void putName(std::string& out, std::string_view name) {
  out += name;
  out.append(8 - name.size(), '\0');
}

std::string describe(const std::string& character) {
  auto lead = static_cast<unsigned char>(character[0]);
  char buffer[32];
  if (character.size() == 1 && lead >= 0x80) {
    std::snprintf(buffer, sizeof buffer, "the byte %02X (not UTF-8)", lead);
    return buffer;
  }
  char32_t c = lead;
  if (auto sequence = utf8At(character, 0)) c = sequence->second;
  std::snprintf(buffer, sizeof buffer, " (U+%04X)", static_cast<unsigned>(c));
  if (c < 0x20 || c == 0x7F) return std::string("the control character") + buffer;
  return "the character " + character + buffer;
}

}  // namespace

Ti89CharError::Ti89CharError(long line_, std::string character_)
    : std::runtime_error(describe(character_) + " has no TI-89 byte"),
      line(line_),
      character(std::move(character_)) {}

bool isValidTi89Name(std::string_view name) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  auto letter = [&](char c) { return lower(c) >= 'a' && lower(c) <= 'z'; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (name.empty() || name.size() > 8 || !letter(name[0])) return false;
  return std::all_of(name.begin(), name.end(),
                     [&](char c) { return letter(c) || digit(c) || c == '_'; });
}

std::string ti89ProgramFile(std::string_view name, const std::vector<std::string>& lines) {
  if (!isValidTi89Name(name) ||
      std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
    throw std::invalid_argument("not a lower-case TI-89 name: " + std::string(name));
  }
  std::string text;
  // The editor's cursor stands at the start of the body, after "()" and "Prgm".
  std::size_t cursor = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += kLineBreak;
    if (i == 2) cursor = text.size();
    appendLine(text, lines[i], static_cast<long>(i + 1));
    if (text.size() > kMaxTi89TextBytes) {
      throw CalcFileError("the program is too large for a TI-89 file (more than " +
                          std::to_string(kMaxTi89TextBytes) + " bytes of text)");
    }
  }

  // The variable's data object: its length, the text, and the trailer of a program kept as
  // text ("parse before running").
  std::string object;
  putBigWord(object, text.size() + 10);
  object += text;
  object += '\0';
  putBigWord(object, cursor);
  object += "\x19\xE4\xE5\x00\x00\x08\xDC"sv;

  std::string file("**TI89**\x01\x00"sv);
  putName(file, "main");
  file.append(40, '\0');  // comment
  putWord(file, 1);       // one entry
  putLong(file, 0x52);    // where its data begins
  putName(file, name);
  file += "\x12\x00\x00\x00"sv;  // program, no attributes
  putLong(file, 86 + object.size() + 2);
  file += "\xA5\x5A\x00\x00\x00\x00"sv;
  file += object;
  unsigned sum = 0;
  for (char c : object) sum += static_cast<unsigned char>(c);
  putWord(file, sum & 0xFFFF);
  return file;
}

}  // namespace quorlen
