// Builds TI-83 Plus program files from program text, for tests: the text is split into tokens
// of the program's own token table, longest match first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "calc/ti83_program.h"

namespace quorlen::testing {

// The tokens of program text as ti83ProgramText gives it (UTF-8; lines ended by CR LF, LF or CR
// alone). Longest match first: each token is the longest text that leaves a rest which tokens
// can still spell. Where rows share a text, the plain character wins (the row whose ASCII form
// is that text), else the first row. Throws std::invalid_argument for text no tokens spell.
inline std::string ti83TokensOf(std::string_view text) {
  struct Table {
    std::map<std::string_view, std::string_view> bytesOf;
    std::size_t longest = 0;
    Table() {
      for (const Ti83Token& token : ti83Tokens()) {
        auto [at, added] = bytesOf.emplace(token.text, token.bytes);
        if (!added && token.ascii == token.text) at->second = token.bytes;
        longest = std::max(longest, token.text.size());
      }
      bytesOf.emplace("\r\n", "\x3F");
      bytesOf.emplace("\r", "\x3F");
    }
  };
  static const Table table;
  // size[i]: the length of the token that starts at i, or 0 when no tokens spell text from i on.
  std::vector<std::size_t> size(text.size() + 1, 0);
  for (std::size_t i = text.size(); i-- > 0;) {
    for (std::size_t n = std::min(table.longest, text.size() - i); n > 0; --n) {
      if ((i + n == text.size() || size[i + n] != 0) && table.bytesOf.count(text.substr(i, n))) {
        size[i] = n;
        break;
      }
    }
  }
  std::string tokens;
  for (std::size_t i = 0; i < text.size(); i += size[i]) {
    if (size[i] == 0) {
      // Name the first place where no token begins at all.
      std::size_t at = i;
      while (at < text.size() &&
             std::none_of(table.bytesOf.begin(), table.bytesOf.end(), [&](const auto& row) {
               return text.substr(at, row.first.size()) == row.first;
             })) {
        ++at;
      }
      if (at == text.size()) at = i;
      throw std::invalid_argument("no tokens spell the text at byte " + std::to_string(at) + ": " +
                                  std::string(text.substr(at, 16)));
    }
    tokens += table.bytesOf.find(text.substr(i, size[i]))->second;
  }
  return tokens;
}

// The checksum of a .8xp: the sum of the data section's bytes (after the 55-byte header, before
// the last two bytes), written into its last two bytes.
inline void fixTi83Checksum(std::string& file) {
  unsigned sum = 0;
  for (std::size_t i = 55; i + 2 < file.size(); ++i) sum += static_cast<unsigned char>(file[i]);
  file[file.size() - 2] = static_cast<char>(sum & 0xFF);
  file[file.size() - 1] = static_cast<char>(sum >> 8 & 0xFF);
}

// A .8xp holding one variable whose data is `tokens` behind their 16-bit count, as the
// calculator's link software writes it (an entry header of 0x0D bytes).
inline std::string ti83ProgramFile(std::string_view tokens, unsigned char type = 0x05,
                                   std::string_view name = "PROG") {
  if (tokens.size() > 0xFFFF - 2 - 17) {
    throw std::invalid_argument("too many tokens for a TI-83 Plus program file");
  }
  auto word = [](std::size_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
  };
  std::string variable = word(tokens.size()) + std::string(tokens);
  std::string entry = word(0x0D) + word(variable.size()) + static_cast<char>(type);
  entry +=
      std::string(name.substr(0, 8)) + std::string(8 - std::min<std::size_t>(name.size(), 8), '\0');
  entry += std::string{'\0', '\0'} + word(variable.size()) + variable;
  std::string comment = "Made by the Quorlen tests";
  comment.resize(42, '\0');
  std::string file = std::string("**TI83F*\x1A\x0A\x0A", 11) + comment + word(entry.size()) + entry;
  file += std::string(2, '\0');
  fixTi83Checksum(file);
  return file;
}

// A program variable's data: the count of its token bytes, then the tokens.
inline std::string ti83ProgramData(std::string_view tokens) {
  return std::string{static_cast<char>(tokens.size() & 0xFF),
                     static_cast<char>(tokens.size() >> 8 & 0xFF)} +
         std::string(tokens);
}

// One variable entry of a data section (a header of 0x0D bytes): `name` is the name's bytes as
// stored (a list L1 is "\x5D\x00"), `data` the variable's data.
inline std::string ti83Entry(std::string_view data, unsigned char type, std::string_view name,
                             bool archived = false) {
  auto word = [](std::size_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
  };
  std::string entry = word(0x0D) + word(data.size()) + static_cast<char>(type);
  entry +=
      std::string(name.substr(0, 8)) + std::string(8 - std::min<std::size_t>(name.size(), 8), '\0');
  entry += std::string{'\0', archived ? '\x80' : '\0'} + word(data.size()) + std::string(data);
  return entry;
}

// A file of several variable entries, as a group file (.8xg) holds them.
inline std::string ti83FileOf(const std::vector<std::string>& entries) {
  std::string data;
  for (const std::string& entry : entries) data += entry;
  if (data.size() > 0xFFFF) throw std::invalid_argument("too much data for a TI-83 Plus file");
  std::string comment = "Made by the Quorlen tests";
  comment.resize(42, '\0');
  std::string file = std::string("**TI83F*\x1A\x0A\x0A", 11) + comment;
  file += {static_cast<char>(data.size() & 0xFF), static_cast<char>(data.size() >> 8 & 0xFF)};
  file += data + std::string(2, '\0');
  fixTi83Checksum(file);
  return file;
}

// ti83ProgramFile(ti83TokensOf(text)).
inline std::string ti83ProgramFileOf(std::string_view text) {
  return ti83ProgramFile(ti83TokensOf(text));
}

}  // namespace quorlen::testing
