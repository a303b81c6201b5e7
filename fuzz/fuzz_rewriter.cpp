// rewriteStatement on arbitrary lines: a result or error 5, and the result never keeps one of
// the three special symbols.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "fuzz_check.h"
#include "passes/rewriter.h"

using namespace quorlen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  try {
    RewriteResult r = rewriteStatement(line);
    FUZZ_CHECK(r.isBlockEnd == (line == "End"));
    FUZZ_CHECK(r.openedKinds.size() <= 4);
    for (const std::string& k : r.openedKinds) {
      FUZZ_CHECK(k == "THEN" || k == "FOR" || k == "WHILE" || k == "REPEAT");
    }
    if (!r.isBlockEnd) {
      for (std::string_view symbol : {"\xfc", "\xc1", "\xf8", "\xe2\x86\x92", "\xce\xb8", "\xe2\x89\xa0"}) {
        FUZZ_CHECK(r.text.find(symbol) == std::string::npos);
      }
      bool notEqual = line.find('\xf8') != std::string_view::npos ||
                      line.find("\xe2\x89\xa0") != std::string_view::npos;
      FUZZ_CHECK(r.echo.has_value() == notEqual);
    }
  } catch (const RunTimeError& e) {
    FUZZ_CHECK(e.number() == kIllegalFunctionCall || e.number() == kOverflow);
    FUZZ_CHECK(line.substr(0, 7) == "Output(");
  }
  return 0;
}
