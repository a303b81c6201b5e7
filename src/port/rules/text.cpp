// Text( as PxlText.
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

bool statement(Context& c) {
  if (c.st.command != code::kText) return false;
  const std::vector<NodeId>& a = c.st.args;
  // The count is tested first, so a[0] is read only when it exists. Both refusals write the source
  // statement back as text with a warning, and the ternary picks which reason is given.
  if (a.size() < 3 || c.integer(a[0]) == -1) {
    c.emit(c.escape(c.text));
    c.warn(RuleId::kText, a.size() < 3 ? "Text( needs a row, a column and what to draw"
                                       : "Text(-1,…) draws in the large font, which PxlText has "
                                         "not");
    // True here too: the statement has been written, even though untranslated, so it counts as
    // handled.
    return true;
  }
  std::string line = "PxlText ";
  // Items start at index 2, behind the row and the column, and go out first. Text(5,9,A,B) becomes
  // PxlText string(a)&string(b),5,9.
  for (std::size_t k = 2; k < a.size(); ++k) {
    if (k > 2) line += '&';
    const NodeId item = value(c, a[k]);
    // The type is asked of the node that value() returned, because that node is the one printed,
    // not a[k].
    if (c.e[item].type == Type::kString) {
      c.printTo(item, line);
    } else {
      line += "string(";
      c.printTo(item, line);
      line += ')';
    }
  }
  line += ',';
  c.printTo(value(c, a[0]), line);
  line += ',';
  c.printTo(value(c, a[1]), line);
  c.emit(std::move(line));
  c.note(RuleId::kText);
  return true;
}

constexpr RuleExample kExamples[] = {
    {"Text(1,1,\"S=\",S)", "PxlText \"S=\"&string(s),1,1\n"},
    {"Text(⁻1,1,1,\"BIG\"",
     "Text(⁻1,1,1,\"BIG\"\n",
     {},
     "1: Text(-1,…) draws in the large font, which PxlText has not [text]\n",
     false},
};

// The tokens of the table's "rule" kind that it writes.
constexpr TokenCode kTokens[] = {code::kText};

}  // namespace

extern const Rule text{
    .name = "text",
    .does =
        "`Text(R,C,a,b…)` → `PxlText` of the items joined with `&`, numbers through "
        "`string(`",
    .why = "PxlText draws one string, with the row and column after it",
    .writes = "Text( became PxlText with its items joined by &",
    .examples = kExamples,
    .tokens = kTokens,
    .statement = statement,
};

}  // namespace quorlen::port::unit
