// Numbers as conditions, comparisons as numbers.
#include "port/rules/rule_parts.h"

namespace quorlen::port {

namespace {

NodeId when(Context& c, NodeId id) {
  c.note(RuleId::kConditions);
  const Type type = c.e[id].type == Type::kList ? Type::kList : Type::kNumber;
  return c.call("when", {unwrapped(c, id), c.number(1), c.number(0)}, type);
}

// A comparison of lists, or and/or/xor/not of one: the TI-83 Plus gives a list of 1s and 0s,
// the TI-89 a list of true and false, which sum( and arithmetic cannot take.
bool truthList(const Context& c, NodeId id) {
  const Node& n = c.e[unwrapped(c, id)];
  if (n.type != Type::kList) return false;
  if (n.kind == NodeKind::kUnary) return n.op == Op::kNot;
  return n.kind == NodeKind::kBinary &&
         (isLogic(n.op) || (n.op >= Op::kEqual && n.op <= Op::kGreaterEqual));
}

// A true/false result, or a list of them, where the TI-83 Plus takes numbers.
bool truthValue(const Context& c, NodeId id) {
  return c.e[id].type == Type::kBoolean || truthList(c, id);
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
    if (t == Type::kString) return id;
    if (truthValue(c, x)) {
      Node unary;
      unary.kind = NodeKind::kUnary;
      unary.op = Op::kNot;
      unary.type = t;
      const NodeId kids[] = {x};
      return c.e.add(std::move(unary), kids);
    }
    // A number, or a list of numbers: not on the TI-89 would turn its bits.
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
    } else if (n.kind == NodeKind::kUnary && truthValue(c, c.e.child(id, 0))) {
      c.e.setChild(id, 0, when(c, c.e.child(id, 0)));
    }
    return id;
  }
  // Anywhere else a true/false result is a number, and a list of them a list of numbers.
  for (std::size_t k = 0; k < c.e[id].count; ++k) {
    const NodeId child = c.e.child(id, k);
    if (truthValue(c, child)) c.e.setChild(id, k, when(c, child));
  }
  return id;
}

constexpr RuleExample kExamples[] = {
    {"If K", "If k≠0\n"},
    {"X+(K=26)-(K=24)→X", "x+when(k=26,1,0)-when(k=24,1,0)→x\n"},
    {"While 1:End", "While true\nEndWhile\n"},
    // a comparison of lists counts as the TI-83 Plus counts it
    {"Disp sum(L₃=I)", "Disp sum(when(l3=i,1,0))\n"},
    {"L₁=2 or L₁>5→L₂:Disp mean(not(L₁)),sum(not(L₁=2))",
     "when(l1=2 or l1>5,1,0)→l2\nDisp mean(when(l1=0,1,0)),sum(when(not l1=2,1,0))\n"},
    {"pxl-Test(R,C)→A:If A", "when(pxlTest(r,c),1,0)→a\nIf a≠0\n"},
    // must not apply: what is already true or false stays as it is
    {"If A=1 and B<2", "If a=1 and b<2\n", {}, {}, false},
    {"If pxl-Test(R,C) or not(pxl-Test(1,2))",
     "If pxlTest(r,c) or not pxlTest(1,2)\n",
     {},
     {},
     false},
    {"If L₁(1)=2 and dim(L₁)>1", "If l1[1]=2 and dim(l1)>1\n", {}, {}, false},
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
  return truthValue(c, id) ? when(c, id) : id;
}

namespace unit {

extern const Rule conditions{
    .name = "conditions",
    .does =
        "a number as a condition is compared with 0 (what is already true or false stays: "
        "comparisons, `and`/`or`/`not`, `pxlTest(`), a comparison as a number, or one of lists, "
        "goes through `when(`",
    .why =
        "the TI-89 tests only true and false, and a comparison there is no number: a list of "
        "true and false is no count for sum(",
    .writes = "numbers as conditions compared with 0, comparisons as numbers through when(",
    .examples = kExamples,
    .rewrite = rewrite,
};

}  // namespace unit

}  // namespace quorlen::port
