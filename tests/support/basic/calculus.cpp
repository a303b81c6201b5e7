/*
 * Integrates, differentiates and solves a real function by sampling it. Samples pass through
 * finite, so a NaN or an infinity ends in a domain error instead of spreading into the result.
 * integral hands its interval to piece, which halves it until two estimates agree, while root
 * takes secant steps between its bounds.
 */
#include "support/basic/calculus.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "support/basic/value.h"

namespace quorlen::basic {
namespace {

// Kronrod nodes and weights of the 15-point rule, with the Gauss weights of its 7 points.
constexpr std::array<double, 8> kNodes = {
    0.991455371120812639, 0.949107912342758525, 0.864864423359769073, 0.741531185599394440,
    0.586087235467691130, 0.405845151377397167, 0.207784955007898468, 0.0};
constexpr std::array<double, 8> kKronrod = {
    0.022935322010529225, 0.063092092629978553, 0.104790010322250184, 0.140653259715525919,
    0.169004726639267903, 0.190350578064785410, 0.204432940075298892, 0.209482141084727828};
constexpr std::array<double, 4> kGauss = {0.129484966168869693, 0.279705391489276668,
                                          0.381830050505118945, 0.417959183673469388};

double finite(double x) {
  if (!std::isfinite(x)) fail(ErrorKind::kDomain, "the function has no value there");
  return x;
}

// `budget`: how many pieces may still be split, so that a function that never settles (a step,
// a random number) is integrated in bounded time.
double piece(const RealFunction& f, double a, double b, double tolerance, int& budget) {
  const double mid = (a + b) / 2, half = (b - a) / 2;
  const double centre = finite(f(mid));
  double kronrod = kKronrod[7] * centre, gauss = kGauss[3] * centre;
  for (std::size_t i = 0; i < 7; ++i) {
    const double both = finite(f(mid - half * kNodes[i])) + finite(f(mid + half * kNodes[i]));
    kronrod += kKronrod[i] * both;
    // The Gauss points are the odd Kronrod nodes, so no extra samples are needed: i = 1, 3, 5 take
    // kGauss 0, 1, 2, and the centre takes kGauss[3].
    if (i % 2 == 1) gauss += kGauss[i / 2] * both;
  }
  kronrod *= half;
  gauss *= half;
  // mid equals an end once no double lies between a and b, and halving further would never get
  // anywhere.
  if (std::fabs(kronrod - gauss) <= tolerance || budget <= 0 || mid == a || mid == b) {
    return kronrod;
  }
  --budget;
  return piece(f, a, mid, tolerance / 2, budget) + piece(f, mid, b, tolerance / 2, budget);
}

}  // namespace

double integral(const RealFunction& f, double a, double b) {
  if (a == b) return 0;
  if (b < a) return -integral(f, b, a);
  // Shared by the whole recursion: 500 splits make at most 1001 pieces of 15 samples each.
  int budget = 500;
  return piece(f, a, b, 1e-12 * std::max(1.0, std::fabs(b - a)), budget);
}

double centralDifference(const RealFunction& f, double x, double h) {
  if (h == 0) fail(ErrorKind::kDomain, "a step of 0");
  return (finite(f(x + h)) - finite(f(x - h))) / (2 * h);
}

double root(const RealFunction& f, double guess, double low, double high) {
  if (low > high) std::swap(low, high);
  if (guess < low || guess > high) fail(ErrorKind::kDomain, "the guess is out of the bounds");
  // Secant steps from the guess, kept within the bounds.
  double x0 = guess, x1 = std::clamp(guess + std::max(1e-4, std::fabs(guess) * 1e-4), low, high);
  // A guess at the upper bound is clamped back onto itself, so the second point is taken below it.
  if (x1 == x0) x1 = std::clamp(guess - 1e-4, low, high);
  double f0 = finite(f(x0)), f1 = finite(f(x1));
  for (int i = 0; i < 200; ++i) {
    if (f1 == 0) return x1;
    if (f0 == 0) return x0;
    // A level secant would divide by zero; the last point still counts if its value is within
    // 1e-12 of 0.
    if (f1 == f0) break;
    const double x2 = std::clamp(x1 - f1 * (x1 - x0) / (f1 - f0), low, high);
    if (std::fabs(x2 - x1) <= 1e-13 * std::max(1.0, std::fabs(x2))) return x2;
    x0 = x1;
    f0 = f1;
    x1 = x2;
    f1 = finite(f(x1));
  }
  if (std::fabs(f1) <= 1e-12) return x1;
  fail(ErrorKind::kDomain, "no sign change");
}

}  // namespace quorlen::basic
