#include "passes/rewriter.h"

#include <optional>
#include <string>

#include "base/errors.h"
#include "base/strings.h"
#include "calc/text_symbols.h"

namespace quorlen {

namespace {

// Every rule builds its new line by concatenation, which cannot make a string longer than the
// string limit.
void checkLength(const std::string& line) {
  if (line.size() > static_cast<std::size_t>(kMaxStringLength)) {
    throw RunTimeError(kIllegalFunctionCall);
  }
}

// Whether the final ")" of the arguments closes the keyword's own parenthesis: counted outside
// strings, the parentheses first come back to the keyword's level at that very character. The
// TI-83 Plus lets a last parenthesis be left out, so in For(I,1,dim(L1) the final ")" is
// dim('s.
bool closesKeywordParenthesis(std::string_view arguments) {
  if (arguments.empty() || arguments.back() != ')') return false;
  long depth = 1;
  bool inString = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const char c = arguments[i];
    if (c == '"') {
      inString = !inString;
    } else if (!inString && c == '(') {
      ++depth;
    } else if (!inString && c == ')' && --depth == 0) {
      return i + 1 == arguments.size();
    }
  }
  return false;
}

// "For(", "Output(", "Text(", "Pt-On(", "Pt-Off(": the command keyword, a space and the bare
// arguments; a final ")" that closes the keyword's parenthesis is dropped.
void rewriteCall(std::string& line, std::size_t keywordLength, std::string_view replacement) {
  std::string_view rest = std::string_view(line).substr(keywordLength);
  if (closesKeywordParenthesis(rest)) rest.remove_suffix(1);
  std::string result;
  result.reserve(replacement.size() + rest.size());
  result.append(replacement);
  result.append(rest);
  checkLength(result);
  line = std::move(result);
}

// The screen offset of the TI-89 text area, put in front of both coordinates.
void adjustOutputCoordinates(std::string& line) {
  std::size_t c1 = line.find(',');
  if (c1 == std::string::npos || line.find(',', c1 + 1) == std::string::npos) {
    throw RunTimeError(kIllegalFunctionCall);
  }
  line.replace(c1, 1, "+19,9+");
  checkLength(line);
}

// The TI-89 escapes of the store arrow, theta and the not-equal sign, by TextSymbol.
constexpr std::string_view kEscapes[] = {"\\->\\", "\\theta\\", "\\!=\\"};

bool mayStartSymbol(char c) {
  return c == kStoreArrowByte || c == kThetaByte || c == kNotEqualByte || c == kStoreArrowUtf8[0] ||
         c == kThetaUtf8[0];
}

// Every store arrow, theta and not-equal sign becomes its TI-89 escape, in one pass over the
// line; nothing when the line holds none. `notEqual` tells whether a not-equal sign was among
// them.
std::optional<std::string> escapeSpecialBytes(const std::string& line, bool& notEqual) {
  notEqual = false;
  std::string result;
  std::size_t done = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (!mayStartSymbol(line[i])) continue;
    const SymbolAt symbol = symbolAt(line, i);
    if (symbol.size == 0) continue;
    if (symbol.symbol == TextSymbol::kNotEqual) notEqual = true;
    result.append(line, done, i - done);
    result.append(kEscapes[static_cast<std::size_t>(symbol.symbol)]);
    done = i + symbol.size;
    i = done - 1;
  }
  if (done == 0) return std::nullopt;
  result.append(line, done);
  checkLength(result);
  return result;
}

}  // namespace

RewriteResult rewriteStatement(std::string_view input) {
  RewriteResult result;
  std::string line(input);

  for (const BlockKindRow& row : kBlockKinds) {
    if (row.openingAtEnd ? line.ends_with(row.opening) : line.starts_with(row.opening)) {
      result.openedKinds.push_back(row.kind);
    }
  }
  if (line.starts_with("Disp ")) {
    line.insert(5, "\"     \"&");
    checkLength(line);
  }
  if (line.starts_with("For(")) {
    rewriteCall(line, 4, "For ");
  }
  if (line == "ClrHome") line = "ClrIO";
  if (line.starts_with("Output(")) {
    rewriteCall(line, 7, "Output ");
    adjustOutputCoordinates(line);
  }
  if (line.starts_with("Text(")) rewriteCall(line, 5, "PxlText ");
  if (line.starts_with("Pt-On(")) rewriteCall(line, 6, "PtOn ");
  if (line.starts_with("Pt-Off(")) rewriteCall(line, 7, "PtOff ");

  if (line == "End") {
    result.isBlockEnd = true;
    return result;
  }
  bool notEqual = false;
  std::optional<std::string> escaped = escapeSpecialBytes(line, notEqual);
  if (!escaped) {
    result.text = std::move(line);
    return result;
  }
  if (notEqual) result.echo = std::move(line);
  result.text = std::move(*escaped);
  return result;
}

}  // namespace quorlen
