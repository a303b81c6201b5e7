// randInt( and rand.
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

// Guards the bounds in rewrite: a lower bound that is no literal is written twice in the result,
// and a value that changes at each reading would differ between the two places.
bool holdsRandom(const Context& c, NodeId id) {
  return holds(c, id, [&c](NodeId n) {
    return isCode(c, n, code::kRand) || isCode(c, n, code::kGetKey) || c.e[n].text == "k83";
  });
}

struct Facts : RuleFacts {
  bool counts = false;  // a randInt( with a count: seq( needs its counter
};

// randInt(A,B,N) somewhere: three arguments at the call's own level.
void survey(Translation::State& s, std::span<const Lexeme> x) {
  Facts& f = s.facts<Facts>(RuleId::kRandom);
  // Stops at the first call with a count; going on would let a later randInt(1,6) set counts back
  // to false.
  for (std::size_t i = 0; i < x.size() && !f.counts; ++i) {
    if (x[i].kind != LexKind::kCall || !x[i].is(code::kRandInt)) continue;
    // The call's lexeme already holds its opening parenthesis, so the scan starts inside it at
    // depth 0. In randInt(1,max(2,3)) the comma within max( stands at depth 1 and is not counted.
    int depth = 0, commas = 0;
    for (std::size_t j = i + 1; j < x.size(); ++j) {
      const LexKind k = x[j].kind;
      if (k == LexKind::kCall || k == LexKind::kOpen || k == LexKind::kOpenBrace ||
          k == LexKind::kOpenBracket) {
        ++depth;
      } else if (k == LexKind::kClose || k == LexKind::kCloseBrace || k == LexKind::kCloseBracket) {
        // A closer met at depth 0 is the call's own; any other only leaves a nested level.
        if (depth-- == 0) break;
      } else if (k == LexKind::kStore) {
        // A store ends a call whose parenthesis was left open, as in randInt(1,6,N→L₁.
        break;
      } else if (k == LexKind::kComma && depth == 0) {
        ++commas;
      }
    }
    f.counts = commas == 2;
  }
}

// The counter of the lists of randInt(: local, so that it meets no variable of the program.
constexpr const char* kCounter = "i83";

void prologue(Translation::State& s, Prologue& p) {
  // Relies on survey having filled the facts: without a counted call, no local is declared.
  if (s.facts<Facts>(RuleId::kRandom).counts) p.locals.emplace_back(kCounter);
}

NodeId rewrite(Context& c, NodeId id) {
  Node& n = c.e[id];
  if (n.kind == NodeKind::kName && n.code == code::kRand) {
    // Only the text changes; the code stays kRand, by which holdsRandom looks for it in a bound.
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
  if (n.count != 2 && n.count != 3) return id;  // the names rule warns of the count
  const NodeId a = c.e.child(id, 0);
  const NodeId b = c.e.child(id, 1);
  const std::optional<NodeId> many = n.count == 3 ? std::optional(c.e.child(id, 2)) : std::nullopt;
  // Either bound is enough to leave the call as written, and no note is made of a rewrite.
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
    // Both ends count: randInt(0,9) gives 9-0+1 = 10 values.
    count = c.number(*high - *low + 1);
  } else if (low) {
    // B-A+1 is B-(A-1), so one literal is enough: randInt(3,B) counts b-2, randInt(0,B) counts
    // b+1, and randInt(1,B) just b.
    const long shift = *low - 1;
    count = shift == 0 ? b
                       : c.binary(shift > 0 ? Op::kMinus : Op::kPlus, b,
                                  c.number(shift > 0 ? shift : -shift));
  } else {
    count = c.binary(Op::kPlus, c.binary(Op::kMinus, b, a), c.number(1));
  }
  NodeId result = c.call("rand", {count}, Type::kNumber);
  if (low) {
    // The TI-89's rand(n) starts at 1, so the result moves by A-1: rand(10)-1 runs from 0 to 9.
    // The sign picks the operator, which keeps the number written after it positive.
    const long shift = *low - 1;
    if (shift != 0) {
      result = c.binary(shift > 0 ? Op::kPlus : Op::kMinus, result,
                        c.number(shift > 0 ? shift : -shift));
    }
  } else {
    // Here the lower bound is written a second time, after its use in the count: rand(b-a+1)+a-1.
    result = c.binary(Op::kMinus, c.binary(Op::kPlus, result, a), c.number(1));
  }
  // randInt(A,B,N): a list of N of them.
  if (many) {
    // seq( works out its expression anew for each step, so every element is a draw of its own. The
    // counter does not occur in that expression; it only sets the length, and a count of 1 still
    // gives a list.
    return c.call("seq", {result, c.name(kCounter, Type::kNumber), c.number(1), *many},
                  Type::kList);
  }
  return result;
}

constexpr RuleExample kExamples[] = {
    {"randInt(1,6)", "rand(6)\n"},
    {"randInt(A,B)→C", "rand(b-a+1)+a-1→c\n"},
    {"int(10rand", "int(10*rand())\n"},
    {"rand(5)→L₁", "seq(rand(),i,1,5)→l1\n"},
    // with a count, the list from a counter of its own: one element, or N of them
    {"randInt(1,6,N)→L₁",
     "seq(rand(6),i83,1,n)→l1\n",
     {},
     {},
     true,
     Model::kTi89,
     {},
     "Local i83\nIf getType(n)=\"NONE\":0→n\n"},
    {"randInt(A,B,1)",
     "seq(rand(b-a+1)+a-1,i83,1,1)\n",
     {},
     {},
     true,
     Model::kTi89,
     {},
     "Local i83\nIf getType(a)=\"NONE\":0→a\nIf getType(b)=\"NONE\":0→b\n"},
    {"randInt(0,9,dim(L₁))→L₂",
     "seq(rand(10)-1,i83,1,dim(l1))→l2\n",
     {},
     {},
     true,
     Model::kTi89,
     {},
     "Local i83\n"},
    {"randInt(1,rand,3)",
     "randInt(1,rand(),3)\n",
     {},
     "1: randInt( whose bounds hold rand or getKey cannot be rewritten without reading them "
     "twice [random]\n",
     false},
};

// The tokens of the table's "rule" kind that it writes.
constexpr TokenCode kTokens[] = {code::kRand, code::kRandInt};

}  // namespace

extern const Rule random{
    .name = "random",
    .does =
        "`randInt(A,B)` → `rand(B-A+1)+A-1` (folded for literals), `rand` → `rand()`, "
        "`rand(N)` → `seq(rand(),i,1,N)`, `randInt(A,B,N)` → `seq(…,i83,1,N)` with a local "
        "counter",
    .why = "the TI-89 has no randInt(, and its rand( takes the count of values to pick from",
    .writes = "randInt(A,B) became rand(B-A+1)+A-1, rand became rand()",
    .examples = kExamples,
    .tokens = kTokens,
    .survey = survey,
    .prologue = prologue,
    .rewrite = rewrite,
};

}  // namespace quorlen::port::unit
