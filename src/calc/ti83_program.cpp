#include "calc/ti83_program.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "calc/tables.h"

namespace quorlen {

namespace {

constexpr std::string_view kSignature = "**TI83F*";
// Signature, 3 bytes of family, 42 of comment, the data length; the checksum after the data.
constexpr std::size_t kHeaderSize = 55;
constexpr std::size_t kChecksumSize = 2;
constexpr unsigned char kLineEnd = 0x3F;
constexpr std::string_view kFirstModel = "TI-83+";

CalcFileError damaged(const std::string& what) {
  return CalcFileError(what + ": the file is damaged");
}

unsigned byteAt(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

unsigned word(std::string_view bytes, std::size_t at) {
  return byteAt(bytes, at) | byteAt(bytes, at + 1) << 8;
}

std::string hex(unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02X", value & 0xFFu);
  return buffer;
}

// Where each token's row stands: one table for the single bytes, one for each prefix byte.
struct TokenIndex {
  static constexpr std::int16_t kNone = -1;
  static constexpr std::int16_t kPrefix = -2;
  std::array<std::int16_t, 256> single{};
  std::array<std::array<std::int16_t, 256>, 256> pairs{};

  TokenIndex() {
    single.fill(kNone);
    for (auto& row : pairs) row.fill(kNone);
    for (std::size_t i = 0; i < tables::kTi83TokenCount; ++i) {
      std::string_view bytes = tables::kTi83Tokens[i].bytes;
      auto row = static_cast<std::int16_t>(i);
      if (bytes.size() == 1) {
        single[byteAt(bytes, 0)] = row;
      } else {
        single[byteAt(bytes, 0)] = kPrefix;
        pairs[byteAt(bytes, 0)][byteAt(bytes, 1)] = row;
      }
    }
  }
};

const TokenIndex& tokenIndex() {
  static const TokenIndex index;
  return index;
}

// The text of the tokens; the tokens of later models are added to `later` when it is given.
std::string tokensToText(std::string_view tokens, std::vector<Ti83LaterToken>* later) {
  const TokenIndex& index = tokenIndex();
  std::string text;
  text.reserve(tokens.size() * 2);
  long line = 1;
  for (std::size_t i = 0; i < tokens.size();) {
    unsigned first = byteAt(tokens, i);
    std::int16_t row = index.single[first];
    std::size_t size = 1;
    if (row == TokenIndex::kPrefix) {
      if (i + 1 == tokens.size()) {
        throw CalcFileError(
            "the byte " + hex(first) + " at the end of the program is no TI-83 Plus token", line);
      }
      row = index.pairs[first][byteAt(tokens, i + 1)];
      size = 2;
    }
    if (row == TokenIndex::kNone) {
      throw CalcFileError(size == 2 ? "the bytes " + hex(first) + " " + hex(byteAt(tokens, i + 1)) +
                                          " are no TI-83 Plus token"
                                    : "the byte " + hex(first) + " is no TI-83 Plus token",
                          line);
    }
    const Ti83Token& token = tables::kTi83Tokens[row];
    if (first == kLineEnd) {
      text += "\r\n";
      ++line;
    } else {
      text += token.text;
    }
    if (later != nullptr && token.model != kFirstModel) later->push_back({line, &token});
    i += size;
  }
  return text;
}

constexpr std::string_view kNotTi83File = "no **TI83F* signature: not a TI-83 Plus program file";

// A variable entry of a file: its name field, type, archived flag and data.
struct Entry {
  std::string_view name;  // the 8-byte field
  unsigned type = 0;
  bool archived = false;
  std::string_view data;
};

// The variable entries of a file, after every check of the file as a whole.
std::vector<Entry> fileEntries(std::string_view file) {
  if (!isTi83ProgramFile(file)) throw CalcFileError(std::string(kNotTi83File));
  if (file.size() < kHeaderSize + kChecksumSize) {
    throw damaged("the file ends inside its header");
  }
  std::size_t dataSize = word(file, kHeaderSize - 2);
  if (dataSize != file.size() - kHeaderSize - kChecksumSize) {
    throw damaged("the data length does not match the file's size");
  }
  std::string_view data = file.substr(kHeaderSize, dataSize);
  unsigned sum = 0;
  for (char c : data) sum += static_cast<unsigned char>(c);
  if ((sum & 0xFFFFu) != word(file, kHeaderSize + dataSize)) {
    throw damaged("checksum does not match");
  }

  // The variable entries must fill the data section exactly, and there is at least one.
  std::vector<Entry> entries;
  for (std::size_t at = 0; at < data.size() || entries.empty();) {
    if (data.size() - at < 2) throw damaged("a variable entry is cut short");
    std::size_t headerSize = word(data, at);
    if (headerSize != 0x0D && headerSize != 0x0B) {
      throw damaged("a variable entry has a header of unknown length");
    }
    // The header, then the variable's length once more, then its data.
    std::size_t dataAt = at + 2 + headerSize + 2;
    if (data.size() < dataAt) throw damaged("a variable entry is cut short");
    std::size_t varSize = word(data, at + 2);
    if (word(data, dataAt - 2) != varSize) {
      throw damaged("a variable entry gives two different lengths");
    }
    if (data.size() - dataAt < varSize) {
      throw damaged("a variable runs past the end of the data");
    }
    entries.push_back({data.substr(at + 5, 8), byteAt(data, at + 4),
                       headerSize == 0x0D && (byteAt(data, at + 14) & 0x80) != 0,
                       data.substr(dataAt, varSize)});
    at = dataAt + varSize;
  }
  return entries;
}

bool isProgramType(unsigned type) {
  return type == 0x05 || type == 0x06;
}

// The token bytes of a program's data: a 16-bit count, then the tokens.
std::string_view programTokensOf(std::string_view program) {
  if (program.size() < 2 || word(program, 0) != program.size() - 2) {
    throw damaged("the program's length does not match its variable's length");
  }
  return program.substr(2);
}

// Assembly programs are refused: their bytes are machine code, not tokens.
void checkBasic(std::string_view tokens) {
  if (tokens.size() >= 2 && byteAt(tokens, 0) == 0xBB &&
      (byteAt(tokens, 1) == 0x6C || byteAt(tokens, 1) == 0x6D)) {
    throw CalcFileError("an assembly program, not a BASIC program");
  }
}

// The token bytes of the program in a file: its first variable.
std::string_view programTokens(std::string_view file) {
  const Entry first = fileEntries(file).front();
  if (!isProgramType(first.type)) {
    throw CalcFileError("the variable is not a program (type " + hex(first.type) + ")");
  }
  std::string_view tokens = programTokensOf(first.data);
  checkBasic(tokens);
  return tokens;
}

// The bytes that begin the names of lists, matrices, equations, pictures, graph databases,
// statistics, window settings and strings: with the byte after them they are a token.
bool namePrefix(unsigned b) {
  switch (b) {
    case 0x5C:
    case 0x5D:
    case 0x5E:
    case 0x60:
    case 0x61:
    case 0x62:
    case 0x63:
    case 0xAA:
      return true;
    default:
      return false;
  }
}

// Letters, digits and θ as the calculator shows them; any other byte as U+FFFD.
std::string nameCharacters(std::string_view bytes) {
  std::string name;
  for (char c : bytes) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      name += c;
    } else if (c == 0x5B) {
      name += "θ";
    } else {
      name += "\xEF\xBF\xBD";
    }
  }
  return name;
}

// A name field: up to the first 00, but a token that begins a name may hold 00 as its second
// byte (L₁ is 5D 00).
std::string_view nameBytesOf(std::string_view field) {
  std::size_t from = !field.empty() && namePrefix(byteAt(field, 0)) ? 2 : 0;
  std::size_t end = field.find('\0', std::min(from, field.size()));
  return field.substr(0, end == std::string_view::npos ? field.size() : end);
}

std::string decodedName(std::string_view bytes) {
  const TokenIndex& index = tokenIndex();
  if (bytes.size() >= 2 && namePrefix(byteAt(bytes, 0))) {
    std::int16_t row = index.pairs[byteAt(bytes, 0)][byteAt(bytes, 1)];
    if (row >= 0) {
      return std::string(tables::kTi83Tokens[row].text) + nameCharacters(bytes.substr(2));
    }
    // A list of the user's own: the list sign and its name.
    if (byteAt(bytes, 0) == 0x5D) return "ʟ" + nameCharacters(bytes.substr(1));
  }
  return nameCharacters(bytes);
}

}  // namespace

bool isTi83ProgramFile(std::string_view bytes) {
  return bytes.substr(0, kSignature.size()) == kSignature;
}

std::span<const Ti83Token> ti83Tokens() {
  return {tables::kTi83Tokens, tables::kTi83TokenCount};
}

std::string ti83ProgramText(std::string_view fileBytes) {
  return tokensToText(programTokens(fileBytes), nullptr);
}

std::vector<Ti83LaterToken> ti83LaterModelTokens(std::string_view fileBytes) {
  std::vector<Ti83LaterToken> later;
  tokensToText(programTokens(fileBytes), &later);
  return later;
}

bool beginsAsCalcFile(std::string_view bytes) {
  return bytes.substr(0, 4) == "**TI";
}

void checkTi83FileSize(std::uintmax_t size) {
  if (size > kMaxTi83FileBytes) {
    throw CalcFileError("the file is larger than any TI-83 Plus file can be (" +
                        std::to_string(size) + " bytes, at most " +
                        std::to_string(kMaxTi83FileBytes) + "): it is damaged");
  }
}

std::string ti83TypeName(unsigned type) {
  switch (type) {
    case 0x00:
      return "real number";
    case 0x01:
      return "list";
    case 0x02:
      return "matrix";
    case 0x03:
      return "equation";
    case 0x04:
      return "string";
    case 0x05:
      return "program";
    case 0x06:
      return "protected program";
    case 0x07:
      return "picture";
    case 0x08:
      return "graph database";
    case 0x0C:
      return "complex number";
    case 0x0D:
      return "complex list";
    case 0x0F:
      return "window settings";
    case 0x10:
      return "saved window";
    case 0x11:
      return "table setup";
    case 0x15:
      return "application variable";
    default:
      return "variable of type " + hex(type);
  }
}

std::vector<Ti83Variable> ti83Variables(std::string_view fileBytes) {
  if (!isTi83ProgramFile(fileBytes)) throw CalcFileError(std::string(kNotTi83File));
  checkTi83FileSize(fileBytes.size());
  std::vector<Ti83Variable> variables;
  for (const Entry& entry : fileEntries(fileBytes)) {
    Ti83Variable& variable = variables.emplace_back();
    variable.nameBytes = nameBytesOf(entry.name);
    variable.name = decodedName(variable.nameBytes);
    variable.type = entry.type;
    variable.typeName = ti83TypeName(entry.type);
    variable.archived = entry.archived;
    if (!isProgramType(entry.type)) continue;
    std::string_view tokens = programTokensOf(entry.data);
    variable.tokens = tokens;
    try {
      checkBasic(tokens);
      variable.text = tokensToText(tokens, &variable.laterTokens);
    } catch (const CalcFileError& e) {
      variable.error = e;
      variable.laterTokens.clear();
    }
  }
  return variables;
}

}  // namespace quorlen
