// Program text to a TI-89 program file. The first byte picks the name (one of a few valid names,
// reserved names among them); the rest, split at line feeds, is the program's lines.
//
// Checked: a reserved name is refused; a file written is read back by its own lengths and
// checksum: its header, the size of the whole file, the object's length, the text split at 0x0D
// into as many lines as were given, each line of plain ASCII as it was, the cursor at the third
// line, and the trailer. When characters have no TI-89 byte, each is named once for its line,
// stands in that line, and is refused on its own as well; each line is refused alone exactly for
// the characters named for it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calc/ti89_program.h"
#include "fuzz_check.h"

using namespace quorlen;

namespace {

unsigned byteAt(std::string_view s, std::size_t at) {
  return static_cast<unsigned char>(s[at]);
}

unsigned littleWord(std::string_view s, std::size_t at) {
  return byteAt(s, at) | byteAt(s, at + 1) << 8;
}

unsigned long littleLong(std::string_view s, std::size_t at) {
  return littleWord(s, at) | static_cast<unsigned long>(littleWord(s, at + 2)) << 16;
}

unsigned bigWord(std::string_view s, std::size_t at) {
  return byteAt(s, at) << 8 | byteAt(s, at + 1);
}

bool plainLine(std::string_view line) {
  for (char c : line) {
    if (c < 0x20 || c > 0x7E || c == '\\') return false;
  }
  return true;
}

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    lines.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

// The program file read back by its own lengths and checksum.
void checkFile(const std::string& file, std::string_view name,
               const std::vector<std::string>& lines) {
  FUZZ_CHECK(file.size() >= 86 + 12 + 2);
  FUZZ_CHECK(file.compare(0, 10, std::string_view("**TI89**\x01\x00", 10)) == 0);
  FUZZ_CHECK(file.compare(10, 8, std::string_view("main\0\0\0\0", 8)) == 0);
  FUZZ_CHECK(littleWord(file, 58) == 1 && littleLong(file, 60) == 0x52);
  std::string field(name);
  field.resize(8, '\0');
  FUZZ_CHECK(file.compare(64, 8, field) == 0);
  FUZZ_CHECK(byteAt(file, 72) == 0x12 && byteAt(file, 73) == 0 && littleWord(file, 74) == 0);
  FUZZ_CHECK(littleLong(file, 76) == file.size());
  FUZZ_CHECK(file.compare(80, 6, std::string_view("\xA5\x5A\0\0\0\0", 6)) == 0);
  const std::string_view object = std::string_view(file).substr(86, file.size() - 88);
  FUZZ_CHECK(bigWord(object, 0) == object.size() - 2);
  unsigned sum = 0;
  for (char c : object) sum += static_cast<unsigned char>(c);
  FUZZ_CHECK((sum & 0xFFFF) == littleWord(file, file.size() - 2));
  FUZZ_CHECK(object.substr(object.size() - 7) == std::string_view("\x19\xE4\xE5\0\0\x08\xDC", 7));
  FUZZ_CHECK(byteAt(object, object.size() - 10) == 0);
  const std::string_view text = object.substr(2, object.size() - 12);
  FUZZ_CHECK(text.size() <= kMaxTi89TextBytes);

  std::vector<std::string_view> written;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\r', start);
    written.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  FUZZ_CHECK(written.size() == lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (plainLine(lines[i])) FUZZ_CHECK(written[i] == lines[i]);
  }
  const std::size_t cursor =
      lines.size() >= 3 ? written[0].size() + written[1].size() + 2 : std::size_t{0};
  FUZZ_CHECK(bigWord(object, object.size() - 9) == cursor);
}

// The characters named for line `line` (1-based) of a refused program.
std::vector<std::string> namedFor(const Ti89CharError& e, long line) {
  std::vector<std::string> named;
  for (const Ti89MissingChar& c : e.characters) {
    if (c.line == line) named.push_back(c.character);
  }
  return named;
}

void checkRefused(const Ti89CharError& e, const std::vector<std::string>& lines) {
  FUZZ_CHECK(!e.characters.empty());
  FUZZ_CHECK(e.line == e.characters[0].line && e.character == e.characters[0].character);
  long previous = 0;
  for (const Ti89MissingChar& c : e.characters) {
    FUZZ_CHECK(c.program == 0);
    FUZZ_CHECK(c.line >= previous && c.line >= 1 && c.line <= static_cast<long>(lines.size()));
    previous = c.line;
    FUZZ_CHECK(lines[c.line - 1].find(c.character) != std::string::npos);
    bool alone = false;
    try {
      ti89ProgramFile("a", {c.character});
    } catch (const Ti89CharError& single) {
      alone = single.characters.size() == 1 && single.character == c.character;
    }
    FUZZ_CHECK(alone);
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> named = namedFor(e, static_cast<long>(i + 1));
    for (std::size_t k = 0; k < named.size(); ++k) {
      for (std::size_t j = 0; j < k; ++j) FUZZ_CHECK(named[j] != named[k]);
    }
    std::vector<std::string> alone;
    try {
      ti89ProgramFile("a", {lines[i]});
    } catch (const Ti89CharError& single) {
      alone = namedFor(single, 1);
    } catch (const CalcFileError&) {  // a line too long for a file
    }
    FUZZ_CHECK(alone == named);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  static const std::string_view names[] = {"prog", "a", "game_2", "z9", "solve", "line", "y1"};
  const std::string_view name = names[byteAt(in, 0) % std::size(names)];
  const bool reserved = isReservedTi89Name(name);
  const std::vector<std::string> lines = linesOf(in.substr(1));
  try {
    const std::string file = ti89ProgramFile(name, lines);
    FUZZ_CHECK(!reserved);
    checkFile(file, name, lines);
  } catch (const Ti89CharError& e) {
    FUZZ_CHECK(!reserved);
    checkRefused(e, lines);
  } catch (const CalcFileError&) {
    // A reserved name, or more text than a file holds.
    FUZZ_CHECK(reserved || in.size() > kMaxTi89TextBytes);
  }
  return 0;
}
