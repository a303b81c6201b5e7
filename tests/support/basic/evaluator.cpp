// The arithmetic both dialects share: numbers to 14 digits, lists element by element, strings
// compared; what differs (truth, logic, joining strings, functions) is asked of the rules.
#include <cmath>

#include "support/basic/graph_functions.h"
#include "support/basic/machine.h"

namespace quorlen::basic {
namespace {

// The escaped bytes are the UTF-8 of ≠, ≤ and ≥. binary asks this before it falls back to
// arithmetic.
bool isCompare(const std::string& op) {
  return op == "=" || op == "\xE2\x89\xA0" || op == "<" || op == ">" || op == "\xE2\x89\xA4" ||
         op == "\xE2\x89\xA5";
}

// The text of an operand inside an expression that stays unresolved: an undefined value brings its
// own text, any other is formatted.
std::string symbolic(const Value& v) {
  return v.kind == Value::Kind::kUndefined ? v.text : formatValue(v);
}

double number(const Value& v) {
  if (!v.isNumber()) fail(ErrorKind::kDataType, "a number is wanted, not " + formatValue(v));
  return v.number;
}

// Takes plain numbers only; lists, strings and undefined values have been dealt with by unary and
// binary before they call it.
Value arithmetic(const std::string& op, double a, double b) {
  if (op == "+") return Value::num(a + b);
  if (op == "-") return Value::num(a - b);
  if (op == "*") return Value::num(a * b);
  if (op == "/") {
    if (b == 0) fail(ErrorKind::kDomain, "divide by 0");
    return Value::num(a / b);
  }
  if (op == "^") {
    // A negative base needs a whole exponent: (-2)^3 gives -8, while (-8)^0.5 is refused here
    // instead of becoming NaN.
    if (a < 0 && b != std::floor(b)) fail(ErrorKind::kDomain, "non-real power");
    if (a == 0 && b < 0) fail(ErrorKind::kDomain, "divide by 0");
    const double r = std::pow(a, b);
    // Catches results too large for a double, such as 10^400, so that no infinity gets into a
    // Value.
    if (!std::isfinite(r)) fail(ErrorKind::kDomain, "overflow");
    return Value::num(r);
  }
  fail(ErrorKind::kSyntax, "no operator " + op);
}

}  // namespace

Value Machine::eval(const Expr& e) {
  switch (e.kind) {
    case Expr::Kind::kNumber:
      return Value::num(e.number);
    case Expr::Kind::kString:
      return Value::str(e.name);
    case Expr::Kind::kName:
      return variable(e.name);
    case Expr::Kind::kCall:
      // The call goes over with its arguments unevaluated, so the rules decide which of them to
      // work out and when.
      return rules_.call(*this, e);
    case Expr::Kind::kList: {
      std::vector<Value> items;
      for (const Expr& a : e.args) items.push_back(eval(a));
      return Value::list(std::move(items));
    }
    case Expr::Kind::kMatrix:
      fail(ErrorKind::kUnsupported, "matrix literals");
    case Expr::Kind::kIndex: {
      const Value whole = variable(e.name);
      std::vector<Value> index;
      for (const Expr& a : e.args) index.push_back(eval(a));
      // Turns an index counted from 1 into an offset from 0. In a list of 3 the values 1 to 3 give
      // 0 to 2, while 0, 4 and 1.5 are dimension errors. The range is tested before the cast to an
      // unsigned size.
      auto position = [&](const Value& i, std::size_t size) {
        const double n = number(i);
        if (n != std::floor(n) || n < 1 || n > static_cast<double>(size)) {
          fail(ErrorKind::kDimension, "no element " + formatValue(i) + " of " + e.name);
        }
        return static_cast<std::size_t>(n) - 1;
      };
      if (whole.kind == Value::Kind::kList && index.size() == 1) {
        return whole.items[position(index[0], whole.items.size())];
      }
      if (whole.kind == Value::Kind::kMatrix && index.size() == 2) {
        // The items lie row by row: with 3 columns, element [2,1] is at 1 * 3 + 0 = 3.
        return whole.items[position(index[0], whole.rows()) * whole.columns +
                           position(index[1], whole.columns)];
      }
      // An index into a name without a value gives an undefined value that carries the text, not
      // an error.
      if (whole.kind == Value::Kind::kUndefined) {
        return Value::undefined(e.name + "[" + symbolic(index.front()) + "]");
      }
      fail(ErrorKind::kDataType, e.name + " is not a list");
    }
    case Expr::Kind::kUnary:
      return unary(e.name, eval(e.args[0]));
    case Expr::Kind::kBinary: {
      // This must come before the operands are worked out: the left side has to be evaluated with
      // the condition in force, so the whole expression is passed on.
      if (e.name == "|") return withCondition(*this, e);
      // Both sides are evaluated, left first, even for "and" and "or"; an error on the right shows
      // whatever the left gives.
      const Value a = eval(e.args[0]);
      const Value b = eval(e.args[1]);
      return binary(e.name, a, b);
    }
  }
  fail(ErrorKind::kSyntax, "cannot evaluate");
}

Value Machine::unary(const std::string& op, const Value& a) {
  // Lists go first, so each operator below, "not" included, works element by element and sees no
  // list. An empty list gives an empty list.
  if (a.isList()) {
    std::vector<Value> items;
    for (const Value& i : a.items) items.push_back(unary(op, i));
    return Value::list(std::move(items));
  }
  // The rules' logic takes two operands; "not" has one, so it is passed twice.
  if (op == "not") return rules_.logic("not", a, a);
  if (a.kind == Value::Kind::kUndefined) return Value::undefined(op + "(" + a.text + ")");
  const double x = number(a);
  if (op == "neg") return Value::num(-x);
  if (op == "\xC2\xB2") return Value::num(x * x);
  if (op == "\xC2\xB3") return Value::num(x * x * x);
  if (op == "\xE2\x81\xBB\xC2\xB9") return arithmetic("/", 1, x);
  if (op == "!") {
    // 69! is about 1.7e98, the last factorial below 1e100. The limit also keeps the cast in the
    // loop within int; 0 and 1 skip the loop and give 1.
    if (x < 0 || x != std::floor(x) || x > 69) fail(ErrorKind::kDomain, "factorial");
    double r = 1;
    for (int i = 2; i <= static_cast<int>(x); ++i) r *= i;
    return Value::num(r);
  }
  fail(ErrorKind::kSyntax, "no operator " + op);
}

Value Machine::binary(const std::string& op, const Value& a, const Value& b) {
  // Logic and joining stand before the list handling, so the rules receive whole lists here and
  // decide themselves what to do with them.
  if (op == "and" || op == "or" || op == "xor") return rules_.logic(op, a, b);
  if (op == "&") return rules_.join(a, b);
  if (a.isList() || b.isList()) {
    // Without this test the loop, which takes its length from a, could read past the end of b.
    if (a.isList() && b.isList() && a.items.size() != b.items.size()) {
      fail(ErrorKind::kDimension, "lists of different lengths");
    }
    const std::size_t n = a.isList() ? a.items.size() : b.items.size();
    std::vector<Value> items;
    for (std::size_t i = 0; i < n; ++i) {
      // An operand that is not a list is used again for each element: {1,2}+10 gives {11,12}.
      // Comparisons likewise give a list of truth values.
      items.push_back(binary(op, a.isList() ? a.items[i] : a, b.isList() ? b.items[i] : b));
    }
    return Value::list(std::move(items));
  }
  // Standing before the type checks, this lets an undefined operand make a symbolic result even
  // beside a string, where number would fail.
  if (a.kind == Value::Kind::kUndefined || b.kind == Value::Kind::kUndefined) {
    return Value::undefined(symbolic(a) + op + symbolic(b));
  }
  if (op == "+" && (a.isString() || b.isString())) {
    // The TI-89 joins strings with & only.
    if (rules_.dialect() == Dialect::kTi89) fail(ErrorKind::kDataType, "+ of a string");
    return rules_.join(a, b);
  }
  if (isCompare(op)) {
    if (a.isString() && b.isString()) {
      if (op == "=") return rules_.truthValue(a.text == b.text);
      if (op == "\xE2\x89\xA0") return rules_.truthValue(a.text != b.text);
      fail(ErrorKind::kDataType, "strings only compare for equality");
    }
    // Truth values compare for equality only; an ordering of two of them falls through to the
    // number comparison below.
    if (a.kind == Value::Kind::kBool && b.kind == Value::Kind::kBool) {
      if (op == "=") return rules_.truthValue(a.truth == b.truth);
      if (op == "\xE2\x89\xA0") return rules_.truthValue(a.truth != b.truth);
    }
    // On the TI-89 a string beside something else is simply unequal. In the other dialect it goes
    // on to number, which refuses the string.
    if (a.isString() != b.isString() && (op == "=" || op == "\xE2\x89\xA0") &&
        rules_.dialect() == Dialect::kTi89) {
      return rules_.truthValue(op != "=");  // a string is never a number
    }
    const double x = number(a), y = number(b);
    if (op == "=") return rules_.truthValue(x == y);
    if (op == "\xE2\x89\xA0") return rules_.truthValue(x != y);
    if (op == "<") return rules_.truthValue(x < y);
    if (op == ">") return rules_.truthValue(x > y);
    if (op == "\xE2\x89\xA4") return rules_.truthValue(x <= y);
    // isCompare let only six operators in and five are handled above, so this one is ≥.
    return rules_.truthValue(x >= y);
  }
  return arithmetic(op, number(a), number(b));
}

}  // namespace quorlen::basic
