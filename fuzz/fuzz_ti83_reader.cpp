// The TI-83 Plus file reader, in two modes chosen by the first byte.
//
// Raw (even first byte): the rest is a file. Whatever the bytes, the reader gives variables or a
// CalcFileError; the first program of the file reads alike through ti83ProgramText and
// ti83Variables, and a file without the signature is never read.
//
// Framed (odd first byte): the rest describes variables (below), which are framed as a file with
// correct lengths and checksum. Such a file is never damaged: every variable comes back in order
// with its type; a program holds exactly its tokens and is read as text, or refused as assembly
// or at the line of a byte that is no token; its text turns back into tokens that read as the
// same text.
//
// A variable in framed mode: a kind byte (its low 3 bits: 0-3 program, 4 protected program,
// 5 real number, 6 list, 7 a type of the kind's high bits), a count byte, then that many bytes of
// token material: a byte below 80 is itself, a byte from 80 with the next byte picks a row of the
// token table.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "calc/ti83_program.h"
#include "fuzz_check.h"
#include "support/ti83_encoder.h"

using namespace quorlen;

namespace {

struct Framed {
  std::string tokens;  // for programs
  unsigned type = 0;
};

unsigned typeOf(unsigned kind) {
  switch (kind & 7) {
    case 4:
      return 0x06;
    case 5:
      return 0x00;
    case 6:
      return 0x01;
    case 7:
      return kind >> 3;
    default:
      return 0x05;
  }
}

std::vector<Framed> describedVariables(std::string_view in) {
  const auto rows = ti83Tokens();
  std::vector<Framed> variables;
  std::size_t total = 0;
  for (std::size_t i = 0; i + 1 < in.size();) {
    Framed v;
    const auto kind = static_cast<unsigned char>(in[i]);
    std::size_t count = static_cast<unsigned char>(in[i + 1]);
    i += 2;
    std::string_view material = in.substr(i, count);
    i += material.size();
    v.type = typeOf(kind);
    for (std::size_t k = 0; k < material.size(); ++k) {
      const auto b = static_cast<unsigned char>(material[k]);
      if (b < 0x80 || k + 1 == material.size()) {
        v.tokens += static_cast<char>(b);
      } else {
        const unsigned row = ((b & 0x7Fu) << 8 | static_cast<unsigned char>(material[k + 1]));
        v.tokens += rows[row % rows.size()].bytes;
        ++k;
      }
    }
    // Each entry adds its header, the length, the count of tokens and the tokens.
    if (total + 17 + 2 + v.tokens.size() > 0xFFFF) break;
    total += 17 + 2 + v.tokens.size();
    variables.push_back(std::move(v));
  }
  if (variables.empty()) variables.push_back({});
  return variables;
}

void rawFile(std::string_view bytes) {
  FUZZ_CHECK(beginsAsCalcFile(bytes) == (bytes.substr(0, 4) == "**TI"));
  std::vector<Ti83Variable> variables;
  bool read = false;
  try {
    variables = ti83Variables(bytes);
    read = true;
  } catch (const CalcFileError&) {
  }
  if (!isTi83ProgramFile(bytes) || bytes.size() > kMaxTi83FileBytes) FUZZ_CHECK(!read);
  if (read) FUZZ_CHECK(!variables.empty());
  const bool firstIsBasic = read && variables[0].isProgram() && !variables[0].error;
  try {
    const std::string text = ti83ProgramText(bytes);
    FUZZ_CHECK(firstIsBasic);
    FUZZ_CHECK(text == variables[0].text);
  } catch (const CalcFileError& e) {
    FUZZ_CHECK(!firstIsBasic);
    if (read && variables[0].error) {
      FUZZ_CHECK(std::string_view(e.what()) == variables[0].error->what());
      FUZZ_CHECK(e.line == variables[0].error->line);
    }
  }
}

long lineEnds(std::string_view tokens) {
  long n = 0;
  for (char c : tokens) n += c == '\x3F';
  return n;
}

void framedFile(std::string_view description) {
  const std::vector<Framed> described = describedVariables(description);
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < described.size(); ++i) {
    const Framed& v = described[i];
    const std::string name = "V" + std::to_string(i);
    entries.push_back(testing::ti83Entry(testing::ti83ProgramData(v.tokens),
                                         static_cast<unsigned char>(v.type), name, i % 3 == 1));
  }
  const std::string file = testing::ti83FileOf(entries);
  const std::vector<Ti83Variable> variables = ti83Variables(file);  // never damaged
  FUZZ_CHECK(variables.size() == described.size());
  for (std::size_t i = 0; i < variables.size(); ++i) {
    const Ti83Variable& v = variables[i];
    FUZZ_CHECK(v.name == "V" + std::to_string(i));
    FUZZ_CHECK(v.type == described[i].type);
    FUZZ_CHECK(v.typeName == ti83TypeName(v.type));
    FUZZ_CHECK(v.archived == (i % 3 == 1));
    if (!v.isProgram()) {
      FUZZ_CHECK(v.tokens.empty() && v.text.empty() && !v.error && v.laterTokens.empty());
      continue;
    }
    FUZZ_CHECK(v.tokens == described[i].tokens);
    const bool assembly = v.tokens.size() >= 2 && v.tokens[0] == '\xBB' &&
                          (v.tokens[1] == '\x6C' || v.tokens[1] == '\x6D');
    if (v.error) {
      FUZZ_CHECK(v.text.empty() && v.laterTokens.empty());
      if (assembly) {
        FUZZ_CHECK(v.error->line == 0);
      } else {
        FUZZ_CHECK(v.error->line >= 1 && v.error->line <= lineEnds(v.tokens) + 1);
      }
      continue;
    }
    FUZZ_CHECK(!assembly);
    long line = 1;
    for (const Ti83LaterToken& later : v.laterTokens) {
      FUZZ_CHECK(later.line >= line && later.token->model != "TI-83+");
      line = later.line;
    }
    // The text spells tokens again that read as the same text.
    std::string again;
    try {
      again = testing::ti83TokensOf(v.text);
    } catch (const std::invalid_argument&) {
      FUZZ_CHECK(false);
    }
    if (again.size() <= 0xFFFF - 2 - 17) {
      FUZZ_CHECK(ti83ProgramText(testing::ti83ProgramFile(again)) == v.text);
    }
  }
  rawFile(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  if (in[0] % 2 == 0) {
    rawFile(in.substr(1));
  } else {
    framedFile(in.substr(1));
  }
  return 0;
}
