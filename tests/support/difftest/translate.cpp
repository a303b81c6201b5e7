/*
 * Runs the translating converter on a program's text and hands the tests the result, the target
 * text and the diagnostics, both as line numbers and as messages.
 */
#include "convert/translated_conversion.h"
#include "support/difftest/differential.h"

namespace quorlen::difftest {

Translated translate(const std::string& text, const std::string& name, bool programFile) {
  const std::vector<Diagnostic> none;
  const ConvertOutcome outcome = convertTranslated(text, name, "OUT", TargetKind::kText, "",
                                                   programFile ? &none : nullptr, false);
  Translated t;
  t.converted = outcome.converted;
  t.text = outcome.target;
  // Diagnostics are copied whether or not the text converted.
  for (const Diagnostic& d : outcome.diagnostics) {
    t.warnedLines.insert(d.line);
    t.messages.push_back("line " + std::to_string(d.line) + ": " + d.text);
  }
  return t;
}

}  // namespace quorlen::difftest
