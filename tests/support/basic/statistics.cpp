/*
 * Carries out the statistics commands and functions of both calculators on lists of numbers. A
 * command's arguments are evaluated to lists, checked and joined into one sample with frequencies,
 * and then reduced either to one-variable figures or to a least-squares line. Commands store their
 * results as variables of the machine under names that depend on the dialect, and the TI-83 Plus
 * functions read them back from there later. The run functions return false, and the call
 * functions an empty optional, for a word that is not theirs, so the caller can try elsewhere.
 */
#include "support/basic/statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "support/basic/drawing.h"
#include "support/basic/lexer.h"
#include "support/basic/ti89_rules.h"

namespace quorlen::basic {
namespace {

// Numbers with their frequencies (whole numbers, none below 0).
struct Sample {
  // x and f have the same length; y has it too, or is empty for a sample of one variable. n is the
  // sum of f, not the length of the lists.
  std::vector<double> x, y, f;
  double n = 0;
};

std::vector<double> numbersOf(const Value& v) {
  if (!v.isList()) fail(ErrorKind::kDataType, "a list is wanted");
  std::vector<double> out;
  for (const Value& i : v.items) out.push_back(numberOf(i));
  return out;
}

Sample sampleOf(const Value& x, const Value* y, const Value* f) {
  Sample s;
  s.x = numbersOf(x);
  if (y != nullptr) s.y = numbersOf(*y);
  // Without a frequency list each number counts once.
  s.f = f != nullptr ? numbersOf(*f) : std::vector<double>(s.x.size(), 1);
  if ((y != nullptr && s.y.size() != s.x.size()) || s.f.size() != s.x.size()) {
    fail(ErrorKind::kDimension, "lists of different lengths");
  }
  for (double w : s.f) {
    // The second test also rejects a NaN, which is unequal to itself. Whole frequencies matter
    // because sorted turns them into repeat counts.
    if (w < 0 || w != std::floor(w)) fail(ErrorKind::kDomain, "a frequency");
    s.n += w;
  }
  // Catches empty lists as well as frequencies that are all 0. The code after this divides by n
  // and takes the first and last of the sorted numbers, so it needs at least one.
  if (s.n == 0) fail(ErrorKind::kDimension, "no numbers");
  return s;
}

double sumOf(const Sample& s, double (*term)(double, double)) {
  double total = 0;
  for (std::size_t i = 0; i < s.x.size(); ++i) {
    // Each pair is weighted by its frequency: the term x for x = 3 with frequency 2 adds 6.
    // Without y values the term is given 0 for y.
    total += s.f[i] * term(s.x[i], s.y.empty() ? 0 : s.y[i]);
  }
  return total;
}

// The numbers each as often as its frequency says, in order.
std::vector<double> sorted(const std::vector<double>& xs, const std::vector<double>& f) {
  // Numbers 5 and 2 with frequencies 1 and 3 become 2, 2, 2, 5. A number with frequency 0
  // vanishes, so it cannot become the minimum or maximum either.
  std::vector<double> out;
  for (std::size_t i = 0; i < xs.size(); ++i)
    out.insert(out.end(), static_cast<std::size_t>(f[i]), xs[i]);
  std::sort(out.begin(), out.end());
  return out;
}

// Works on the part of a sorted list from `from` up to but not including `to`, which must not be
// empty. oneVar uses it for the whole list and for its halves.
double medianOf(const std::vector<double>& v, std::size_t from, std::size_t to) {
  const std::size_t n = to - from;
  return n % 2 == 1 ? v[from + n / 2] : (v[from + n / 2 - 1] + v[from + n / 2]) / 2;
}

struct OneVar {
  double n, mean, sum, sum2, sx, sigma, min, q1, med, q3, max;
};

OneVar oneVar(const std::vector<double>& xs, const std::vector<double>& f, double n) {
  OneVar r{};
  r.n = n;
  // The written-out list has exactly n entries, since n is the sum of the same frequencies; the
  // plain loops below therefore need no weights.
  const std::vector<double> v = sorted(xs, f);
  for (double x : v) {
    r.sum += x;
    r.sum2 += x * x;
  }
  r.mean = r.sum / n;
  double squares = 0;
  for (double x : v) squares += (x - r.mean) * (x - r.mean);
  // The sample deviation divides by n - 1 and does not exist for a single number. NAN stands for
  // that, and the callers turn it into a missing variable, an empty text or an error.
  r.sx = v.size() > 1 ? std::sqrt(squares / (n - 1)) : NAN;
  r.sigma = std::sqrt(squares / n);
  r.min = v.front();
  r.max = v.back();
  r.med = medianOf(v, 0, v.size());
  // With an odd count the middle number belongs to neither half: for 1, 2, 3, 4, 5 half is 2, so
  // q1 is the median of 1 and 2, 1.5, and q3 that of 4 and 5, 4.5. A single number has empty
  // halves, which medianOf cannot take, so it serves as both quartiles.
  const std::size_t half = v.size() / 2;
  r.q1 = half == 0 ? v.front() : medianOf(v, 0, half);
  r.q3 = half == 0 ? v.back() : medianOf(v, v.size() - half, v.size());
  return r;
}

struct Line {
  double slope, intercept, r;
};

// Least squares from the weighted sums. For (0,1), (1,3), (2,5) the sums are sx = 3, sy = 9, sxx =
// 5 and sxy = 13, so dx = 15 - 9 = 6, the slope is (39 - 27) / 6 = 2 and the intercept (9 - 6) / 3
// = 1.
Line linear(const Sample& s) {
  const double n = s.n;
  const double sx = sumOf(s, [](double x, double) { return x; });
  const double sy = sumOf(s, [](double, double y) { return y; });
  const double sxx = sumOf(s, [](double x, double) { return x * x; });
  const double syy = sumOf(s, [](double, double y) { return y * y; });
  const double sxy = sumOf(s, [](double x, double y) { return x * y; });
  const double dx = n * sxx - sx * sx, dy = n * syy - sy * sy;
  // dx is 0 when the points have a single x value, which includes a sample of one point; no slope
  // can be computed then.
  if (dx == 0) fail(ErrorKind::kDomain, "the x values are all alike");
  Line l{};
  l.slope = (n * sxy - sx * sy) / dx;
  l.intercept = (sy - l.slope * sx) / n;
  // With equal y values the quotient would be 0 / 0, so r is set to 0.
  l.r = dy == 0 ? 0 : (n * sxy - sx * sy) / std::sqrt(dx * dy);
  return l;
}

// A number as program text of the dialect, to 14 digits.
std::string numberText(double x, Dialect d) {
  char buffer[40];
  // The sign is left off here and added at the end, because the calculators write negation with a
  // symbol of their own, not with the minus that snprintf would print.
  std::snprintf(buffer, sizeof buffer, "%.14g", std::fabs(x));
  std::string digits = buffer;
  const std::size_t e = digits.find('e');
  if (e != std::string::npos) {
    // printf always writes a sign after the e, so the digits of the exponent start at e + 2. For
    // 0.00001 the buffer holds 1e-05, which becomes 1, the dialect's exponent mark, its negation
    // sign and 05; a plus sign is dropped.
    const bool negative = digits[e + 1] == '-';
    digits = digits.substr(0, e) + std::string(d == Dialect::kTi83 ? sym::kExp83 : sym::kExp89) +
             (negative ? std::string(d == Dialect::kTi83 ? sym::kNeg83 : sym::kNeg89) : "") +
             digits.substr(e + 2);
  }
  if (x >= 0) return digits;
  return std::string(d == Dialect::kTi83 ? sym::kNeg83 : sym::kNeg89) + digits;
}

Value lineFunction(const Line& l, Dialect d, std::size_t program) {
  const std::string x = d == Dialect::kTi83 ? "X" : "x";
  Value f;
  f.kind = Value::Kind::kFunction;
  // Slope 2 and intercept 1 give "=2*X+(1)". The brackets let a negative intercept follow the plus
  // sign.
  f.text = "=" + numberText(l.slope, d) + "*" + x + "+(" + numberText(l.intercept, d) + ")";
  // For this function value, columns carries the index of the program and items the name of the
  // parameter.
  f.columns = program;
  f.items.push_back(Value::str(x));
  return f;
}

void storeNumber(Machine& m, const std::string& name, double x) {
  // A result that does not exist removes the variable; otherwise the value of an earlier command
  // would stay and look like a result of this one.
  if (std::isnan(x)) {
    m.deleteVariable(name);
  } else {
    m.store(name, Value::num(x));
  }
}

// The lists of a statistics command: given, else L₁ (and L₂) on the TI-83 Plus.
std::vector<Value> listsOf(Machine& m, const std::vector<Expr>& args, std::size_t wanted) {
  std::vector<Value> lists;
  for (const Expr& a : args) lists.push_back(m.eval(a));
  // The defaults apply when no list at all is given. Naming one list for a command that wants two
  // is an error, not a request to fill in the second.
  if (lists.empty() && m.rules().dialect() == Dialect::kTi83) {
    lists.push_back(m.variable("L\xE2\x82\x81"));
    if (wanted == 2) lists.push_back(m.variable("L\xE2\x82\x82"));
  }
  // One list more than wanted is allowed: it holds the frequencies, which sampleOfLists picks up
  // at index `wanted`.
  if (lists.size() < wanted || lists.size() > wanted + 1) {
    fail(ErrorKind::kArgument, "the lists of a statistics command");
  }
  return lists;
}

Sample sampleOfLists(const std::vector<Value>& lists, std::size_t wanted) {
  return sampleOf(lists[0], wanted == 2 ? &lists[1] : nullptr,
                  lists.size() > wanted ? &lists[wanted] : nullptr);
}

// Names of the results as each calculator keeps them: TI-83 Plus, TI-89.
struct Names {
  // The members run in the same order as those of OneVar. An empty name marks a figure that is not
  // stored, such as the quartiles of y.
  const char *n, *mean, *sum, *sum2, *sx, *sigma, *min, *q1, *med, *q3, *max;
};
constexpr Names kX83 = {"n",   "x\xCC\x84",     "\xCE\xA3x", "\xCE\xA3x\xC2\xB2",
                        "Sx",  "\xCF\x83x",     "minX",      "Q\xE2\x82\x81",
                        "Med", "Q\xE2\x82\x83", "maxX"};
constexpr Names kY83 = {"n",  "\xC8\xB3",  "\xCE\xA3y", "\xCE\xA3y\xC2\xB2",
                        "Sy", "\xCF\x83y", "minY",      "",
                        "",   "",          "maxY"};
constexpr Names kX89 = {"nstat",   "",          "\xCE\xA3x", "\xCE\xA3x\xC2\xB2",
                        "sx",      "\xCF\x83x", "minx",      "q1",
                        "medstat", "q3",        "maxx"};
constexpr Names kY89 = {
    "nstat", "", "\xCE\xA3y", "\xCE\xA3y\xC2\xB2", "sy", "\xCF\x83y", "miny", "", "", "", "maxy"};

void storeOneVar(Machine& m, const OneVar& r, const Names& names) {
  const std::pair<const char*, double> results[] = {
      {names.n, r.n},     {names.mean, r.mean},   {names.sum, r.sum}, {names.sum2, r.sum2},
      {names.sx, r.sx},   {names.sigma, r.sigma}, {names.min, r.min}, {names.q1, r.q1},
      {names.med, r.med}, {names.q3, r.q3},       {names.max, r.max}};
  for (const auto& [name, x] : results) {
    // Skips figures without a name in this table. One that has a name but is NAN goes on to
    // storeNumber, which deletes its old variable.
    if (*name != '\0') storeNumber(m, name, x);
  }
}

std::string shown(double x) {
  return std::isnan(x) ? "" : formatNumber(x);
}

void showLines(Machine& m, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) m.home.line(line, false, LineKind::kText);
  // The home screen replaces a graph that was showing, so that the lines just written are seen.
  m.graphShown = false;
  m.touched();
}

}  // namespace

bool runTi83Statistics(Machine& m, const Statement& st) {
  const std::string& w = st.word;
  const bool one = w == "1-Var Stats", two = w == "2-Var Stats";
  const bool ax = w == "LinReg(ax+b)", bx = w == "LinReg(a+bx)";
  if (!one && !two && !ax && !bx) return false;
  std::vector<Expr> args = st.args;
  std::optional<Expr> function;
  // A last argument such as Y₁ names where to store the equation. The reader gives it as a call
  // without a bracket in its name; the size 4 is the Y and a subscript of three bytes in UTF-8. It
  // is taken off a copy of the arguments, before listsOf would evaluate it as a list.
  if ((ax || bx) && !args.empty() && args.back().kind == Expr::Kind::kCall &&
      args.back().name.size() == 4 && args.back().name[0] == 'Y') {
    function = args.back();
    args.pop_back();
  }
  const std::size_t wanted = one ? 1 : 2;
  const std::vector<Value> lists = listsOf(m, args, wanted);
  const Sample s = sampleOfLists(lists, wanted);
  if (one || two) {
    const OneVar x = oneVar(s.x, s.f, s.n);
    storeOneVar(m, x, kX83);
    if (two) {
      // The y figures are stored after those of x. Both tables name n alike, and the second store
      // writes the same number again.
      storeOneVar(m, oneVar(s.y, s.f, s.n), kY83);
      storeNumber(m, "\xCE\xA3xy", sumOf(s, [](double a, double b) { return a * b; }));
    }
    // The results screen as the command leaves it: its first lines, the rest below the ↓.
    showLines(
        m, {one ? "1-Var Stats" : "2-Var Stats", " x\xCC\x84=" + shown(x.mean),
            " \xCE\xA3x=" + shown(x.sum), " \xCE\xA3x\xC2\xB2=" + shown(x.sum2),
            " Sx=" + shown(x.sx), " \xCF\x83x=" + shown(x.sigma), "\xE2\x86\x93n=" + shown(x.n)});
    return true;
  }
  const Line l = linear(s);
  // The two forms swap the letters, not the line: with slope 2 and intercept 1, ax+b stores a = 2
  // and b = 1, while a+bx stores a = 1 and b = 2. The equation below is the same for both.
  const double a = ax ? l.slope : l.intercept, b = ax ? l.intercept : l.slope;
  storeNumber(m, "a", a);
  storeNumber(m, "b", b);
  storeNumber(m, "r", l.r);
  const Value equation = lineFunction(l, Dialect::kTi83, m.programIndex());
  m.store("RegEQ", equation);
  if (function) m.store(function->name, equation);
  showLines(m, {"LinReg", ax ? " y=ax+b" : " y=a+bx", " a=" + shown(a), " b=" + shown(b)});
  return true;
}

std::optional<Value> callTi83Statistics(Machine& m, const Expr& e) {
  static const char* const results[] = {"n",
                                        "x\xCC\x84",
                                        "\xCE\xA3x",
                                        "\xCE\xA3x\xC2\xB2",
                                        "Sx",
                                        "\xCF\x83x",
                                        "minX",
                                        "maxX",
                                        "Q\xE2\x82\x81",
                                        "Med",
                                        "Q\xE2\x82\x83",
                                        "\xC8\xB3",
                                        "\xCE\xA3y",
                                        "\xCE\xA3y\xC2\xB2",
                                        "Sy",
                                        "\xCF\x83y",
                                        "minY",
                                        "maxY",
                                        "\xCE\xA3xy",
                                        "a",
                                        "b",
                                        "r"};
  const std::string& w = e.name;
  // Result names are plain variables left by the last command. One can be missing even after a
  // command, for example the deviation of a single number, and reading it is then an error.
  if (e.args.empty() && std::find(std::begin(results), std::end(results), w) != std::end(results)) {
    if (!m.hasVariable(w)) fail(ErrorKind::kUndefined, w + ": no statistics were computed");
    return m.variable(w);
  }
  if (w == "RegEQ") {
    if (!m.hasVariable(w)) fail(ErrorKind::kUndefined, "no regression was computed");
    // Reading the equation means evaluating it at the current value of X, not returning the
    // function itself.
    return m.callFunction(m.variable(w), {m.variable("X")});
  }
  if (w != "mean(" && w != "median(" && w != "stdDev(" && w != "variance(") return std::nullopt;
  if (e.args.empty() || e.args.size() > 2) fail(ErrorKind::kArgument, w + " arguments");
  const Value list = m.eval(e.args[0]);
  const Value freq = e.args.size() == 2 ? m.eval(e.args[1]) : Value{};
  // freq is a variable of its own so that its address stays valid during the call; with one
  // argument a null pointer is passed and the frequencies become 1.
  const Sample s = sampleOf(list, nullptr, e.args.size() == 2 ? &freq : nullptr);
  const OneVar r = oneVar(s.x, s.f, s.n);
  if (w == "mean(") return Value::num(r.mean);
  if (w == "median(") return Value::num(r.med);
  // A function must return a value, so the missing deviation of one number is an error here, where
  // the command quietly leaves the variable out.
  if (std::isnan(r.sx)) fail(ErrorKind::kDimension, w + " of one number");
  return Value::num(w == "stdDev(" ? r.sx : r.sx * r.sx);
}

bool runTi89Statistics(Machine& m, const Statement& st) {
  const std::string& w = st.word;
  if (w == "showstat") {
    MenuView view;
    view.title = "STAT VARS";
    for (const char* name : {"nstat", "sx", "\xCF\x83x", "minx", "q1", "medstat", "q3", "maxx"}) {
      // Results that are missing get no line, so the dialog can be shorter, or empty before the
      // first command.
      if (m.hasVariable(name)) {
        view.items.push_back(std::string(name) + "=" +
                             formatTi89Number(numberOf(m.variable(name))));
      }
    }
    // The menu must be in place before readKey, which waits while it is on show.
    m.menu = view;
    m.readKey(Snapshot::Why::kMenu);  // the dialog waits for ENTER or ESC
    return true;
  }
  if (w != "onevar" && w != "twovar" && w != "linreg") return false;
  const std::size_t wanted = w == "onevar" ? 1 : 2;
  // In this dialect listsOf has no default lists, so a command without arguments fails.
  const std::vector<Value> lists = listsOf(m, st.args, wanted);
  const Sample s = sampleOfLists(lists, wanted);
  if (w != "linreg") {
    storeOneVar(m, oneVar(s.x, s.f, s.n), kX89);
    if (wanted == 2) {
      storeOneVar(m, oneVar(s.y, s.f, s.n), kY89);
      storeNumber(m, "\xCE\xA3xy", sumOf(s, [](double a, double b) { return a * b; }));
    }
    return true;
  }
  const Line l = linear(s);
  // The coefficients go into one list, slope first, instead of two variables. Unlike the TI-83
  // Plus commands, these write nothing to a screen.
  m.store("regcoef", Value::list({Value::num(l.slope), Value::num(l.intercept)}));
  storeNumber(m, "corr", l.r);
  m.store("regeq", lineFunction(l, Dialect::kTi89, m.programIndex()));
  return true;
}

std::optional<Value> callTi89Statistics(Machine& m, const Expr& e) {
  const std::string& w = e.name;
  // These names come without the bracket that is part of the TI-83 Plus words; from here on the
  // steps match callTi83Statistics.
  if (w != "mean" && w != "median" && w != "stddev" && w != "variance") return std::nullopt;
  if (e.args.empty() || e.args.size() > 2) fail(ErrorKind::kArgument, w + " arguments");
  const Value list = m.eval(e.args[0]);
  const Value freq = e.args.size() == 2 ? m.eval(e.args[1]) : Value{};
  const Sample s = sampleOf(list, nullptr, e.args.size() == 2 ? &freq : nullptr);
  const OneVar r = oneVar(s.x, s.f, s.n);
  if (w == "mean") return Value::num(r.mean);
  if (w == "median") return Value::num(r.med);
  if (std::isnan(r.sx)) fail(ErrorKind::kDimension, w + " of one number");
  // The variance is the square of the sample deviation, the one that divides by n - 1: 1, 2, 3
  // give 2 / 2 = 1.
  return Value::num(w == "stddev" ? r.sx : r.sx * r.sx);
}

}  // namespace quorlen::basic
