// readTokens on arbitrary statements in both readings: the tokens stand in order inside the
// statement without overlapping, a token's spelling is one of its row's, strings and raw
// characters are one character, and reading the same bytes twice gives the same tokens.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "port/tokens.h"

using namespace quorlen;
using namespace quorlen::port;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const Reading reading = (data[0] & 1) != 0 ? Reading::kText : Reading::kProgramFile;
  const std::string_view statement(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<Token> tokens;
  readTokens(statement, reading, tokens);
  std::size_t end = 0;
  for (const Token& t : tokens) {
    FUZZ_CHECK(t.begin <= statement.size() && t.size <= statement.size() - t.begin);
    // A string's text starts after its quote; everything else after the token before it.
    FUZZ_CHECK(t.begin >= end);
    end = t.begin + t.size;
    if (t.kind == TokenKind::kToken) {
      const Ti83Token* row = tokenRow(t.code);
      FUZZ_CHECK(row != nullptr);
      const std::string_view spelled = t.spelling(statement);
      FUZZ_CHECK(!spelled.empty());
      // The row's text, its ASCII form (typed text), or either without a final space at the end.
      auto matches = [&](std::string_view form) {
        return spelled == form || (form.ends_with(' ') && end == statement.size() &&
                                   spelled == form.substr(0, form.size() - 1));
      };
      // The single bytes of the text form stand for the store arrow, theta and not-equal sign.
      const bool symbolByte = spelled.size() == 1 && static_cast<unsigned char>(spelled[0]) >= 0x80;
      FUZZ_CHECK(symbolByte || matches(row->text) ||
                 (reading == Reading::kText && matches(row->ascii)));
    } else if (t.kind == TokenKind::kRaw) {
      FUZZ_CHECK(t.size >= 1 && t.size <= 4);
    }
  }
  std::vector<Token> again;
  readTokens(statement, reading, again);
  FUZZ_CHECK(again.size() == tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    FUZZ_CHECK(again[i].kind == tokens[i].kind && again[i].code == tokens[i].code &&
               again[i].begin == tokens[i].begin && again[i].size == tokens[i].size);
  }
  return 0;
}
