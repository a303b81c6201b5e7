// The TI-83 Plus functions: randInt( and rand from the run's stream, getKey from the script,
// strings with sub( (an error out of range) and length(.
#include <cmath>

#include "support/basic/drawing.h"
#include "support/basic/graph_functions.h"
#include "support/basic/list_functions.h"
#include "support/basic/parser.h"
#include "support/basic/statistics.h"
#include "support/basic/ti83_rules.h"

namespace quorlen::basic {
namespace {

// The TI-83 Plus names of the functions both dialects share.
std::string sharedName(const std::string& word) {
  // Tokens keep their opening parenthesis here, so max( is found but a bare max is not. The values
  // are the names that numberFunction and listFunction are asked for.
  static const std::map<std::string, std::string, std::less<>> names = {
      {"abs(", "abs"},       {"int(", "int"},           {"iPart(", "ipart"},
      {"fPart(", "fpart"},   {"\xE2\x88\x9A(", "sqrt"}, {"round(", "round"},
      {"max(", "max"},       {"min(", "min"},           {"sum(", "sum"},
      {"prod(", "product"},  {"mean(", "mean"},         {"median(", "median"},
      {"cumSum(", "cumsum"}, {"augment(", "augment"},   {"sqrt", "sqrt"}};
  const auto found = names.find(word);
  // The empty string means "not a shared name"; callTi83 tests for it before trying the shared
  // functions.
  return found == names.end() ? "" : found->second;
}

}  // namespace

// Serves both expr( and what the user types at Input and Prompt. The whole text must form one
// expression: tokens left over after it are a syntax error, and nothing is evaluated then.
Value evaluateTi83Text(Machine& m, const std::string& typed) {
  const std::vector<Token> tokens = lexTi83(typed);
  std::size_t at = 0;
  ExprReader reader(Dialect::kTi83, tokens, at);
  const Expr e = reader.expression();
  if (!reader.atEnd()) fail(ErrorKind::kSyntax, "cannot read " + typed);
  return m.eval(e);
}

// Tries the names in a fixed order: getKey, rand and π, then the graph and statistics functions,
// which get the unevaluated expression, then the functions shared by both dialects, and last the
// ones written out below. A name that nobody takes ends in kUnsupported.
Value callTi83(Machine& m, const Expr& e) {
  const std::string& w = e.name;
  if (w == "getKey") {
    return Value::num(m.readKey(Snapshot::Why::kKey));
  }
  if (w == "rand") return Value::num(m.random());
  if (w == "\xCF\x80") return Value::num(3.14159265358979323846);  // π
  if (std::optional<Value> v = callTi83Graph(m, e)) return *v;
  if (std::optional<Value> v = callTi83Statistics(m, e)) return *v;
  // From here on the arguments are evaluated once, left to right. A function that needs an
  // argument's name or must evaluate it again, as seq( does, goes back to e.args.
  std::vector<Value> args;
  for (const Expr& a : e.args) args.push_back(m.eval(a));
  const std::string shared = sharedName(w);
  if (!shared.empty()) {
    if (std::optional<Value> v = numberFunction(shared, args)) return *v;
    if (std::optional<Value> v = listFunction(shared, args)) return *v;
  }
  if (w == "randInt(") {
    arity(args, 2, 3, w);
    const double a = numberOf(args[0]), b = numberOf(args[1]);
    if (a != std::floor(a) || b != std::floor(b))
      fail(ErrorKind::kDomain, "randInt( of non-integers");
    // The bounds may come in either order: randInt(6,1) draws from the same range as randInt(1,6).
    const double low = std::min(a, b), high = std::max(a, b);
    // The + 1 makes the upper bound reachable. For randInt(1,6) and a stream value of 0.5 this is
    // 1 + floor(0.5 * 6) = 4.
    auto one = [&] { return Value::num(low + std::floor(m.random() * (high - low + 1))); };
    if (args.size() == 2) return one();
    const int n = wholeNumber(args[2]);
    if (n < 1 || n > 999) fail(ErrorKind::kDomain, "randInt( count");
    std::vector<Value> items;
    for (int i = 0; i < n; ++i) items.push_back(one());
    return Value::list(std::move(items));
  }
  if (w == "rand(") {
    arity(args, 1, 1, w);
    const int n = wholeNumber(args[0]);
    if (n < 1 || n > 999) fail(ErrorKind::kDomain, "rand( count");
    std::vector<Value> items;
    for (int i = 0; i < n; ++i) items.push_back(Value::num(m.random()));
    return Value::list(std::move(items));
  }
  if (w == "not(") {
    arity(args, 1, 1, w);
    // logic takes two operands, so the argument is passed twice; "not" uses the first for its
    // result. A list is negated item by item.
    return m.rules().logic("not", args[0], args[0]);
  }
  if (w == "dim(") {
    arity(args, 1, 1, w);
    if (args[0].isList()) return Value::num(static_cast<double>(args[0].items.size()));
    if (args[0].kind == Value::Kind::kMatrix) {
      return Value::list({Value::num(static_cast<double>(args[0].rows())),
                          Value::num(static_cast<double>(args[0].columns))});
    }
    fail(ErrorKind::kDataType, "dim( of a list or a matrix");
  }
  if (w == "length(") {
    arity(args, 1, 1, w);
    return Value::num(static_cast<double>(characterCount(stringOf(args[0]))));
  }
  if (w == "sub(") {
    arity(args, 3, 3, w);
    const std::vector<std::string> chars = characters(stringOf(args[0]));
    const int start = wholeNumber(args[1]), n = wholeNumber(args[2]);
    // Positions start at 1 and count characters. sub("HELLO",2,3) gives 2 - 1 + 3 = 4, within 5,
    // and yields "ELL"; sub("HELLO",4,3) gives 6 and is a domain error. A length of 0 is refused
    // too.
    if (start < 1 || n < 1 || static_cast<std::size_t>(start - 1 + n) > chars.size()) {
      fail(ErrorKind::kDomain, "sub( out of the string");
    }
    std::string out;
    for (int i = start - 1; i < start - 1 + n; ++i) out += chars[static_cast<std::size_t>(i)];
    return Value::str(out);
  }
  if (w == "inString(") {
    arity(args, 2, 3, w);
    const std::vector<std::string> hay = characters(stringOf(args[0]));
    const std::vector<std::string> needle = characters(stringOf(args[1]));
    const int start = args.size() > 2 ? wholeNumber(args[2]) : 1;
    if (start < 1) fail(ErrorKind::kDomain, "inString( start");
    // The bound keeps the comparison inside the string, so a needle longer than the rest is simply
    // not found and gives 0. inString("BANANA","AN",3) starts at index 2, matches at index 3 and
    // returns 4.
    for (std::size_t i = static_cast<std::size_t>(start - 1); i + needle.size() <= hay.size();
         ++i) {
      if (std::equal(needle.begin(), needle.end(), hay.begin() + static_cast<long>(i))) {
        return Value::num(static_cast<double>(i + 1));
      }
    }
    return Value::num(0);
  }
  if (w == "expr(") {
    arity(args, 1, 1, w);
    return evaluateTi83Text(m, stringOf(args[0]));
  }
  if (w == "remainder(") {
    arity(args, 2, 2, w);
    const double a = numberOf(args[0]), b = numberOf(args[1]);
    if (b == 0) fail(ErrorKind::kDomain, "remainder( by 0");
    // fmod takes the sign of the dividend: remainder(-7,3) is -1.
    return Value::num(std::fmod(a, b));
  }
  if (w == "seq(") {
    if (e.args.size() < 4 || e.args.size() > 5 || e.args[1].kind != Expr::Kind::kName) {
      fail(ErrorKind::kArgument, "seq( arguments");
    }
    const double first = numberOf(args[2]), last = numberOf(args[3]);
    const double step = args.size() > 4 ? numberOf(args[4]) : 1;
    // The zero test comes first because the next test divides by step. A step that leads away from
    // the last value gives a negative quotient, which passes, and the loop then yields an empty
    // list.
    if (step == 0 || (last - first) / step > 999) fail(ErrorKind::kDomain, "seq( length");
    std::vector<Value> items;
    // Each pass stores the variable and evaluates the first argument anew. seq(X*X,X,1,3,1) gives
    // {1,4,9} and leaves X at 3, since the variable is not restored afterwards.
    for (double x = first; step > 0 ? x <= last : x >= last; x += step) {
      m.store(e.args[1].name, Value::num(x));
      items.push_back(m.eval(e.args[0]));
    }
    return Value::list(std::move(items));
  }
  if (w == "pxl-Test(") {
    arity(args, 2, 2, w);
    const int r = wholeNumber(args[0]), c = wholeNumber(args[1]);
    if (!m.graph.inside(r, c)) fail(ErrorKind::kDomain, "pixel off the screen");
    return Value::num(m.graph.test(r, c) ? 1 : 0);
  }
  if (w == "e^(") {
    arity(args, 1, 1, w);
    return Value::num(std::exp(numberOf(args[0])));
  }
  fail(ErrorKind::kUnsupported, w);
}

}  // namespace quorlen::basic
