// The numeric calculus both dialects share: an integral, a derivative by the central difference
// and a root, of a function of one number. Both calculators' rules use the same methods, so
// that two runs part only where their programs do.
#pragma once

#include <functional>

namespace quorlen::basic {

using RealFunction = std::function<double(double)>;

// The integral of f from a to b (adaptive Gauss–Kronrod 7–15); b < a gives the negative.
double integral(const RealFunction& f, double a, double b);
// (f(x+h) − f(x−h)) / 2h.
double centralDifference(const RealFunction& f, double x, double h);
// A root of f near `guess` within low … high; a domain error when there is none to be found.
double root(const RealFunction& f, double guess, double low, double high);

}  // namespace quorlen::basic
