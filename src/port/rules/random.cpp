// randInt( and rand.
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

bool holdsRandom(const Context& c, NodeId id) {
  return holds(c, id, [&c](NodeId n) {
    return isCode(c, n, code::kRand) || isCode(c, n, code::kGetKey) || c.e[n].text == "k83";
  });
}

NodeId rewrite(Context& c, NodeId id) {
  Node& n = c.e[id];
  if (n.kind == NodeKind::kName && n.code == code::kRand) {
    n.text = "rand()";  // a function on the TI-89
    c.note(RuleId::kRandom);
    return id;
  }
  if (n.kind == NodeKind::kCall && n.code == code::kRand && n.text.empty()) {
    // rand(N): a list of N numbers.
    c.note(RuleId::kRandom);
    return c.call("seq",
                  {c.name("rand()", Type::kNumber), c.name("i", Type::kNumber), c.number(1),
                   c.e.child(id, 0)},
                  Type::kList);
  }
  if (n.kind != NodeKind::kCall || n.code != code::kRandInt || !n.text.empty()) return id;
  if (n.count != 2) {
    c.warn(RuleId::kRandom, "randInt( with a count has no TI-89 form here; write seq(rand(…),…)");
    return id;
  }
  const NodeId a = c.e.child(id, 0);
  const NodeId b = c.e.child(id, 1);
  if (holdsRandom(c, a) || holdsRandom(c, b)) {
    c.warn(RuleId::kRandom,
           "randInt( whose bounds hold rand or getKey cannot be rewritten "
           "without reading them twice");
    return id;
  }
  c.note(RuleId::kRandom);
  const std::optional<long> low = c.integer(a);
  const std::optional<long> high = c.integer(b);
  NodeId count = 0;
  if (low && high) {
    count = c.number(*high - *low + 1);
  } else if (low) {
    const long shift = *low - 1;
    count = shift == 0 ? b
                       : c.binary(shift > 0 ? Op::kMinus : Op::kPlus, b,
                                  c.number(shift > 0 ? shift : -shift));
  } else {
    count = c.binary(Op::kPlus, c.binary(Op::kMinus, b, a), c.number(1));
  }
  NodeId result = c.call("rand", {count}, Type::kNumber);
  if (low) {
    const long shift = *low - 1;
    if (shift != 0) {
      result = c.binary(shift > 0 ? Op::kPlus : Op::kMinus, result,
                        c.number(shift > 0 ? shift : -shift));
    }
  } else {
    result = c.binary(Op::kMinus, c.binary(Op::kPlus, result, a), c.number(1));
  }
  return result;
}

constexpr RuleExample kExamples[] = {
    {"randInt(1,6)", "rand(6)\n"},
    {"randInt(A,B)→C", "rand(b-a+1)+a-1→c\n"},
    {"int(10rand", "int(10*rand())\n"},
    {"rand(5)→L₁", "seq(rand(),i,1,5)→l1\n"},
    {"randInt(1,6,3)→L₁",
     "randInt(1,6,3)→l1\n",
     {},
     "1: randInt( with a count has no TI-89 form here; write seq(rand(…),…) [random]\n",
     false},
};

// The tokens of the table's "rule" kind that it writes.
constexpr TokenCode kTokens[] = {code::kRand, code::kRandInt};

}  // namespace

extern const Rule random{
    .name = "random",
    .does =
        "`randInt(A,B)` → `rand(B-A+1)+A-1` (folded for literals), `rand` → `rand()`, "
        "`rand(N)` → `seq(rand(),i,1,N)`",
    .why = "the TI-89 has no randInt(, and its rand( takes the count of values to pick from",
    .writes = "randInt(A,B) became rand(B-A+1)+A-1, rand became rand()",
    .examples = kExamples,
    .tokens = kTokens,
    .rewrite = rewrite,
};

}  // namespace quorlen::port::unit
