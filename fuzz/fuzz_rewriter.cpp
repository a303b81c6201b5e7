// rewriteStatement on arbitrary lines: error 5 only where the Output( rule or the string limit
// calls for it; otherwise the block facts that the line's start and end give, no store arrow,
// theta or not-equal sign left (single bytes or UTF-8), the echo exactly for lines holding a
// not-equal sign, and a line that no rule touches comes back unchanged.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/strings.h"
#include "fuzz_check.h"
#include "passes/rewriter.h"

using namespace quorlen;

namespace {

struct Symbol {
  std::string_view bytes;
  std::string_view escape;
};
constexpr Symbol kSymbols[] = {
    {"\xfc", "\\->\\"},         {"\xc1", "\\theta\\"},     {"\xf8", "\\!=\\"},
    {"\xe2\x86\x92", "\\->\\"}, {"\xce\xb8", "\\theta\\"}, {"\xe2\x89\xa0", "\\!=\\"},
};

// Every symbol replaced by its escape, scanning left to right.
std::string escaped(std::string_view line) {
  std::string out;
  for (size_t i = 0; i < line.size();) {
    const Symbol* found = nullptr;
    for (const Symbol& s : kSymbols) {
      if (line.substr(i).starts_with(s.bytes)) found = &s;
    }
    if (found) {
      out += found->escape;
      i += found->bytes.size();
    } else {
      out += line[i++];
    }
  }
  return out;
}

bool holdsSymbol(std::string_view line) {
  for (const Symbol& s : kSymbols) {
    if (line.find(s.bytes) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  const bool output = line.starts_with("Output(");
  try {
    RewriteResult r = rewriteStatement(line);
    FUZZ_CHECK(!output || std::count(line.begin(), line.end(), ',') >= 2);
    FUZZ_CHECK(r.isBlockEnd == (line == "End"));

    std::vector<std::string> kinds;
    if (line.ends_with("Then")) kinds.emplace_back("THEN");
    if (line.starts_with("For(")) kinds.emplace_back("FOR");
    if (line.starts_with("While")) kinds.emplace_back("WHILE");
    if (line.starts_with("Repeat")) kinds.emplace_back("REPEAT");
    std::vector<std::string> opened;
    for (BlockKind kind : r.openedKinds) opened.emplace_back(blockKind(kind).reportName);
    FUZZ_CHECK(opened == kinds);
    if (r.isBlockEnd) return 0;

    FUZZ_CHECK(!holdsSymbol(r.text));
    const bool notEqual = line.find('\xf8') != std::string_view::npos ||
                          line.find("\xe2\x89\xa0") != std::string_view::npos;
    FUZZ_CHECK(r.echo.has_value() == notEqual);
    // The echo is the line before its symbols were escaped.
    if (r.echo) FUZZ_CHECK(escaped(*r.echo) == r.text);

    const bool touched = line.starts_with("Disp ") || line.starts_with("For(") ||
                         line == "ClrHome" || output || line.starts_with("Text(") ||
                         line.starts_with("Pt-On(") || line.starts_with("Pt-Off(");
    if (!touched) FUZZ_CHECK(r.text == escaped(line));
  } catch (const RunTimeError& e) {
    FUZZ_CHECK(e.number() == kIllegalFunctionCall);
    // A result that would be longer than a string, or Output( with fewer than two commas.
    const bool couldOverflow = line.size() * 7 + 16 > static_cast<size_t>(kMaxStringLength);
    FUZZ_CHECK(couldOverflow || (output && std::count(line.begin(), line.end(), ',') < 2));
  }
  return 0;
}
