// Labels that begin with a digit.
#include "port/rules/rule_parts.h"

namespace quorlen::port {

namespace {

// Takes only Lbl and Goto. True means the statement has been written, so no later rule writes it;
// false leaves it to them.
bool statement(Context& c) {
  if (c.st.command != code::kLbl && c.st.command != code::kGoto) return false;
  // The refused name still returns true, since its text has already been emitted with the warning.
  if (!isPlainName(c.st.rest, 8)) {
    c.emit(c.escape(c.text));
    c.warn(RuleId::kLabels, "no label name of letters and digits; left as written");
    return true;
  }
  // Lbl and Goto both go through label(), so a jump and its target keep matching names.
  const std::string target = label(c.st.rest);
  // Lowercasing alone earns no note, because it names the same label.
  if (!c.st.rest.empty() && c.st.rest[0] >= '0' && c.st.rest[0] <= '9') c.note(RuleId::kLabels);
  c.emit((c.st.command == code::kLbl ? "Lbl " : "Goto ") + c.escape(target));
  return true;
}

constexpr RuleExample kExamples[] = {
    {"Goto 1", "Goto lbl1\n"},
    {"Lbl AB:Goto AB", "Lbl ab\nGoto ab\n", {}, {}, false},  // small letters name the same label
};

// The tokens of the table's "rule" kind that it writes.
constexpr TokenCode kTokens[] = {code::kLbl, code::kGoto};

}  // namespace

// Prefixes a leading digit and lowercases A to Z, leaving other bytes alone: "1A" gives "lbl1a",
// "AB" gives "ab", and empty stays empty.
std::string label(std::string_view ti83) {
  std::string out;
  if (!ti83.empty() && ti83[0] >= '0' && ti83[0] <= '9') out = "lbl";
  for (char ch : ti83) out += ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
  return out;
}

namespace unit {

extern const Rule labels{
    .name = "labels",
    .does =
        "a label that begins with a digit gets `lbl`, in `Lbl`, `Goto` and the `Menu(` "
        "targets",
    .why = "a TI-89 label is a name, which begins with a letter",
    .writes = "labels that begin with a digit got lbl in front",
    .examples = kExamples,
    .tokens = kTokens,
    .statement = statement,
};

}  // namespace unit

}  // namespace quorlen::port
