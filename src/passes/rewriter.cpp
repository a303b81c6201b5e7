#include "passes/rewriter.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "base/errors.h"
#include "base/strings.h"
#include "calc/text_symbols.h"
#include "passes/statement_lexer.h"

namespace quorlen {

namespace {

// Every rule builds its new line by concatenation, which cannot make a string longer than the
// string limit.
void checkLength(const std::string& line) {
  if (line.size() > static_cast<std::size_t>(kMaxStringLength)) {
    throw RunTimeError(kIllegalFunctionCall);
  }
}

// "For(", "Output(", "Text(", "Pt-On(", "Pt-Off(": the command keyword, a space and the bare
// arguments; a final ")" that closes the keyword's parenthesis is dropped.
void rewriteCall(std::string& line, std::size_t keywordLength, std::string_view replacement) {
  std::string_view rest = std::string_view(line).substr(keywordLength);
  if (closesOpenParenthesis(rest)) rest.remove_suffix(1);  // the keyword's own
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

// Every store arrow, theta and not-equal sign becomes its TI-89 escape, in one pass over the
// line; nothing when the line holds none. `notEqual` tells whether a not-equal sign was among
// them.
std::optional<std::string> escapeSpecialBytes(const std::string& line, bool& notEqual) {
  notEqual = false;
  std::string result;
  std::size_t done = 0;
  // Inside strings too: the TI-89 text writes the symbols as escapes wherever they stand.
  for (SymbolFound found = findSymbol(line, 0); found.at < line.size();
       found = findSymbol(line, done)) {
    if (found.symbol.symbol == TextSymbol::kNotEqual) notEqual = true;
    result.append(line, done, found.at - done);
    result.append(spellingsOf(found.symbol.symbol).escape);
    done = found.at + found.symbol.size;
  }
  if (done == 0) return std::nullopt;
  result.append(line, done);
  checkLength(result);
  return result;
}

// The kinds of the blocks the line opens, in the order of the table. Each row's opening is a
// constant here, so that its comparison costs what a comparison with a literal does.
template <std::size_t... Rows>
void addOpenedKinds(std::string_view line, std::vector<BlockKind>& kinds,
                    std::index_sequence<Rows...>) {
  auto add = [&](const BlockKindRow& row, bool opens) {
    if (opens) kinds.push_back(row.kind);
  };
  (add(kBlockKinds[Rows], kBlockKinds[Rows].openingAtEnd
                              ? line.ends_with(kBlockKinds[Rows].opening)
                              : line.starts_with(kBlockKinds[Rows].opening)),
   ...);
}

}  // namespace

RewriteResult rewriteStatement(std::string_view input) {
  RewriteResult result;
  std::string line(input);

  addOpenedKinds(line, result.openedKinds, std::make_index_sequence<std::size(kBlockKinds)>());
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
