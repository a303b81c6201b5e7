// getKey and the key codes it is compared with.
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

// The arrows, whose codes are the model's.
enum : long { kLeft = -1, kUp = -2, kRight = -3, kDown = -4 };

// TI-83 Plus key codes and their TI-89 counterparts (the same on every model but the arrows).
constexpr long kKeyCodes[][2] = {
    {24, kLeft}, {25, kUp}, {26, kRight}, {34, kDown}, {105, 13}, {45, 263}, {23, 257}, {22, 266},
    {11, 268},   {12, 269}, {13, 270},    {14, 271},   {15, 272}, {102, 48}, {92, 49},  {93, 50},
    {94, 51},    {82, 52},  {83, 53},     {84, 54},    {72, 55},  {73, 56},  {74, 57},
};

long codeOn(Model model, long code) {
  const ArrowKeys& arrows = modelFacts(model).arrows;
  switch (code) {
    case kLeft:
      return arrows.left;
    case kUp:
      return arrows.up;
    case kRight:
      return arrows.right;
    case kDown:
      return arrows.down;
    default:
      return code;
  }
}

// What the first walk learns about a variable that may hold key codes (A-Z and θ).
struct KeyVariable {
  bool fromGetKey = false;
  bool otherwise = false;  // stored from or used as something other than a key code
};

struct Facts : RuleFacts {
  std::array<KeyVariable, 27> keys{};
  bool getKeyOtherwise = false;  // a getKey used other than as a key code compared to literals
  bool keyCodes = false;         // literal key codes are mapped (no k83 needed)
  bool needsK83 = false;
};

Facts& facts(Translation::State& s) {
  return s.facts<Facts>(RuleId::kKeys);
}

bool isLogicLexeme(const Lexeme& x) {
  return x.kind == LexKind::kBinary && isLogic(x.op);
}
bool isCompareLexeme(const Lexeme& x) {
  return x.kind == LexKind::kBinary && (x.op == Op::kEqual || x.op == Op::kNotEqual);
}
bool isConditionCommand(const Lexeme& x) {
  return x.kind == LexKind::kOther &&
         (x.code == code::kIf || x.code == code::kWhile || x.code == code::kRepeat);
}

// Looks at the lexemes alone, which is cheap and errs one way only: a variable or getKey seen
// anywhere but in the plain patterns (K=26, 26=K, K={24,26}, a bare condition, getKey→K, 0→K)
// counts as used otherwise, and then k83 translates the codes at run time.
void survey(Translation::State& state, std::span<const Lexeme> x) {
  Facts& s = facts(state);
  const std::size_t n = x.size();
  auto leftBound = [&](std::size_t i) {
    if (i == 0) return true;
    const Lexeme& p = x[i - 1];
    return p.kind == LexKind::kOpen || p.kind == LexKind::kCall || p.kind == LexKind::kComma ||
           p.kind == LexKind::kOpenBrace || isLogicLexeme(p) || isConditionCommand(p);
  };
  auto rightBound = [&](std::size_t i) {
    if (i >= n) return true;
    const Lexeme& p = x[i];
    return p.kind == LexKind::kClose || p.kind == LexKind::kComma ||
           p.kind == LexKind::kCloseBrace || p.kind == LexKind::kStore || isLogicLexeme(p) ||
           p.is(code::kThen);
  };
  // The end of a number or a list of numbers from i, or 0.
  auto literalEnd = [&](std::size_t i) -> std::size_t {
    if (i >= n) return 0;
    if (x[i].kind == LexKind::kNumber) return i + 1;
    if (x[i].kind != LexKind::kOpenBrace) return 0;
    for (std::size_t j = i + 1; j < n; j += 2) {
      if (x[j].kind != LexKind::kNumber) return 0;
      if (j + 1 == n) return n;
      if (x[j + 1].kind == LexKind::kCloseBrace) return j + 2;
      if (x[j + 1].kind != LexKind::kComma) return 0;
    }
    return 0;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const Lexeme& l = x[i];
    if (l.kind != LexKind::kName) continue;
    const int slot = letterSlot(l.code);
    if (slot < 0 && l.code != code::kGetKey) continue;
    bool clean = false;
    if (slot >= 0 && n == 3 && i == 2 && x[1].kind == LexKind::kStore) {
      // A whole statement storing into the variable.
      if (x[0].is(code::kGetKey) && x[0].kind == LexKind::kName) {
        s.keys[slot].fromGetKey = true;
        continue;
      }
      clean = x[0].kind == LexKind::kNumber;
    } else if (slot < 0 && n == 3 && i == 0 && x[1].kind == LexKind::kStore &&
               x[2].kind == LexKind::kName) {
      clean = true;  // getKey→K
    } else if (leftBound(i) && i + 1 < n && isCompareLexeme(x[i + 1])) {
      const std::size_t end = literalEnd(i + 2);
      clean = end != 0 && rightBound(end);
    } else if (rightBound(i + 1) && i >= 2 && isCompareLexeme(x[i - 1]) &&
               x[i - 2].kind == LexKind::kNumber && leftBound(i - 2)) {
      clean = true;
    } else {
      const bool afterNot = i >= 1 && x[i - 1].is(code::kNot);
      const bool left =
          (i == 1 && isConditionCommand(x[0])) || (i >= 1 && isLogicLexeme(x[i - 1])) || afterNot;
      const bool right = i + 1 >= n || x[i + 1].is(code::kThen) || isLogicLexeme(x[i + 1]) ||
                         (afterNot && x[i + 1].kind == LexKind::kClose);
      clean = left && right;
    }
    if (clean) continue;
    if (slot >= 0) {
      s.keys[slot].otherwise = true;
    } else {
      s.getKeyOtherwise = true;
    }
  }
}

// The TI-83 Plus key codes at run time, where a key code is used other than compared with
// literals: its lines after the lists of the model's codes (a) and the TI-83 Plus's (b).
constexpr const char* kKeyFunction[] = {
    "For i,1,dim(a)", "If c=a[i]", "Return b[i]", "EndFor", "Return when(c=0,0,1000+c)", "EndFunc",
};

void prologue(Translation::State& state, Prologue& p) {
  Facts& s = facts(state);
  for (const KeyVariable& k : s.keys) {
    if (k.fromGetKey && k.otherwise) s.getKeyOtherwise = true;
  }
  s.needsK83 = s.getKeyOtherwise;
  s.keyCodes = !s.needsK83;
  if (!s.needsK83) return;
  p.locals.emplace_back("k83");
  p.lines.emplace_back("Define k83(c)=Func");
  p.lines.emplace_back("Local i,a,b");
  std::string ti89 = "{";
  std::string ti83 = "{";
  for (const auto& pair : kKeyCodes) {
    if (ti83.size() > 1) ti89 += ',', ti83 += ',';
    ti89 += std::to_string(codeOn(state.options.model, pair[1]));
    ti83 += std::to_string(pair[0]);
  }
  p.lines.push_back(ti89 + "}" + std::string(p.arrow) + "a");
  p.lines.push_back(ti83 + "}" + std::string(p.arrow) + "b");
  p.lines.insert(p.lines.end(), std::begin(kKeyFunction), std::end(kKeyFunction));
}

bool isKeyOperand(Context& c, NodeId id) {
  if (isCode(c, id, code::kGetKey)) return true;
  const Node& n = c.e[id];
  if (n.kind == NodeKind::kCall && n.text == "k83") return true;
  const int slot = c.keySlot(id);
  const Facts& s = facts(c.state);
  return slot >= 0 && s.keys[slot].fromGetKey && !s.keys[slot].otherwise;
}

// A literal key code in the TI-89's numbering (warns for a key the TI-89 has no code for).
NodeId mappedKey(Context& c, NodeId literal) {
  const std::optional<long> v = c.integer(literal);
  if (!v || *v == 0) return literal;
  if (*v == 21 || *v == 31) {
    c.warn(RuleId::kKeys, "2nd and ALPHA alone give no key code on the TI-89: key " +
                              std::to_string(*v) + " never comes");
    return literal;
  }
  if (!facts(c.state).keyCodes) return literal;
  for (const auto& pair : kKeyCodes) {
    if (pair[0] == *v) {
      c.note(RuleId::kKeys);
      return c.number(codeOn(c.state.options.model, pair[1]));
    }
  }
  c.warn(RuleId::kKeys, "key code " + std::to_string(*v) + " has no TI-89 counterpart here");
  return literal;
}

void mapKeys(Context& c, NodeId parent, std::size_t k) {
  const NodeId operand = c.e.child(parent, k);
  if (isKind(c, operand, NodeKind::kList)) {
    for (std::size_t i = 0; i < c.e[operand].count; ++i) {
      c.e.setChild(operand, i, mappedKey(c, c.e.child(operand, i)));
    }
  } else {
    c.e.setChild(parent, k, mappedKey(c, operand));
  }
}

NodeId rewrite(Context& c, NodeId id) {
  Node& n = c.e[id];
  if (n.kind == NodeKind::kName && n.code == code::kGetKey) {
    n.text = "getKey()";  // a function on the TI-89
    c.note(RuleId::kKeys);
    if (facts(c.state).needsK83) return c.call("k83", {id}, Type::kNumber);
    return id;
  }
  if (n.kind == NodeKind::kBinary && (n.op == Op::kEqual || n.op == Op::kNotEqual)) {
    const NodeId a = unwrapped(c, c.e.child(id, 0));
    const NodeId b = unwrapped(c, c.e.child(id, 1));
    if (isKeyOperand(c, a)) mapKeys(c, id, 1);
    if (isKeyOperand(c, b)) mapKeys(c, id, 0);
  }
  return id;
}

// 26→K where K holds key codes.
void prepare(Context& c) {
  if (c.st.command == 0 && c.st.target && !c.st.args.empty() && isKeyOperand(c, *c.st.target) &&
      c.integer(c.st.args[0])) {
    c.st.args[0] = mappedKey(c, c.st.args[0]);
  }
}

constexpr RuleExample kExamples[] = {
    {"If K=105", "If k=13\n", "getKey→K"},
    {"getKey→K:If K=24 or K=26:Disp 1", "getKey()→k\nIf k=338 or k=344\nDisp 1\n"},
    {"getKey→K:26→K", "getKey()→k\n344→k\n"},
    {"getKey→K:If K=21:Disp 1",
     "getKey()→k\nIf k=21\nDisp 1\n",
     {},
     "2: 2nd and ALPHA alone give no key code on the TI-89: key 21 never comes [keys]\n"},
    // the TI-92 Plus and Voyage 200 number their arrows otherwise; the other keys alike
    {"getKey→K:If K=24 or K=25 or K=26 or K=34:Disp 1",
     "getKey()→k\nIf k=337 or k=338 or k=340 or k=344\nDisp 1\n",
     {},
     {},
     true,
     Model::kTi92Plus},
    {"getKey→K:If K={24,25,26,34,105,45}:25→K",
     "getKey()→k\nIf k={337,338,340,344,13,263}\n338→k\n",
     {},
     {},
     true,
     Model::kVoyage200},
    // must not apply: a variable that holds no key codes keeps its numbers
    {"If K=105", "If k=105\n", {}, {}, false},
};

// The tokens of the table's "rule" kind that it writes.
constexpr TokenCode kTokens[] = {code::kGetKey};

}  // namespace

extern const Rule keys{
    .name = "keys",
    .does =
        "`getKey` → `getKey()`; key codes compared with a key variable become the TI-89's "
        "(arrows, ENTER, CLEAR, DEL, MODE, F1–F5, digits); a key code used otherwise goes "
        "through the local function `k83`",
    .why = "the TI-89 numbers its keys otherwise, and getKey is a function there",
    .writes = "getKey became getKey() and its key codes the TI-89's",
    .examples = kExamples,
    .tokens = kTokens,
    .survey = survey,
    .prologue = prologue,
    .rewrite = rewrite,
    .prepare = prepare,
};

}  // namespace quorlen::port::unit
