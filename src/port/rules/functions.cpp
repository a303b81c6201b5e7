// Graph functions: Y₀–Y₉, a store of text into one, evaluating one, and the calculus functions
// that take one (fnInt(, nDeriv(, solve().
#include <vector>

#include "port/parser.h"
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

struct Facts : RuleFacts {
  bool fromText = false;  // this statement's function was written as a string literal
  bool calculus = false;  // the program integrates, derives or solves
  bool usesX = false;     // the program names X (whose value y1(x) would take)
};

// The variable of fnInt(, nDeriv( and solve( on the TI-89: a local one, which never holds a
// value. The TI-89 puts a variable's value into an expression before it integrates, derives
// or solves, where the TI-83 Plus lets the variable run; the program's X usually holds one.
constexpr const char* kVariable = "x83";

void survey(Translation::State& s, std::span<const Lexeme> x) {
  Facts& f = s.facts<Facts>(RuleId::kFunctions);
  for (const Lexeme& l : x) {
    if (l.kind == LexKind::kCall &&
        (l.is(code::kFnInt) || l.is(code::kNDeriv) || l.is(code::kSolve))) {
      f.calculus = true;
    }
    if (l.kind == LexKind::kName && l.is(code::kLetterX)) f.usesX = true;
  }
}

void prologue(Translation::State& s, Prologue& p) {
  if (s.facts<Facts>(RuleId::kFunctions).calculus) p.locals.emplace_back(kVariable);
}

bool isYCode(TokenCode code) {
  return code >= code::kY1 && code <= code::kY0;
}
bool isY(const Context& c, NodeId id) {
  const Node& n = c.e[id];
  return n.kind == NodeKind::kName && isYCode(n.code);
}
// y1 … y9, y0.
std::string yName(TokenCode code) {
  return "y" + std::to_string(code == code::kY0 ? 0 : code - code::kY1 + 1);
}

// The text of a string as an expression of the TI-83 Plus, read into the statement's tree.
std::optional<NodeId> readText(Context& c, std::string_view text) {
  std::vector<Token> tokens;
  std::vector<Lexeme> lexemes;
  readTokens(text, c.state.options.reading, tokens);
  lexTokens(text, tokens, lexemes);
  if (lexemes.empty()) return std::nullopt;
  std::size_t pos = 0;
  const Expression::Mark mark = c.e.mark();
  const ParseResult r = parseExpression(lexemes, pos, c.e);
  if (!r.ok || pos != lexemes.size() ||
      holds(c, r.node, [&c](NodeId n) { return c.e[n].kind == NodeKind::kRaw; })) {
    c.e.rewind(mark);
    return std::nullopt;
  }
  return r.node;
}

// The function stored and the text stored into it: "TEXT"→Y₁, String►Equ(TEXT,Y₁).
struct Store {
  NodeId* text = nullptr;
  TokenCode function = 0;
};
std::optional<Store> storeOf(Context& c) {
  Statement& st = c.st;
  if (st.command != 0 || st.args.size() != 1) return std::nullopt;
  if (st.target) {
    if (!isY(c, *st.target)) return std::nullopt;
    return Store{&st.args[0], c.e[*st.target].code};
  }
  const NodeId call = st.args[0];
  if (!isCode(c, call, code::kStringToEqu) || c.e[call].count != 2) return std::nullopt;
  if (!isY(c, c.e.child(call, 1))) return std::nullopt;
  // The argument in the node's own child list, which the statement writer reads back.
  return Store{nullptr, c.e[c.e.child(call, 1)].code};
}

// Before the rules rewrite the statement: a string literal stored into a function is the
// function's expression, which every rule translates.
void before(Context& c) {
  Facts& f = c.state.facts<Facts>(RuleId::kFunctions);
  f.fromText = false;
  if (!c.st.ok) return;
  const std::optional<Store> store = storeOf(c);
  if (!store) return;
  const NodeId literal = store->text ? *store->text : c.e.child(c.st.args[0], 0);
  if (!isKind(c, literal, NodeKind::kString)) return;
  const std::string text = c.e[literal].text;
  const std::optional<NodeId> read = readText(c, text);
  if (!read) return;
  if (store->text) {
    *store->text = *read;
  } else {
    c.e.setChild(c.st.args[0], 0, *read);
  }
  f.fromText = true;
}

// In a product, the operand written last: Y₁ in 2Y₁ or A*Y₁, where the parser saw Y₁(2) as a
// product with (2). Its parent and place, or nothing.
struct Place {
  NodeId parent = 0;
  std::size_t index = 0;
};
std::optional<Place> lastFactor(const Context& c, NodeId id) {
  const Node& n = c.e[id];
  if (n.kind != NodeKind::kBinary ||
      (n.op != Op::kImplied && n.op != Op::kTimes && n.op != Op::kDivide)) {
    if (n.kind == NodeKind::kUnary && n.op == Op::kNegate) return Place{id, 0};
    return std::nullopt;
  }
  return Place{id, 1};
}

// The group that a value written after Y₁ begins with: (2) in (2)², (2)^3.
std::optional<Place> firstGroup(const Context& c, NodeId parent, std::size_t index) {
  const NodeId id = c.e.child(parent, index);
  const Node& n = c.e[id];
  if (n.kind == NodeKind::kGroup) return Place{parent, index};
  if (n.kind == NodeKind::kPostfix ||
      (n.kind == NodeKind::kBinary && (n.op == Op::kPower || n.op == Op::kXRoot))) {
    return firstGroup(c, id, 0);
  }
  return std::nullopt;
}

// Y₁(2): the function's value at 2.
NodeId evaluation(Context& c, NodeId id) {
  const NodeId left = c.e.child(id, 0);
  std::optional<Place> y;
  if (isY(c, left)) {
    y = Place{id, 0};
  } else if (const std::optional<Place> last = lastFactor(c, left);
             last && isY(c, c.e.child(last->parent, last->index))) {
    y = last;
  }
  if (!y) return id;
  const std::optional<Place> group = firstGroup(c, id, 1);
  if (!group) return id;
  const NodeId function = c.e.child(y->parent, y->index);
  const NodeId groupNode = c.e.child(group->parent, group->index);
  const NodeId argument = c.e.child(groupNode, 0);
  const Type type = c.e[argument].type == Type::kList ? Type::kList : Type::kNumber;
  const NodeId call = c.call(yName(c.e[function].code), {argument}, type);
  c.note(RuleId::kFunctions);
  // The value after Y₁ holds the call in the group's place; the product's left side holds that
  // value in Y₁'s place.
  const NodeId right = c.e.child(id, 1);
  if (right == groupNode) {
    if (y->parent == id) return call;
    c.e.setChild(y->parent, y->index, call);
    return left;
  }
  c.e.setChild(group->parent, group->index, call);
  if (y->parent == id) return right;
  c.e.setChild(y->parent, y->index, right);
  return left;
}

// A call of a TI-89 function that no token names.
NodeId ti89Call(Context& c, std::string name, std::span<const NodeId> args) {
  Node call;
  call.kind = NodeKind::kCall;
  call.type = Type::kNumber;
  call.text = std::move(name);
  return c.e.add(std::move(call), args);
}

NodeId variable(Context& c) {
  return c.name(kVariable, Type::kNumber);
}

// An equation that nSolve( solves, or the condition after |: no true/false value that a later
// rule turns into a number (conditions writes when( for those), so typed as neither.
NodeId equation(Context& c, Op op, NodeId a, NodeId b) {
  const NodeId id = c.binary(op, a, b);
  c.e[id].type = Type::kUnknown;
  return id;
}

// The function of fnInt(, nDeriv( or solve( and its variable in the local variable: the
// variable's own name, and the graph functions (of X) where it is X.
void localize(Context& c, NodeId id, TokenCode variable) {
  Node& n = c.e[id];
  if (n.kind == NodeKind::kName && n.code == variable) {
    n.text = kVariable;
  } else if (n.kind == NodeKind::kName && isYCode(n.code) && variable == code::kLetterX) {
    n.text = yName(n.code) + "(" + kVariable + ")";
  }
  for (std::size_t k = 0; k < c.e[id].count; ++k) localize(c, c.e.child(id, k), variable);
}

// The variable argument of a calculus function: a letter, else nothing (with a warning).
bool localized(Context& c, NodeId id, std::string_view function) {
  const NodeId var = c.e.child(id, 1);
  if (c.keySlot(var) < 0) {
    c.warn(RuleId::kFunctions,
           std::string(function) + " of a variable that is no letter is left as written");
    return false;
  }
  const TokenCode variable = c.e[var].code;
  localize(c, c.e.child(id, 0), variable);
  localize(c, var, variable);
  return true;
}

// nDeriv(f,X,a[,h]) → nDeriv(f,x[,h])|x=a: the TI-89's is the derivative as an expression.
NodeId derivative(Context& c, NodeId id) {
  const std::size_t n = c.e[id].count;
  if (n != 3 && n != 4) return id;  // the names rule warns of the count
  if (!localized(c, id, "nDeriv(")) return id;
  std::vector<NodeId> args = {c.e.child(id, 0), c.e.child(id, 1)};
  if (n == 4) args.push_back(c.e.child(id, 3));
  const NodeId point = c.e.child(id, 2);
  const NodeId derived = ti89Call(c, "nDeriv", args);
  c.note(RuleId::kFunctions);
  return c.binary(Op::kWith, derived, equation(c, Op::kEqual, variable(c), point));
}

// solve(f,X,guess[,{low,high}]) → nSolve(f=0,x=guess)[|x≥low and x≤high].
NodeId solution(Context& c, NodeId id) {
  const std::size_t n = c.e[id].count;
  if (n != 3 && n != 4) return id;
  const NodeId guess = c.e.child(id, 2);
  const NodeId bounds = n == 4 ? c.e.child(id, 3) : 0;
  if (c.e[guess].type == Type::kList ||
      (n == 4 && (!isKind(c, bounds, NodeKind::kList) || c.e[bounds].count != 2))) {
    c.warn(RuleId::kFunctions,
           "solve( with a list of guesses or bounds that are no list of two has no nSolve( "
           "form here; left as written");
    return id;
  }
  if (!localized(c, id, "solve(")) return id;
  const NodeId args[] = {equation(c, Op::kEqual, c.e.child(id, 0), c.number(0)),
                         equation(c, Op::kEqual, c.e.child(id, 1), guess)};
  NodeId solved = ti89Call(c, "nSolve", args);
  if (n == 4) {
    const NodeId low = c.binary(Op::kGreaterEqual, variable(c), c.e.child(bounds, 0));
    const NodeId high = c.binary(Op::kLessEqual, variable(c), c.e.child(bounds, 1));
    solved = c.binary(Op::kWith, solved, equation(c, Op::kAnd, low, high));
  }
  c.note(RuleId::kFunctions);
  return solved;
}

NodeId rewrite(Context& c, NodeId id) {
  Node& n = c.e[id];
  if (n.kind == NodeKind::kName && isYCode(n.code) && n.text.empty()) {
    // Y₁ as a value is the function at X.
    n.text = yName(n.code) + "(x)";
    n.type = Type::kNumber;
    c.note(RuleId::kFunctions);
    return id;
  }
  if (n.kind == NodeKind::kBinary && n.op == Op::kImplied) return evaluation(c, id);
  if (n.kind != NodeKind::kCall || !n.text.empty()) return id;
  if (n.code == code::kNDeriv) return derivative(c, id);
  if (n.code == code::kSolve) return solution(c, id);
  if (n.code != code::kFnInt || (n.count != 4 && n.count != 5)) return id;
  if (!localized(c, id, "fnInt(")) return id;
  c.note(RuleId::kFunctions);
  if (n.count == 5) {
    // nInt( has no tolerance; it picks its own.
    c.warn(RuleId::kFunctions,
           "nInt( takes no tolerance: the fifth argument of fnInt( is left out");
    const NodeId kids[] = {c.e.child(id, 0), c.e.child(id, 1), c.e.child(id, 2), c.e.child(id, 3)};
    Node call = c.e[id];
    return c.e.add(std::move(call), kids);
  }
  return id;
}

bool statement(Context& c) {
  Statement& st = c.st;
  if (!st.ok) return false;
  if (st.command == code::kDelVar && st.args.size() == 1 && isY(c, st.args[0])) {
    // The function itself, not its value.
    c.emit("DelVar " + yName(c.e[st.args[0]].code));
    c.note(RuleId::kFunctions);
    return true;
  }
  const std::string arrow(c.arrow());
  if (st.command == 0 && !st.target && st.args.size() == 1 &&
      isCode(c, st.args[0], code::kEquToString) && c.e[st.args[0]].count == 2 &&
      isY(c, c.e.child(st.args[0], 0))) {
    // The function's expression as text: its value at an x that holds no value.
    const std::string function = c.print(c.e.child(st.args[0], 0));
    if (c.state.facts<Facts>(RuleId::kFunctions).usesX) {
      c.warn(RuleId::kFunctions, "string(" + function +
                                     ") gives the function's text only while x holds no value; "
                                     "the program uses X");
    }
    c.emit("string(" + function + ")" + arrow + c.print(c.e.child(st.args[0], 1)));
    c.note(RuleId::kFunctions);
    return true;
  }
  const std::optional<Store> store = storeOf(c);
  if (!store) return false;
  const NodeId text = store->text ? *store->text : c.e.child(st.args[0], 0);
  const std::string head = "Define " + yName(store->function) + "(x)=";
  c.note(RuleId::kFunctions);
  if (c.state.facts<Facts>(RuleId::kFunctions).fromText) {
    c.emit(head + c.print(value(c, text)));  // a comparison is 1 or 0 there
    return true;
  }
  if (isKind(c, text, NodeKind::kString) && trimmed(c.e[text].text).empty()) {
    c.warn(RuleId::kFunctions,
           "an empty function has no Define on the TI-89; left as written (clear it with DelVar)");
    c.emit(c.escape(c.text));
    return true;
  }
  // Text that is read as the program runs, or a literal that cannot be read here.
  if (isKind(c, text, NodeKind::kString)) {
    c.warn(RuleId::kFunctions,
           "the text stored into " + yName(store->function) +
               " cannot be read as an expression here; the TI-89 reads it as the program runs");
  }
  Node prefix;
  prefix.kind = NodeKind::kString;
  prefix.type = Type::kString;
  prefix.text = head;
  const NodeId joined = c.binary(Op::kConcat, c.e.add(std::move(prefix)), text);
  c.emit("expr(" + c.print(joined) + ")");
  return true;
}

constexpr RuleExample kExamples[] = {
    {"\"X²-4\"→Y₁", "Define y1(x)=x^2-4\n"},
    {"Str1→Y₂", "expr(\"Define y2(x)=\"&str1)\n"},
    {"String►Equ(\"2X+Y₁\",Y₀)", "Define y0(x)=2*x+y1(x)\n"},
    {"\"X>2\"→Y₃", "Define y3(x)=when(x>2,1,0)\n"},
    {"String►Equ(Str3,Y₉)", "expr(\"Define y9(x)=\"&str3)\n"},
    {"Equ►String(Y₁,Str1)", "string(y1(x))→str1\n"},
    {"Disp Y₁(2),Y₀(A)+Y₉", "Disp y1(2),y0(a)+y9(x)\n"},
    {"2Y₁(3)²→B", "2*y1(3)^2→b\n"},
    {"Y₁({1,2})→L₁", "y1({1,2})→l1\n"},
    // the variable of the calculus is a local one, which holds no value
    {"fnInt(Y₁,X,0,2)→A",
     "nInt(y1(x83),x83,0,2)→a\n",
     {},
     {},
     true,
     Model::kTi89,
     {},
     "Local x83\n"},
    {"fnInt(X²,X,0,1,1ᴇ⁻3)",
     "nInt(x83^2,x83,0,1)\n",
     {},
     "1: nInt( takes no tolerance: the fifth argument of fnInt( is left out [functions]\n"},
    {"nDeriv(Y₁,X,1)→D", "nDeriv(y1(x83),x83)|x83=1→d\n"},
    {"nDeriv(Y₁,X,X)", "nDeriv(y1(x83),x83)|x83=x\n"},  // at the program's X
    {"nDeriv(A³+X,A,2,.01)", "nDeriv(x83^3+x,x83,.01)|x83=2\n"},
    {"If nDeriv(Y₁,X,A)>0:Disp 1", "If (nDeriv(y1(x83),x83)|x83=a)>0\nDisp 1\n"},
    {"solve(X²-2,X,1)→R", "nSolve(x83^2-2=0,x83=1)→r\n"},
    {"solve(Y₁,X,1,{0,5})", "nSolve(y1(x83)=0,x83=1)|x83≥0 and x83≤5\n"},
    {"solve(X²-2,X,{0,5})",
     "solve(x^2-2,x,{0,5})\n",
     {},
     "1: solve( with a list of guesses or bounds that are no list of two has no nSolve( form "
     "here; left as written [functions]\n",
     false},
    {"Equ►String(Y₀,Str1)", "string(y0(x))→str1\n", "5→X",
     "2: string(y0(x)) gives the function's text only while x holds no value; the program uses "
     "X [functions]\n"},
    {"\"\"→Y₁",
     "\"\"→Y1\n",
     {},
     "1: an empty function has no Define on the TI-89; left as written (clear it with DelVar) "
     "[functions]\n"},
    {"DelVar Y₀", "DelVar y0\n"},
    // FnOn and FnOff are the TI-89's own; Y alone and a product of a number and a bracket stay.
    {"FnOn 1,2:FnOff", "FnOn 1,2\nFnOff\n", {}, {}, false},
    {"A(2)→B", "a*(2)→b\n", {}, {}, false},
    {"Y→A", "y→a\n", {}, {}, false},
};

// The tokens of the table's "rule" kind that it writes.
constexpr TokenCode kTokens[] = {
    code::kSolve, code::kNDeriv, code::kEquToString, code::kStringToEqu, code::kY1,
    code::kY2,    code::kY3,     code::kY4,          code::kY5,          code::kY6,
    code::kY7,    code::kY8,     code::kY9,          code::kY0};

}  // namespace

extern const Rule functions{
    .name = "functions",
    .does =
        "`Y₀`–`Y₉` → `y0(x)`–`y9(x)`, a store of text into one → `Define y1(x)=…` (or "
        "`expr(\"Define y1(x)=\"&s)`), `Y₁(2)` → `y1(2)`, `fnInt(` → `nInt(`, `nDeriv(f,X,a)` → "
        "`nDeriv(f,x)|x=a`, `solve(` → `nSolve(`, over the local variable `x83`; "
        "`String►Equ(`, `Equ►String(`",
    .why =
        "the TI-89's graph functions are functions of x, defined with Define, and its calculus "
        "functions take an equation or give an expression",
    .writes = "graph functions and the calculus functions in their TI-89 form",
    .examples = kExamples,
    .tokens = kTokens,
    .survey = survey,
    .prologue = prologue,
    .before = before,
    .rewrite = rewrite,
    .statement = statement,
};

}  // namespace quorlen::port::unit
