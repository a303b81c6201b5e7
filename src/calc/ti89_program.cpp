#include "calc/ti89_program.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <utility>

#include "calc/free_name.h"
#include "calc/tables.h"
#include "calc/text_symbols.h"

namespace quorlen {

using namespace std::string_view_literals;

namespace {

constexpr char kLineBreak = 0x0D;

// The three symbols as single bytes of the TI-83 Plus text form.
std::optional<unsigned char> singleByteSymbol(unsigned char b) {
  for (const TextSymbolSpellings& s : kTextSymbols) {
    if (static_cast<unsigned char>(s.pcByte) == b) return s.ti89Byte;
  }
  return std::nullopt;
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
    // The conversion arrow, as in ►DMS.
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

// One line of program text in TI-89 bytes, added to `out`. A character without a byte is added to
// `missing`, once for the line.
void appendLine(std::string& out, std::string_view line, std::size_t program, long lineNumber,
                std::vector<Ti89MissingChar>& missing) {
  std::set<std::string_view> missingHere;
  for (std::size_t i = 0; i < line.size();) {
    auto b = static_cast<unsigned char>(line[i]);
    if (b == '\\') {
      auto escape = std::find_if(std::begin(kTextSymbols), std::end(kTextSymbols),
                                 [&](const TextSymbolSpellings& e) {
                                   return line.substr(i, e.escape.size()) == e.escape;
                                 });
      if (escape != std::end(kTextSymbols)) {
        out += static_cast<char>(escape->ti89Byte);
        i += escape->escape.size();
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
    if (byte) {
      out += static_cast<char>(*byte);
    } else if (std::string_view c = line.substr(i, size); missingHere.insert(c).second) {
      missing.push_back({program, lineNumber, std::string(c)});
    }
    i += size;
  }
}

// A program's text in TI-89 bytes, its lines broken by 0x0D.
struct Text {
  std::string bytes;
  std::size_t cursor = 0;  // the editor's cursor: the start of the body, after "()" and "Prgm"
  bool tooLarge = false;   // longer than kMaxTi89TextBytes; `bytes` then holds only the start
};

Text encodeText(const std::vector<std::string>& lines, std::size_t program,
                std::vector<Ti89MissingChar>& missing) {
  Text text;
  // Past the limit the lines are still read, so that every character without a byte is named.
  std::string rest;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string& out = text.tooLarge ? rest : text.bytes;
    rest.clear();
    if (i > 0) out += kLineBreak;
    if (i == 2 && !text.tooLarge) text.cursor = out.size();
    appendLine(out, lines[i], program, static_cast<long>(i + 1), missing);
    if (text.bytes.size() > kMaxTi89TextBytes) {
      text.tooLarge = true;
      text.bytes.resize(kMaxTi89TextBytes);
    }
  }
  return text;
}

void putWord(std::string& out, unsigned value) {  // little-endian
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}

void putLong(std::string& out, std::uint64_t value) {  // little-endian, 32 bits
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

std::string describeAll(const std::vector<Ti89MissingChar>& characters) {
  if (characters.empty()) throw std::invalid_argument("no character without a TI-89 byte");
  std::string what = describe(characters.front().character) + " has no TI-89 byte";
  if (characters.size() > 1) {
    const std::size_t more = characters.size() - 1;
    what += more == 1 ? ", nor has 1 other character"
                      : ", nor have " + std::to_string(more) + " other characters";
  }
  return what;
}

std::string tooLarge(std::string_view name, bool inGroup) {
  return "the program" + (inGroup ? " " + std::string(name) : std::string()) +
         " is too large for a TI-89 file (more than " + std::to_string(kMaxTi89TextBytes) +
         " bytes of text)";
}

}  // namespace

std::string ti89ProgramTooLargeText() {
  return tooLarge("", false);
}

std::optional<std::string> ti89NameProblem(std::string_view name) {
  if (!isValidTi89Name(name)) {
    return "\"" + std::string(name) +
           "\" is no TI-89 program name: 1 to 8 letters, digits or _, a letter first; " +
           freeTi89Name(name) + " would do";
  }
  if (isReservedTi89Name(name)) {
    return "the TI-89 keeps the name " + std::string(name) +
           " for itself (a command, a function or a system variable): the program needs another "
           "name, such as " +
           freeTi89Name(name);
  }
  return std::nullopt;
}

namespace {

void checkName(std::string_view name) {
  if (!isValidTi89Name(name) ||
      std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
    throw std::invalid_argument("not a lower-case TI-89 name: " + std::string(name));
  }
  if (std::optional<std::string> problem = ti89NameProblem(name)) throw CalcFileError(*problem);
}

// The programs of one group: each a valid name the TI-89 does not keep, no name twice, and no more
// of them than a group file counts.
void checkGroupNames(const std::vector<std::string>& names) {
  std::set<std::string_view> seen;
  for (const std::string& name : names) {
    checkName(name);
    if (!seen.insert(name).second) {
      throw CalcFileError("two programs are named " + name +
                          ": a TI-89 folder holds one variable of a name");
    }
  }
  if (names.size() > kMaxTi89GroupPrograms) {
    throw CalcFileError("more than " + std::to_string(kMaxTi89GroupPrograms) +
                        " programs for one TI-89 group file");
  }
}

// The variable's data object: its length, the text, and the trailer of a program kept as text
// ("parse before running").
std::string programObject(const Text& text) {
  std::string object;
  object.reserve(text.bytes.size() + 12);
  putBigWord(object, text.bytes.size() + 10);
  object += text.bytes;
  object += '\0';
  putBigWord(object, text.cursor);
  object += "\x19\xE4\xE5\x00\x00\x08\xDC"sv;
  return object;
}

unsigned checksum(std::string_view object) {
  unsigned sum = 0;
  for (char c : object) sum += static_cast<unsigned char>(c);
  return sum & 0xFFFF;
}

constexpr std::string_view kFolder = "main";
constexpr unsigned char kProgramType = 0x12;
constexpr unsigned char kFolderType = 0x1F;

// Signature, folder and comment, up to the count of entries.
void putHead(std::string& file, Model model) {
  file += modelFacts(model).signature;
  file += "\x01\x00"sv;
  putName(file, kFolder);
  file.append(40, '\0');  // comment
}

}  // namespace

Ti89CharError::Ti89CharError(long line_, std::string character_)
    : Ti89CharError(std::vector<Ti89MissingChar>{{0, line_, std::move(character_)}}) {}

Ti89CharError::Ti89CharError(std::vector<Ti89MissingChar> characters_)
    : std::runtime_error(describeAll(characters_)),
      line(characters_.front().line),
      character(characters_.front().character),
      characters(std::move(characters_)) {}

bool isValidTi89Name(std::string_view name) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  auto letter = [&](char c) { return lower(c) >= 'a' && lower(c) <= 'z'; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (name.empty() || name.size() > 8 || !letter(name[0])) return false;
  return std::all_of(name.begin(), name.end(),
                     [&](char c) { return letter(c) || digit(c) || c == '_'; });
}

std::string ti89ProgramFile(std::string_view name, const std::vector<std::string>& lines,
                            Model model) {
  checkName(name);
  std::vector<Ti89MissingChar> missing;
  const Text text = encodeText(lines, 0, missing);
  if (!missing.empty()) throw Ti89CharError(std::move(missing));
  if (text.tooLarge) throw CalcFileError(tooLarge(name, false));

  const std::string object = programObject(text);
  std::string file;
  file.reserve(86 + object.size() + 2);
  putHead(file, model);
  putWord(file, 1);     // one entry
  putLong(file, 0x52);  // where its data begins
  putName(file, name);
  file += static_cast<char>(kProgramType);
  file += "\x00\x00\x00"sv;  // no attributes
  putLong(file, 86 + object.size() + 2);
  file += "\xA5\x5A\x00\x00\x00\x00"sv;
  file += object;
  putWord(file, checksum(object));
  return file;
}

std::string ti89GroupHead(const std::vector<std::string>& names,
                          const std::vector<std::uint64_t>& entrySizes, Model model) {
  if (names.empty() || names.size() != entrySizes.size()) {
    throw std::invalid_argument("a group file needs a program, and the size of each");
  }
  checkGroupNames(names);
  // The table of entries (the folder first, counting the programs after it), the file's size and
  // the mark; then each program as four zero bytes, its object and its checksum.
  const std::size_t entries = names.size() + 1;
  const std::uint64_t first = 60 + 16 * entries + 6;
  std::vector<std::uint64_t> offsets;
  std::uint64_t size = first;
  for (const std::uint64_t entry : entrySizes) {
    offsets.push_back(size);
    size += entry;
  }
  if (size > 0xFFFFFFFF) throw CalcFileError("the programs are too large for one TI-89 group file");

  std::string head;
  head.reserve(static_cast<std::size_t>(first));
  putHead(head, model);
  putWord(head, static_cast<unsigned>(entries));
  putLong(head, first);
  putName(head, kFolder);
  head += static_cast<char>(kFolderType);
  head += '\0';
  putWord(head, static_cast<unsigned>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    putLong(head, offsets[i]);
    putName(head, names[i]);
    head += static_cast<char>(kProgramType);
    head += "\x00\x00\x00"sv;
  }
  putLong(head, size);
  head += "\xA5\x5A"sv;
  return head;
}

std::string_view ti89GroupEntry(std::string_view programFile) {
  constexpr std::size_t kEntry = 82;  // after the program file's head and the mark
  if (programFile.size() < kEntry || !programFile.starts_with("**TI")) {
    throw std::invalid_argument("not a TI-89 program file");
  }
  return programFile.substr(kEntry);
}

std::string ti89GroupFile(const std::vector<Ti89Program>& programs, Model model) {
  if (programs.empty()) throw std::invalid_argument("a group file needs a program");
  std::vector<std::string> names;
  for (const Ti89Program& program : programs) names.push_back(program.name);
  // The names first: a group that cannot be named is refused as such, whatever its text holds.
  checkGroupNames(names);
  std::vector<Ti89MissingChar> missing;
  std::vector<std::string> entries;
  std::vector<std::uint64_t> sizes;
  const char* large = nullptr;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const Text text = encodeText(programs[i].lines, i, missing);
    if (text.tooLarge && large == nullptr) large = programs[i].name.c_str();
    if (!missing.empty() || large != nullptr) continue;
    const std::string object = programObject(text);
    std::string entry(4, '\0');
    entry += object;
    putWord(entry, checksum(object));
    sizes.push_back(entry.size());
    entries.push_back(std::move(entry));
  }
  if (!missing.empty()) throw Ti89CharError(std::move(missing));
  if (large != nullptr) throw CalcFileError(tooLarge(large, true));
  std::string file = ti89GroupHead(names, sizes, model);
  for (const std::string& entry : entries) file += entry;
  return file;
}

}  // namespace quorlen
