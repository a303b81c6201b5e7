/*
 * Works out the numeric and list functions that both calculator dialects share, chosen by name.
 * Each of the two dispatchers returns nullopt for a name it does not know, so a caller can try one
 * after the other, and a wrong argument count goes to fail. A list given to a one-number function,
 * or to max or min with two arguments, is handled by the function calling itself for each element.
 * No state is kept between calls.
 */
#include "support/basic/list_functions.h"

#include <algorithm>
#include <cmath>

#include "support/basic/drawing.h"

namespace quorlen::basic {
namespace {

std::vector<double> numbers(const Value& list) {
  if (!list.isList()) fail(ErrorKind::kDataType, "a list is wanted");
  std::vector<double> out;
  for (const Value& v : list.items) out.push_back(numberOf(v));
  return out;
}

}  // namespace

void arity(const std::vector<Value>& args, std::size_t least, std::size_t most,
           const std::string& name) {
  if (args.size() < least || args.size() > most) fail(ErrorKind::kArgument, name + " arguments");
}

// The result refers into v, so v must live as long as the result is used.
const std::string& stringOf(const Value& v) {
  if (!v.isString()) fail(ErrorKind::kDataType, "a string is wanted");
  return v.text;
}

std::optional<Value> numberFunction(const std::string& name, const std::vector<Value>& args) {
  static const char* const names[] = {"abs", "int", "ipart", "fpart", "sqrt", "round"};
  if (std::find(std::begin(names), std::end(names), name) == std::end(names)) return std::nullopt;
  arity(args, 1, name == "round" ? 2 : 1, name);
  if (args[0].isList()) {
    std::vector<Value> items;
    for (const Value& v : args[0].items) {
      std::vector<Value> one = args;
      one[0] = v;
      // The name is known to be in the table, so the inner call cannot give nullopt. The other
      // arguments stay as they were: round({1.26, 2.31}, 1) gives {1.3, 2.3}, and an empty list
      // gives an empty list.
      items.push_back(*numberFunction(name, one));
    }
    return Value::list(std::move(items));
  }
  const double x = numberOf(args[0]);
  if (name == "abs") return Value::num(std::fabs(x));
  // These three differ below zero: for -1.5, int gives -2, ipart gives -1 and fpart gives -0.5.
  if (name == "int") return Value::num(std::floor(x));
  if (name == "ipart") return Value::num(std::trunc(x));
  if (name == "fpart") return Value::num(x - std::trunc(x));
  if (name == "sqrt") {
    if (x < 0) fail(ErrorKind::kDomain, "square root of a negative number");
    return Value::num(std::sqrt(x));
  }
  const int digits = args.size() > 1 ? wholeNumber(args[1]) : 9;
  if (digits < 0 || digits > 12) fail(ErrorKind::kDomain, "round( digits");
  const double scale = std::pow(10.0, digits);
  // Halves go away from zero: with 0 digits, 2.5 gives 3 and -2.5 gives -3.
  return Value::num(std::round(x * scale) / scale);
}

std::optional<Value> listFunction(const std::string& name, const std::vector<Value>& args) {
  if (name == "max" || name == "min") {
    arity(args, 1, 2, name);
    const bool most = name == "max";
    if (args.size() == 2) {
      if (args[0].isList() || args[1].isList()) {
        const Value& list = args[0].isList() ? args[0] : args[1];
        std::vector<Value> items;
        for (std::size_t i = 0; i < list.items.size(); ++i) {
          // A plain number is paired with each element of the list: max({1, 5}, 3) gives {3, 5}.
          items.push_back(*listFunction(name, {args[0].isList() ? args[0].items.at(i) : args[0],
                                               args[1].isList() ? args[1].items.at(i) : args[1]}));
        }
        return Value::list(std::move(items));
      }
      const double a = numberOf(args[0]), b = numberOf(args[1]);
      return Value::num(most ? std::max(a, b) : std::min(a, b));
    }
    const std::vector<double> xs = numbers(args[0]);
    if (xs.empty()) fail(ErrorKind::kDimension, name + " of an empty list");
    return Value::num(most ? *std::max_element(xs.begin(), xs.end())
                           : *std::min_element(xs.begin(), xs.end()));
  }
  if (name == "sum" || name == "product" || name == "mean" || name == "median") {
    arity(args, 1, 1, name);
    std::vector<double> xs = numbers(args[0]);
    if (name == "sum") {
      double s = 0;
      for (double x : xs) s += x;
      return Value::num(s);
    }
    if (name == "product") {
      double p = 1;
      for (double x : xs) p *= x;
      return Value::num(p);
    }
    // Mean and median need an element, while an empty list has the sum 0 and the product 1.
    if (xs.empty()) fail(ErrorKind::kDimension, name + " of an empty list");
    if (name == "mean") {
      double s = 0;
      for (double x : xs) s += x;
      return Value::num(s / static_cast<double>(xs.size()));
    }
    // xs is a copy, so sorting leaves the argument in its order. For {4, 1, 3, 2} n is 4 and the
    // median is (xs[1] + xs[2]) / 2 = 2.5.
    std::sort(xs.begin(), xs.end());
    const std::size_t n = xs.size();
    return Value::num(n % 2 == 1 ? xs[n / 2] : (xs[n / 2 - 1] + xs[n / 2]) / 2);
  }
  if (name == "cumsum") {
    arity(args, 1, 1, name);
    double s = 0;
    std::vector<Value> items;
    // The assignment's value is the running total: {1, 2, 3} gives {1, 3, 6}.
    for (double x : numbers(args[0])) items.push_back(Value::num(s += x));
    return Value::list(std::move(items));
  }
  if (name == "augment") {
    arity(args, 2, 2, name);
    if (!args[0].isList() || !args[1].isList()) fail(ErrorKind::kDataType, "augment( of lists");
    std::vector<Value> items = args[0].items;
    items.insert(items.end(), args[1].items.begin(), args[1].items.end());
    return Value::list(std::move(items));
  }
  return std::nullopt;
}

}  // namespace quorlen::basic
