/*
 * Evaluates functions kept as text, and works out numeric integrals, derivatives and roots for
 * both dialects. callTi83Graph and callTi89Graph pick out the names they know and return nullopt
 * for others. Arguments arrive as expressions, because a body has to be worked out again at each
 * sample point: over wraps it as a RealFunction that binds the variable through evalWith, and the
 * calculus functions call that. withCondition binds a second name, "|" plus the variable, which
 * isFree looks for to tell a value given by | from one that was stored.
 */
#include "support/basic/graph_functions.h"

#include <cctype>

#include "support/basic/calculus.h"
#include "support/basic/drawing.h"
#include "support/basic/ti83_rules.h"
#include "support/basic/ti89_rules.h"

namespace quorlen::basic {
namespace {

constexpr double kStep = 0.001;  // nDeriv('s h when none is given, on both calculators

Value textFunction(const std::string& body, std::vector<std::string> parameters,
                   std::size_t program) {
  // A function is held in the general fields of Value: the text with "=" in front, the parameter
  // names as strings in items, and the program index in columns.
  Value f;
  f.kind = Value::Kind::kFunction;
  f.text = "=" + body;
  f.columns = program;
  for (std::string& p : parameters) f.items.push_back(Value::str(std::move(p)));
  return f;
}

// The stored function of a TI-83 Plus graph function; an empty one is an error.
Value ti83Function(Machine& m, const std::string& name) {
  // A name that is missing and one that holds some other kind of value end in the same error
  // below.
  if (m.hasVariable(name)) {
    Value f = m.variable(name);
    if (f.kind == Value::Kind::kFunction) return f;
  }
  fail(ErrorKind::kUndefined, name + " holds no function");
}

Value atPoint(Machine& m, const Value& f, const Value& x) {
  // A list of points gives a list of results in the same order, so Y₁({1,2}) calls the function
  // twice.
  if (x.isList()) {
    std::vector<Value> items;
    for (const Value& i : x.items) items.push_back(atPoint(m, f, i));
    return Value::list(std::move(items));
  }
  // The result is dropped; the call is there to fail on a value that is no number before the
  // function body runs.
  numberOf(x);
  return m.callFunction(f, {x});
}

// Gives back a reference into the expression, valid as long as e is. The size is tested first, so
// args[1] exists when its kind is read.
const std::string& variableOf(const Expr& e, const std::string& function) {
  if (e.args.size() < 2 || e.args[1].kind != Expr::Kind::kName) {
    fail(ErrorKind::kArgument, function + " needs a variable");
  }
  return e.args[1].name;
}

RealFunction over(Machine& m, const std::string& var, const Expr& body) {
  // body is captured by reference, so the expression must outlive the function returned; var is
  // copied. A body that yields a list or a string fails in numberOf at the first sample.
  return [&m, var, &body](double t) { return numberOf(m.evalWith({{var, Value::num(t)}}, body)); };
}

// Expects a name that callTi83Graph has already let through; whatever matches none of the tests is
// taken to be Equ►String(.
Value ti83Call(Machine& m, const Expr& e) {
  const std::string& w = e.name;
  if (isTi83GraphFunction(w)) {
    const Value f = ti83Function(m, w);
    // Without an argument the function is worked out at the present value of X.
    if (e.args.empty()) return atPoint(m, f, m.variable("X"));
    if (e.args.size() != 1) fail(ErrorKind::kArgument, w + " takes one value");
    return atPoint(m, f, m.eval(e.args[0]));
  }
  if (w == "fnInt(") {
    if (e.args.size() != 4 && e.args.size() != 5) fail(ErrorKind::kArgument, "fnInt( arguments");
    const std::string& var = variableOf(e, w);
    const double a = numberOf(m.eval(e.args[2])), b = numberOf(m.eval(e.args[3]));
    if (e.args.size() == 5 && numberOf(m.eval(e.args[4])) <= 0) {
      fail(ErrorKind::kDomain, "fnInt( tolerance");
    }
    return Value::num(integral(over(m, var, e.args[0]), a, b));
  }
  if (w == "nDeriv(") {
    if (e.args.size() != 3 && e.args.size() != 4) fail(ErrorKind::kArgument, "nDeriv( arguments");
    const std::string& var = variableOf(e, w);
    const double a = numberOf(m.eval(e.args[2]));
    // For nDeriv(X²,X,3) the step is 0.001, giving (3.001² − 2.999²) / 0.002 = 0.012 / 0.002 = 6.
    const double h = e.args.size() == 4 ? numberOf(m.eval(e.args[3])) : kStep;
    return Value::num(centralDifference(over(m, var, e.args[0]), a, h));
  }
  if (w == "solve(") {
    if (e.args.size() != 3 && e.args.size() != 4) fail(ErrorKind::kArgument, "solve( arguments");
    const std::string& var = variableOf(e, w);
    const Value guess = m.eval(e.args[2]);
    if (!guess.isNumber()) fail(ErrorKind::kUnsupported, "solve( with a list of guesses");
    // Without a list of bounds the root may lie anywhere in this range.
    double low = -1e99, high = 1e99;
    if (e.args.size() == 4) {
      const Value bounds = m.eval(e.args[3]);
      if (!bounds.isList() || bounds.items.size() != 2) fail(ErrorKind::kDataType, "solve( bounds");
      low = numberOf(bounds.items[0]);
      high = numberOf(bounds.items[1]);
    }
    return Value::num(root(over(m, var, e.args[0]), guess.number, low, high));
  }
  if (w ==
      "String\xE2\x96\xBA"
      "Equ(") {
    // The second argument must be a bare graph function, which is a call node without arguments;
    // Y₁(2) is refused.
    if (e.args.size() != 2 || e.args[1].kind != Expr::Kind::kCall ||
        !isTi83GraphFunction(e.args[1].name) || !e.args[1].args.empty()) {
      fail(ErrorKind::kArgument,
           "String\xE2\x96\xBA"
           "Equ( needs a string and a function");
    }
    // Only the text is evaluated. The target goes on as an expression, because it names the place
    // to store to and not a value; text that is no string fails in the store.
    const Value text = m.eval(e.args[0]);
    storeTi83Graph(m, e.args[1], text);
    return text;
  }
  // Equ►String(Y₁,Str1)
  if (e.args.size() != 2 || e.args[0].kind != Expr::Kind::kCall ||
      !isTi83GraphFunction(e.args[0].name) || e.args[1].kind != Expr::Kind::kName ||
      e.args[1].name.rfind("Str", 0) != 0) {
    fail(ErrorKind::kArgument,
         "Equ\xE2\x96\xBA"
         "String( needs a function and a string");
  }
  // substr(1) takes off the "=" that textFunction put in front, so storing the string back gives
  // the same function.
  const Value text = Value::str(ti83Function(m, e.args[0].name).text.substr(1));
  m.store(e.args[1].name, text);
  return text;
}

// Whether var is free in an expression the TI-89 integrates or derives: it holds no value, or
// the value of an enclosing |, which the TI-89 puts in after it has worked the function out.
bool isFree(Machine& m, const std::string& var) {
  // The marker counts before the value: under x=3 the variable does hold 3, yet the integral or
  // derivative must still treat it as free.
  if (m.hasVariable("|" + var)) return true;
  return !m.hasVariable(var) || m.variable(var).kind == Value::Kind::kUndefined;
}

// Define name(parameters)=body, as expr( reads it from a text.
Value defineFromText(Machine& m, const std::string& text) {
  // 6 is the length of "define". startsWithDefine has made sure that the text begins with it and a
  // space.
  std::size_t at = 6;
  while (at < text.size() && text[at] == ' ') ++at;
  const std::size_t open = text.find('(', at), close = text.find(')', at);
  // The "=" is looked for behind the ")", and the first one there ends the head, so the body may
  // hold more of them. When ")" is missing, equals becomes npos too and the test below fails.
  const std::size_t equals = close == std::string::npos ? close : text.find('=', close);
  if (open == std::string::npos || close < open || equals == std::string::npos) {
    fail(ErrorKind::kSyntax, "cannot read " + text);
  }
  std::string name;
  for (std::size_t i = at; i < open; ++i) {
    // lexTi89 puts names in lower case, so the name and the parameters must be stored that way to
    // be found later.
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  }
  std::vector<std::string> parameters;
  std::string parameter;
  // The loop includes the ")" itself, so that the last parameter is added by the same branch as
  // those before a comma. "f(x, y)" gives x and y; "f()" gives none, since empty names are
  // dropped.
  for (std::size_t i = open + 1; i <= close; ++i) {
    if (text[i] == ',' || i == close) {
      if (!parameter.empty()) parameters.push_back(parameter);
      parameter.clear();
    } else if (text[i] != ' ') {
      parameter += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    }
  }
  const std::string body = text.substr(equals + 1);
  if (name.empty() || body.find_first_not_of(' ') == std::string::npos) {
    fail(ErrorKind::kSyntax, "cannot read " + text);
  }
  // The body is stored as text and not parsed here, so a mistake inside it does not show at this
  // point.
  m.store(name, textFunction(body, std::move(parameters), m.programIndex()));
  return Value::undefined("Done");
}

bool startsWithDefine(const std::string& text) {
  static const std::string word = "define";
  // With "<=" the text has at least one character after the word, which the last line reads.
  // "Define f(x)=x" passes, "defined" does not.
  if (text.size() <= word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  }
  return text[word.size()] == ' ';
}

// nSolve(f=g,x=guess) within low … high.
Value solveTi89(Machine& m, const Expr& e, double low, double high) {
  // Each test guards the next: args[1] is known to be an equation before its own left side is
  // read.
  if (e.args.size() != 2 || e.args[1].kind != Expr::Kind::kBinary || e.args[1].name != "=" ||
      e.args[1].args[0].kind != Expr::Kind::kName) {
    fail(ErrorKind::kArgument, "nSolve( needs an equation and var=guess");
  }
  const std::string& var = e.args[1].args[0].name;
  const double guess = numberOf(m.eval(e.args[1].args[1]));
  const Expr& eq = e.args[0];
  // An equation f=g is solved as the root of f−g: x²=4 becomes x²−4, which is 0 at 2. An
  // expression without "=" is taken as it is. The copy must live until root returns, since over
  // keeps a reference to it.
  Expr difference = eq;
  if (eq.kind == Expr::Kind::kBinary && eq.name == "=") {
    difference = node(Expr::Kind::kBinary, "-");
    difference.args = eq.args;
  }
  return Value::num(root(over(m, var, difference), guess, low, high));
}

// var≥low and var≤high (and the other ways round): the bounds of nSolve(.
void bounds(Machine& m, const Expr& c, double& low, double& high) {
  // Both sides of "and" narrow the same pair, so conditions can be chained to any depth.
  if (c.kind == Expr::Kind::kBinary && c.name == "and") {
    bounds(m, c.args[0], low, high);
    bounds(m, c.args[1], low, high);
    return;
  }
  const bool compare =
      c.kind == Expr::Kind::kBinary &&
      (c.name == "<" || c.name == ">" || c.name == "\xE2\x89\xA4" || c.name == "\xE2\x89\xA5");
  // The name has to stand on the left: x≥0 is accepted, 0≤x is not.
  if (!compare || c.args[0].kind != Expr::Kind::kName) {
    fail(ErrorKind::kUnsupported, "nSolve( with this condition");
  }
  const double v = numberOf(m.eval(c.args[1]));
  // A strict comparison sets the same limit as one with equality. Taking the min or max keeps the
  // tightest limit: from ±1e99, x≥0 and x≤5 leaves 0 … 5.
  if (c.name == "<" || c.name == "\xE2\x89\xA4") {
    high = std::min(high, v);
  } else {
    low = std::max(low, v);
  }
}

}  // namespace

bool isTi83GraphFunction(const std::string& word) {
  // A subscript digit is three bytes of UTF-8, E2 82 and then 80 to 89 for ₀ to ₉, hence a size of
  // 4. The casts are needed where char is signed, as those bytes would be negative.
  return word.size() == 4 && word[0] == 'Y' && word[1] == '\xE2' && word[2] == '\x82' &&
         static_cast<unsigned char>(word[3]) >= 0x80 && static_cast<unsigned char>(word[3]) <= 0x89;
}

std::optional<Value> callTi83Graph(Machine& m, const Expr& e) {
  const std::string& w = e.name;
  if (!isTi83GraphFunction(w) && w != "fnInt(" && w != "nDeriv(" && w != "solve(" &&
      w != "String\xE2\x96\xBA"
           "Equ(" &&
      w != "Equ\xE2\x96\xBA"
           "String(") {
    return std::nullopt;
  }
  return ti83Call(m, e);
}

bool storeTi83Graph(Machine& m, const Expr& target, const Value& v) {
  // A target of another kind returns false with nothing changed, so the caller can store it in its
  // own way.
  if (target.kind != Expr::Kind::kCall || !isTi83GraphFunction(target.name)) return false;
  if (!target.args.empty()) fail(ErrorKind::kSyntax, "a store to " + target.name + "(");
  if (!v.isString()) fail(ErrorKind::kDataType, target.name + " holds an expression as text");
  if (v.text.find_first_not_of(' ') == std::string::npos) {
    // Blank text removes the function, so a later use meets the undefined error of ti83Function.
    m.deleteVariable(target.name);  // an empty function
  } else {
    m.store(target.name, textFunction(v.text, {"X"}, m.programIndex()));
  }
  return true;
}

std::optional<Value> callTi89Graph(Machine& m, const Expr& e) {
  const std::string& w = e.name;
  // These names are compared in lower case, the form lexTi89 gives them.
  if (w == "expr" && e.args.size() == 1) {
    const Value text = m.eval(e.args[0]);
    if (text.isString() && startsWithDefine(text.text)) return defineFromText(m, text.text);
    if (!text.isString()) fail(ErrorKind::kDataType, "expr( takes a string");
    return evaluateTi89Text(m, text.text);
  }
  if (w == "nint") {
    if (e.args.size() != 4) fail(ErrorKind::kArgument, "nInt( arguments");
    const std::string& var = variableOf(e, w);
    const double a = numberOf(m.eval(e.args[2])), b = numberOf(m.eval(e.args[3]));
    // A variable with a stored value makes the body a constant, so the integral is that constant
    // times the width: with 3 in x, nInt(x,x,0,2) is 3 * 2 = 6.
    if (!isFree(m, var)) return Value::num(numberOf(m.eval(e.args[0])) * (b - a));
    return Value::num(integral(over(m, var, e.args[0]), a, b));
  }
  if (w == "nderiv") {
    if (e.args.size() != 2 && e.args.size() != 3) fail(ErrorKind::kArgument, "nDeriv( arguments");
    const std::string& var = variableOf(e, w);
    const double h = e.args.size() == 3 ? numberOf(m.eval(e.args[2])) : kStep;
    if (!isFree(m, var)) {
      // Worked out only so that an error in the body still shows.
      numberOf(m.eval(e.args[0]));
      return Value::num(0);  // the value put in first: a constant
    }
    // The point is not an argument here; it is the variable's own value, as in nDeriv(x^2,x)|x=3.
    // Without a value the result stays undefined.
    const Value at = m.hasVariable(var) ? m.variable(var) : Value::undefined(var);
    if (at.kind == Value::Kind::kUndefined) return Value::undefined("nDeriv(" + var + ")");
    return Value::num(centralDifference(over(m, var, e.args[0]), numberOf(at), h));
  }
  if (w == "nsolve") return solveTi89(m, e, -1e99, 1e99);
  return std::nullopt;
}

Value withCondition(Machine& m, const Expr& e) {
  const Expr& left = e.args[0];
  const Expr& c = e.args[1];
  if (c.kind == Expr::Kind::kBinary && c.name == "=" && c.args[0].kind == Expr::Kind::kName) {
    const std::string& var = c.args[0].name;
    // The right side is evaluated before the binding, so it sees the outer value of the variable.
    // Only the presence of the marker matters, not its 1.
    return m.evalWith({{var, m.eval(c.args[1])}, {"|" + var, Value::num(1)}}, left);
  }
  if (left.kind == Expr::Kind::kCall && left.name == "nsolve") {
    double low = -1e99, high = 1e99;
    bounds(m, c, low, high);
    // Called directly and not through eval, which would start nSolve( again with the full range
    // and lose the bounds.
    return solveTi89(m, left, low, high);
  }
  fail(ErrorKind::kUnsupported, "| with this condition");
}

Value evaluateFunctionText(Machine& m, const std::string& text) {
  return m.rules().dialect() == Dialect::kTi83 ? evaluateTi83Text(m, text)
                                               : evaluateTi89Text(m, text);
}

}  // namespace quorlen::basic
