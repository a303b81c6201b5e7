// Not a translation: what the translation leaves as written because it cannot read it as the
// calculator reads it. Its warnings come from the reader and the statement writer.
#include "port/rule.h"

namespace quorlen::port::unit {

namespace {

constexpr RuleExample kExamples[] = {
    {"1+)",
     "1+)\n",
     {},
     "1: the statement cannot be read as the calculator reads it; left as written: 1+) "
     "[reading]\n"},
};

}  // namespace

extern const Rule reading{
    .name = "reading",
    .does = {},  // not a translation: in no rule table
    .why = "what the translation cannot read it cannot translate either",
    .writes = "kept as written",
    .examples = kExamples,
};

}  // namespace quorlen::port::unit
