// Numbers as conditions, comparisons as numbers.
#include "port/rules/rule_parts.h"

namespace quorlen::port {

namespace {

NodeId when(Context& c, NodeId id) {
  c.note(RuleId::kConditions);
  return c.call("when", {unwrapped(c, id), c.number(1), c.number(0)}, Type::kNumber);
}

NodeId rewrite(Context& c, NodeId id) {
  Node& n = c.e[id];
  if (n.kind == NodeKind::kBinary && isLogic(n.op)) {
    for (std::size_t k = 0; k < 2; ++k) c.e.setChild(id, k, condition(c, c.e.child(id, k)));
    return id;
  }
  if (n.kind == NodeKind::kCall && n.code == code::kNot && n.text.empty() && n.count == 1) {
    const NodeId x = c.e.child(id, 0);
    const Type t = c.e[x].type;
    if (t == Type::kList || t == Type::kString) return id;
    if (t == Type::kBoolean) {
      Node unary;
      unary.kind = NodeKind::kUnary;
      unary.op = Op::kNot;
      unary.type = Type::kBoolean;
      const NodeId kids[] = {x};
      return c.e.add(std::move(unary), kids);
    }
    c.note(RuleId::kConditions);
    return c.binary(Op::kEqual, x, c.number(0));
  }
  // max(K={72,73}): is K one of them.
  if (n.kind == NodeKind::kCall && n.code == code::kMax && n.count == 1) {
    const NodeId test = unwrapped(c, c.e.child(id, 0));
    const Node& t = c.e[test];
    if (t.kind == NodeKind::kBinary && t.op == Op::kEqual) {
      std::size_t listSide = isKind(c, c.e.child(test, 1), NodeKind::kList) ? 1 : 0;
      const NodeId list = c.e.child(test, listSide);
      const NodeId other = c.e.child(test, 1 - listSide);
      if (isKind(c, list, NodeKind::kList) && c.e[list].count > 0 &&
          c.e[other].type != Type::kList) {
        NodeId chain = c.binary(Op::kEqual, other, c.e.child(list, 0));
        for (std::size_t k = 1; k < c.e[list].count; ++k) {
          chain = c.binary(Op::kOr, chain, c.binary(Op::kEqual, other, c.e.child(list, k)));
        }
        c.note(RuleId::kConditions);
        return chain;
      }
    }
  }
  if (n.kind == NodeKind::kGroup || n.kind == NodeKind::kUnary) {
    if (n.kind == NodeKind::kUnary && n.op == Op::kNot) {
      c.e.setChild(id, 0, condition(c, c.e.child(id, 0)));
    } else if (n.kind == NodeKind::kUnary && c.e[c.e.child(id, 0)].type == Type::kBoolean) {
      c.e.setChild(id, 0, when(c, c.e.child(id, 0)));
    }
    return id;
  }
  // Anywhere else a true/false result is a number.
  for (std::size_t k = 0; k < c.e[id].count; ++k) {
    const NodeId child = c.e.child(id, k);
    if (c.e[child].type == Type::kBoolean) c.e.setChild(id, k, when(c, child));
  }
  return id;
}

constexpr RuleExample kExamples[] = {
    {"If K", "If k≠0\n"},
    {"X+(K=26)-(K=24)→X", "x+when(k=26,1,0)-when(k=24,1,0)→x\n"},
    {"While 1:End", "While true\nEndWhile\n"},
    // must not apply: comparisons stay as they are
    {"If A=1 and B<2", "If a=1 and b<2\n", {}, {}, false},
};

}  // namespace

NodeId condition(Context& c, NodeId id) {
  const Node& n = c.e[id];
  if (n.type == Type::kBoolean || n.type == Type::kList || n.type == Type::kString) return id;
  if (const std::optional<long> v = c.integer(id)) {
    c.note(RuleId::kConditions);
    return c.truth(*v != 0);
  }
  c.note(RuleId::kConditions);
  return c.binary(Op::kNotEqual, id, c.number(0));
}

NodeId value(Context& c, NodeId id) {
  return c.e[id].type == Type::kBoolean ? when(c, id) : id;
}

namespace unit {

extern const Rule conditions{
    .name = "conditions",
    .does =
        "a number as a condition is compared with 0, a comparison as a number goes through "
        "`when(`",
    .why = "the TI-89 tests only true and false, and a comparison there is no number",
    .writes = "numbers as conditions compared with 0, comparisons as numbers through when(",
    .examples = kExamples,
    .rewrite = rewrite,
};

}  // namespace unit

}  // namespace quorlen::port
