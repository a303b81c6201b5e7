// Programs to a TI-89 group file. The input, split at bytes 00, is the programs; each program's
// first byte picks its name (p0 to p7, so that two programs may share one, or the reserved name
// sin), the rest, split at line feeds, its lines.
//
// Checked: two programs of one name and a reserved name are refused; a group written is read
// back by its own table: the count of entries, the folder entry with the count of programs and
// the offset of the first, each program's entry pointing at its four zero bytes, its object with
// its length and checksum (the object its own program file holds), one after the other up to the
// file's size as the header gives it. When characters have no TI-89 byte, the error names them
// for each program as a program file of it alone does.
#include <cstdint>
#include <set>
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

std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(at, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::string field(std::string_view name) {
  std::string f(name);
  f.resize(8, '\0');
  return f;
}

void checkGroup(const std::string& file, const std::vector<Ti89Program>& programs) {
  const std::size_t entries = programs.size() + 1;
  const std::size_t first = 60 + 16 * entries + 6;
  FUZZ_CHECK(file.size() >= first);
  FUZZ_CHECK(file.compare(0, 10, std::string_view("**TI89**\x01\x00", 10)) == 0);
  FUZZ_CHECK(file.compare(10, 8, field("main")) == 0);
  FUZZ_CHECK(littleWord(file, 58) == entries);
  FUZZ_CHECK(littleLong(file, 60) == first);
  FUZZ_CHECK(file.compare(64, 8, field("main")) == 0);
  FUZZ_CHECK(byteAt(file, 72) == 0x1F && byteAt(file, 73) == 0);
  FUZZ_CHECK(littleWord(file, 74) == programs.size());
  const std::size_t end = 60 + 16 * entries;
  FUZZ_CHECK(littleLong(file, end) == file.size());
  FUZZ_CHECK(byteAt(file, end + 4) == 0xA5 && byteAt(file, end + 5) == 0x5A);
  std::size_t at = first;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const std::size_t entry = 60 + 16 * (i + 1);
    FUZZ_CHECK(littleLong(file, entry) == at);
    FUZZ_CHECK(file.compare(entry + 4, 8, field(programs[i].name)) == 0);
    FUZZ_CHECK(byteAt(file, entry + 12) == 0x12 && byteAt(file, entry + 13) == 0);
    FUZZ_CHECK(littleWord(file, entry + 14) == 0);
    FUZZ_CHECK(at + 4 + 2 + 2 <= file.size());
    FUZZ_CHECK(file.compare(at, 4, std::string_view("\0\0\0\0", 4)) == 0);
    const std::size_t length = byteAt(file, at + 4) << 8 | byteAt(file, at + 5);
    FUZZ_CHECK(at + 4 + 2 + length + 2 <= file.size());
    const std::string_view object = std::string_view(file).substr(at + 4, 2 + length);
    unsigned sum = 0;
    for (char c : object) sum += static_cast<unsigned char>(c);
    FUZZ_CHECK((sum & 0xFFFF) == littleWord(file, at + 4 + object.size()));
    const std::string single = ti89ProgramFile(programs[i].name, programs[i].lines);
    FUZZ_CHECK(object == std::string_view(single).substr(86, single.size() - 88));
    at += 4 + object.size() + 2;
  }
  FUZZ_CHECK(at == file.size());
}

void checkRefused(const Ti89CharError& e, const std::vector<Ti89Program>& programs) {
  FUZZ_CHECK(!e.characters.empty());
  std::size_t previous = 0;
  for (const Ti89MissingChar& c : e.characters) {
    FUZZ_CHECK(c.program >= previous && c.program < programs.size());
    previous = c.program;
  }
  for (std::size_t i = 0; i < programs.size(); ++i) {
    std::vector<Ti89MissingChar> alone;
    try {
      ti89ProgramFile(programs[i].name, programs[i].lines);
    } catch (const Ti89CharError& single) {
      alone = single.characters;
    } catch (const CalcFileError&) {  // too large
    }
    std::vector<Ti89MissingChar> named;
    for (const Ti89MissingChar& c : e.characters) {
      if (c.program == i) named.push_back(c);
    }
    FUZZ_CHECK(alone.size() == named.size());
    for (std::size_t k = 0; k < named.size(); ++k) {
      FUZZ_CHECK(alone[k].line == named[k].line && alone[k].character == named[k].character);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::vector<Ti89Program> programs;
  std::set<std::string> names;
  bool duplicate = false, reserved = false;
  for (std::string_view part : split(in, '\0')) {
    if (part.empty()) continue;
    const unsigned pick = byteAt(part, 0) % 9;
    Ti89Program program;
    program.name = pick == 8 ? "sin" : "p" + std::to_string(pick);
    reserved = reserved || pick == 8;
    duplicate = duplicate || !names.insert(program.name).second;
    for (std::string_view line : split(part.substr(1), '\n')) program.lines.emplace_back(line);
    programs.push_back(std::move(program));
  }
  if (programs.empty()) return 0;
  try {
    const std::string file = ti89GroupFile(programs);
    FUZZ_CHECK(!duplicate && !reserved);
    checkGroup(file, programs);
  } catch (const Ti89CharError& e) {
    FUZZ_CHECK(!duplicate && !reserved);
    checkRefused(e, programs);
  } catch (const CalcFileError&) {
    // Two programs of one name, a reserved name, or a program too large for a file.
    FUZZ_CHECK(duplicate || reserved || size > kMaxTi89TextBytes);
  }
  return 0;
}
