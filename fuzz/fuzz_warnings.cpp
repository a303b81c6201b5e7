// The warnings of one statement, on any bytes.
//
// Checked: the same statement gets the same warnings; without the tokens of later models looked
// for, it gets the same warnings less the one about them; a warning quotes what was written, so it
// holds no byte that the statement lacks below 0x20; and whatever a string holds (up to its
// closing quote, with no store arrow to end it early) gets no warning.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calc/text_symbols.h"
#include "fuzz_check.h"
#include "port/warnings.h"

using namespace quorlen;

namespace {

// The text could end a string early, or is a string's end itself.
bool mayEndAString(std::string_view text) {
  return text.find('"') != std::string_view::npos ||
         text.find(kStoreArrowByte) != std::string_view::npos ||
         text.find(kStoreArrowUtf8) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view statement(reinterpret_cast<const char*>(data), size);
  if (statement.find('\r') != std::string_view::npos ||
      statement.find('\n') != std::string_view::npos) {
    return 0;  // statements are lines
  }
  const std::vector<std::string> all = statementWarnings(statement, true);
  FUZZ_CHECK(statementWarnings(statement, true) == all);
  // The warning about a token of a later model is the last one when there is one.
  const std::vector<std::string> withoutLater = statementWarnings(statement, false);
  FUZZ_CHECK(all.size() == withoutLater.size() || all.size() == withoutLater.size() + 1);
  FUZZ_CHECK(std::equal(withoutLater.begin(), withoutLater.end(), all.begin()));
  if (all.size() > withoutLater.size()) {
    FUZZ_CHECK(all.back().find(" is a command of later models (") != std::string::npos);
  }
  for (const std::string& w : all) {
    FUZZ_CHECK(!w.empty());
    for (char c : w) {
      if (static_cast<unsigned char>(c) < 0x20)
        FUZZ_CHECK(statement.find(c) != std::string_view::npos);
    }
  }
  if (!mayEndAString(statement)) {
    FUZZ_CHECK(statementWarnings("\"" + std::string(statement) + "\"", true).empty());
    FUZZ_CHECK(statementWarnings("\"" + std::string(statement), true).empty());
  }
  return 0;
}
