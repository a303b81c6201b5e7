#include "calc/ti83_program.h"

#include <array>
#include <cstdint>
#include <cstdio>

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

// The token bytes of the program in a file, after every check of the file as a whole.
std::string_view programTokens(std::string_view file) {
  if (!isTi83ProgramFile(file)) {
    throw CalcFileError("no **TI83F* signature: not a TI-83 Plus program file");
  }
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

  // The variable entries must fill the data section exactly; the first one is the program.
  std::string_view program;
  unsigned type = 0;
  bool first = true;
  for (std::size_t at = 0; at < data.size() || first;) {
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
    if (first) {
      type = byteAt(data, at + 4);
      program = data.substr(dataAt, varSize);
      first = false;
    }
    at = dataAt + varSize;
  }

  if (type != 0x05 && type != 0x06) {
    throw CalcFileError("the variable is not a program (type " + hex(type) + ")");
  }
  if (program.size() < 2 || word(program, 0) != program.size() - 2) {
    throw damaged("the program's length does not match its variable's length");
  }
  std::string_view tokens = program.substr(2);
  if (tokens.size() >= 2 && byteAt(tokens, 0) == 0xBB &&
      (byteAt(tokens, 1) == 0x6C || byteAt(tokens, 1) == 0x6D)) {
    throw CalcFileError("an assembly program, not a BASIC program");
  }
  return tokens;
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

}  // namespace quorlen
