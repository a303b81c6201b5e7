// Not a translation: what the translation leaves as written because it cannot read it as the
// calculator reads it, and the tokens that only later models have. Most of its warnings come
// from the reader and the statement writer.
#include <algorithm>

#include "port/rules/rule_parts.h"

namespace quorlen::port {

namespace {

// Whether only later models have the token.
bool isLaterToken(const Token& t) {
  static const std::vector<bool> later = [] {
    std::vector<bool> codes(65536, false);
    for (std::size_t c = 0; c < codes.size(); ++c) {
      const Ti83Token* row = tokenRow(static_cast<TokenCode>(c));
      codes[c] = row != nullptr && row->model != "TI-83+";
    }
    return codes;
  }();
  return t.kind == TokenKind::kToken && later[t.code];
}

// In typed text (a program file's reader names them itself): a warning for each token of a later
// model, once a line, as the reader gives them.
void before(Context& c) {
  Translation::State& s = c.state;
  if (!s.options.laterTokens) return;
  if (s.laterLine != c.line) s.laterSeen.clear();
  s.laterLine = c.line;
  for (const Token& t : s.tokens) {
    if (!isLaterToken(t)) continue;
    const Ti83Token* row = tokenRow(t.code);
    std::string text = laterTokenWarning(row->text, row->model);
    if (std::find(s.laterSeen.begin(), s.laterSeen.end(), text) != s.laterSeen.end()) continue;
    s.laterSeen.push_back(text);
    s.laterTokens.push_back(
        Message{c.line, RuleId::kReading, MessageKind::kWarning, std::move(text)});
  }
}

constexpr RuleExample kExamples[] = {
    {"1+)",
     "1+)\n",
     {},
     "1: the statement cannot be read as the calculator reads it; left as written: 1+) "
     "[reading]\n"},
};

}  // namespace

std::string laterTokenWarning(std::string_view text, std::string_view model) {
  return std::string(trimmed(text)) + " is a command of later models (" + std::string(model) +
         "), not of the TI-83 Plus: it has no TI-89 form here; write one by hand";
}

namespace unit {

extern const Rule reading{
    .name = "reading",
    .does = {},  // not a translation: in no rule table
    .why = "what the translation cannot read as the calculator reads it, it cannot translate",
    .writes = "kept as written",
    .examples = kExamples,
    .before = before,
};

}  // namespace unit

}  // namespace quorlen::port
