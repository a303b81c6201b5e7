// The TI-89 functions: rand( from the run's stream (no randInt(), getKey() from the script
// through the key codes of the TI-89, mid( that never fails, when(, the modes, and the local
// functions and programs of the collection. A name that is none of these stays undefined.
#include <cmath>
#include <cstdio>

#include "support/basic/drawing.h"
#include "support/basic/graph_functions.h"
#include "support/basic/list_functions.h"
#include "support/basic/parser.h"
#include "support/basic/statistics.h"
#include "support/basic/ti89_rules.h"

namespace quorlen::basic {
namespace {

// Works out each function call in a TI-89 expression. callTi89 tries a name against the forms that
// need the call unevaluated (seq(, getType(, graph and statistics functions), then works out the
// arguments once and offers them to the shared number and list functions before its own branches.
// What is still unclaimed may be a function held in a variable, then a program, and at last
// becomes an undefined value. Typed text and expr( come back through m.eval, so they see the same
// variables. Key presses, random draws, the graph and the display digits are state of the Machine.
std::string typeName(const Value& v) {
  switch (v.kind) {
    case Value::Kind::kNumber:
      return "NUM";
    case Value::Kind::kBool:
      return "EXPR";
    case Value::Kind::kString:
      return "STR";
    case Value::Kind::kList:
      return "LIST";
    case Value::Kind::kMatrix:
      return "MAT";
    case Value::Kind::kUndefined:
      return "NONE";
    case Value::Kind::kFunction:
      return "FUNC";
  }
  return "NONE";
}

Value listOf(std::size_t n, const Value& fill) {
  return Value::list(std::vector<Value>(n, fill));
}

}  // namespace

// Formats the absolute value to six significant digits and puts the sign in front at the end, so
// the steps between deal with digits alone. For example, 1234567 prints as 1.23457e+06, which
// becomes 1.23457, the exponent mark and 6.
std::string formatTi89Number(double x) {
  if (x == 0) return "0";
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.6g", std::fabs(x));
  std::string digits = buffer;
  const std::size_t e = digits.find('e');
  if (e != std::string::npos) {
    // atoi reads from just after the e, taking the sign and dropping padding zeros: "+06" gives 6
    // and "-07" gives -7.
    const int exponent = std::atoi(digits.c_str() + e + 1);
    digits = digits.substr(0, e) + "\xF0\x9D\x96\xA4" + (exponent < 0 ? "\xE2\x88\x92" : "") +
             std::to_string(std::abs(exponent));
  } else if (x != std::floor(x) && digits.rfind("0.", 0) == 0) {
    // A fraction below 1 loses its leading zero: 0.25 shows as .25.
    digits.erase(0, 1);
  } else if (x != std::floor(x) && digits.find('.') == std::string::npos) {
    // A number that is not whole but rounds to whole digits keeps a point to show it: 2.0000001
    // prints as "2" and becomes "2.".
    digits += ".";
  }
  return (x < 0 ? "\xE2\x88\x92" : "") + digits;
}

// The text must be one complete expression; tokens left over after it are a syntax error that
// quotes the text as it was typed. Input, Prompt and expr( share this path.
Value evaluateTi89Text(Machine& m, const std::string& typed) {
  const std::vector<Token> tokens = lexTi89(unescapeTi89(typed));
  std::size_t at = 0;
  ExprReader reader(Dialect::kTi89, tokens, at);
  const Expr e = reader.expression();
  if (!reader.atEnd()) fail(ErrorKind::kSyntax, "cannot read " + typed);
  return m.eval(e);
}

Value callTi89(Machine& m, const Expr& e) {
  const std::string& w = e.name;
  if (w == "true" || w == "false") return Value::boolean(w == "true");
  if (w == "getkey") {
    if (!e.args.empty()) fail(ErrorKind::kArgument, "getKey() takes no arguments");
    // The script's key is a TI-83 code; ti89KeyCode translates it and gives 0 for a code it does
    // not list.
    return Value::num(ti89KeyCode(m.readKey(Snapshot::Why::kKey)));
  }
  if (w == "seq") {
    // The second argument has to be a bare name because it is stored to, not worked out.
    if (e.args.size() < 4 || e.args.size() > 5 || e.args[1].kind != Expr::Kind::kName) {
      fail(ErrorKind::kArgument, "seq( arguments");
    }
    const double first = numberOf(m.eval(e.args[2])), last = numberOf(m.eval(e.args[3]));
    const double step = e.args.size() > 4 ? numberOf(m.eval(e.args[4])) : 1;
    // The quotient is one less than the number of items, so 1 to 1000 by 1 gives 999 and passes,
    // while 1 to 1001 fails. A zero step would never end the loop below. A step pointing away from
    // the end gives a negative quotient, passes, and yields an empty list.
    if (step == 0 || (last - first) / step > 999) fail(ErrorKind::kDomain, "seq( length");
    // The variable of seq( is its own: the one outside keeps its value.
    const std::string& var = e.args[1].name;
    const bool had = m.hasVariable(var);
    const Value before = had ? m.variable(var) : Value{};
    std::vector<Value> items;
    // The sign of the step picks the comparison: from 5 to 1 by -2 the values are 5, 3 and 1. The
    // expression is worked out afresh for each of them.
    for (double x = first; step > 0 ? x <= last : x >= last; x += step) {
      m.store(var, Value::num(x));
      items.push_back(m.eval(e.args[0]));
    }
    // A variable that did not exist before is deleted again, otherwise getType( would stop
    // answering NONE for it.
    if (had) {
      m.store(var, before);
    } else {
      m.deleteVariable(var);
    }
    return Value::list(std::move(items));
  }
  if (w == "gettype") {
    // The arguments are not worked out yet, so a dummy vector of the same length carries their
    // count to arity. This must pass before e.args[0] is read.
    arity(std::vector<Value>(e.args.size()), 1, 1, w);
    if (e.args[0].kind == Expr::Kind::kName && !m.hasVariable(e.args[0].name)) {
      return Value::str("NONE");
    }
    return Value::str(typeName(m.eval(e.args[0])));
  }
  // These two receive the expression itself, so they are asked before the arguments are worked out
  // below. An empty result means the name is not theirs.
  if (std::optional<Value> v = callTi89Graph(m, e)) return *v;
  if (std::optional<Value> v = callTi89Statistics(m, e)) return *v;
  std::vector<Value> args;
  for (const Expr& a : e.args) args.push_back(m.eval(a));
  if (std::optional<Value> v = numberFunction(w, args)) return *v;
  if (std::optional<Value> v = listFunction(w, args)) return *v;
  if (w == "rand") {
    arity(args, 0, 1, w);
    if (args.empty()) return Value::num(m.random());
    const int n = wholeNumber(args[0]);
    // Checked before the draw, so a refused call does not advance the random stream.
    if (n < 1) fail(ErrorKind::kDomain, "rand( of less than 1");
    // A draw in [0, 1) gives a whole number from 1 to n: with n = 6, a draw of 0.5 gives 1 +
    // floor(3) = 4.
    return Value::num(1 + std::floor(m.random() * n));
  }
  // Both results have already been worked out here, whichever one is chosen. A list of conditions
  // gives a list: when({true,false},1,2) is {1,2}.
  if (w == "when") {
    arity(args, 3, 4, w);
    if (args[0].isList()) {
      std::vector<Value> items;
      for (const Value& c : args[0].items) {
        items.push_back(m.rules().condition(c) ? args[1] : args[2]);
      }
      return Value::list(std::move(items));
    }
    // Has to come before condition(), which refuses an undefined value; without a fourth argument
    // that refusal is the outcome.
    if (args[0].kind == Value::Kind::kUndefined && args.size() == 4) return args[3];
    return m.rules().condition(args[0]) ? args[1] : args[2];
  }
  if (w == "not") {
    arity(args, 1, 1, w);
    return m.rules().logic("not", args[0], args[0]);
  }
  if (w == "dim") {
    arity(args, 1, 1, w);
    if (args[0].isList()) return Value::num(static_cast<double>(args[0].items.size()));
    if (args[0].isString()) return Value::num(static_cast<double>(characterCount(args[0].text)));
    if (args[0].kind == Value::Kind::kMatrix) {
      return Value::list({Value::num(static_cast<double>(args[0].rows())),
                          Value::num(static_cast<double>(args[0].columns))});
    }
    fail(ErrorKind::kDataType, "dim( of a list, a string or a matrix");
  }
  // Counts characters, not bytes, from 1. A start past the end gives an empty string and a count
  // that runs over is cut: mid("HELLO",4,5) is "LO".
  if (w == "mid") {
    arity(args, 2, 3, w);
    const std::vector<std::string> chars = characters(stringOf(args[0]));
    const int start = wholeNumber(args[1]);
    if (start < 1) fail(ErrorKind::kDomain, "mid( start");
    const int n = args.size() > 2 ? wholeNumber(args[2]) : static_cast<int>(chars.size());
    if (n < 0) fail(ErrorKind::kDomain, "mid( count");
    std::string out;
    for (int i = start - 1; i < start - 1 + n && i < static_cast<int>(chars.size()); ++i) {
      out += chars[static_cast<std::size_t>(i)];
    }
    return Value::str(out);
  }
  if (w == "left") {
    arity(args, 2, 2, w);
    const int n = wholeNumber(args[1]);
    if (n < 0) fail(ErrorKind::kDomain, "left( count");
    if (args[0].isList()) {
      std::vector<Value> items = args[0].items;
      // Resizes only to shorten, since growing would pad the list with default values.
      if (static_cast<std::size_t>(n) < items.size()) items.resize(static_cast<std::size_t>(n));
      return Value::list(std::move(items));
    }
    std::vector<std::string> chars = characters(stringOf(args[0]));
    std::string out;
    for (std::size_t i = 0; i < chars.size() && i < static_cast<std::size_t>(n); ++i)
      out += chars[i];
    return Value::str(out);
  }
  if (w == "instring") {
    arity(args, 2, 3, w);
    const std::string& hay = stringOf(args[0]);
    const std::string& needle = stringOf(args[1]);
    const int start = args.size() > 2 ? wholeNumber(args[2]) : 1;
    const std::vector<std::string> chars = characters(hay);
    const std::vector<std::string> want = characters(needle);
    // A start below 1 counts as 1. Adding the needle's length, rather than subtracting it, keeps
    // the unsigned test right when the needle is longer than the text. The answer counts from 1:
    // inString("BANANA","NA",4) is 5.
    for (std::size_t i = static_cast<std::size_t>(std::max(start, 1) - 1);
         i + want.size() <= chars.size(); ++i) {
      if (std::equal(want.begin(), want.end(), chars.begin() + static_cast<long>(i))) {
        return Value::num(static_cast<double>(i + 1));
      }
    }
    return Value::num(0);
  }
  if (w == "string") {
    arity(args, 1, 1, w);
    if (args[0].isString()) return args[0];
    if (args[0].isNumber()) return Value::str(formatTi89Number(args[0].number));
    return Value::str(formatValue(args[0]));
  }
  if (w == "expr") {
    arity(args, 1, 1, w);
    return evaluateTi89Text(m, stringOf(args[0]));
  }
  if (w == "newlist") {
    arity(args, 1, 1, w);
    const int n = wholeNumber(args[0]);
    if (n < 0 || n > 999) fail(ErrorKind::kDomain, "newList( size");
    return listOf(static_cast<std::size_t>(n), Value::num(0));
  }
  if (w == "newmat") {
    arity(args, 2, 2, w);
    const int r = wholeNumber(args[0]), c = wholeNumber(args[1]);
    if (r < 1 || c < 1 || r * c > 9999) fail(ErrorKind::kDomain, "newMat( size");
    Value v;
    v.kind = Value::Kind::kMatrix;
    v.columns = static_cast<std::size_t>(c);
    // The cells lie in one flat list of r * c items; columns tells where each row breaks.
    v.items.assign(static_cast<std::size_t>(r * c), Value::num(0));
    return v;
  }
  if (w == "mod" || w == "remain") {
    arity(args, 2, 2, w);
    const double a = numberOf(args[0]), b = numberOf(args[1]);
    if (b == 0) return w == "mod" ? Value::num(a) : Value::num(a);
    // The two differ for operands of unlike sign: mod(-7,3) is -7 + 9 = 2, while remain(-7,3)
    // keeps the sign of -7 and is -1.
    return Value::num(w == "mod" ? a - b * std::floor(a / b) : std::fmod(a, b));
  }
  if (w == "approx" || w == "exact") {
    arity(args, 1, 1, w);
    return args[0];
  }
  if (w == "pxltest") {
    arity(args, 2, 2, w);
    const int r = wholeNumber(args[0]), c = wholeNumber(args[1]);
    if (!m.graph.inside(r, c)) fail(ErrorKind::kDomain, "pixel off the screen");
    return Value::boolean(m.graph.test(r, c));
  }
  if (w == "setgraph") {
    arity(args, 2, 2, w);
    if (stringOf(args[0]) == "Axes") {
      const bool was = m.graph.axes;
      m.graph.axes = stringOf(args[1]) == "On";
      m.touched();
      return Value::str(was ? "ON" : "OFF");
    }
    return Value::str("OFF");
  }
  if (w == "setmode" || w == "getmode") {
    arity(args, w == "setmode" ? 2 : 1, w == "setmode" ? 2 : 1, w);
    const std::string& name = stringOf(args[0]);
    Value old = Value::str(name == "Exact/Approx"     ? "AUTO"
                           : name == "Display Digits" ? "FLOAT 6"
                                                      : "");
    if (name == "Display Digits" && w == "setmode") {
      const std::string& value = stringOf(args[1]);
      // "FIX 2" sets 2 and any other value sets -1. Disp and Output pass this number on when they
      // format.
      m.fix = value.rfind("FIX ", 0) == 0 ? std::stoi(value.substr(4)) : -1;
    }
    return old;
  }
  if (w == "sqrt") {
    return *numberFunction("sqrt", args);
  }
  // A local function, a program of the collection, or a name the TI-89 keeps as it is.
  if (m.hasVariable(w)) {
    const Value f = m.variable(w);
    if (f.kind == Value::Kind::kFunction) return m.callFunction(f, std::move(args));
  }
  if (m.hasProgram(w)) {
    m.runProgram(w);
    return Value::undefined("Done");
  }
  // The call becomes an undefined value spelled with its worked-out arguments, so it can still be
  // shown or handed on.
  std::string shown = w + "(";
  for (std::size_t i = 0; i < args.size(); ++i) shown += (i ? "," : "") + formatValue(args[i]);
  return Value::undefined(shown + ")");
}

}  // namespace quorlen::basic
