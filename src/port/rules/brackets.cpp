// Closes every bracket left open.
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

// Leaves the tree as it is: a node not marked closed is only noted, and the same id goes back.
// Children are visited before their parent, so in `(A+(B` the inner group is looked at before the
// outer.
NodeId rewrite(Context& c, NodeId id) {
  if (!c.e[id].closed) c.note(RuleId::kBrackets);
  return id;
}

constexpr RuleExample kExamples[] = {
    {"{0→ʟHIST", "{0}→lhist\n"},
    {"Disp (A+(B", "Disp (a+(b))\n"},
    {"Disp \"(A", "Disp \"     (A\"\n", {}, {}, false},  // not inside strings
};

}  // namespace

extern const Rule brackets{
    .name = "brackets",
    .does = "closes every open `(`, `{`, `[` before `→` and at the end, outside strings",
    .why = "the TI-83 Plus closes what a statement leaves open; the TI-89 rejects it",
    .writes = "closed every bracket left open, innermost first",
    .examples = kExamples,
    .rewrite = rewrite,
};

}  // namespace quorlen::port::unit
