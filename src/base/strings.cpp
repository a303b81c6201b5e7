/*
 * Implements the primitives on byte strings and the conversions between numbers and integers or
 * text. The functions keep no state between calls: views come in, and a new string or number goes
 * out. Arguments pass the 16-bit test first, so a value that is both too wide and otherwise bad
 * reports overflow. Pieces are then cut as views and turned into owned strings in one helper,
 * which translates a failed allocation into the program's own error.
 */
#include "base/strings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>

#include "base/errors.h"

namespace quorlen {

namespace {

// Counts, positions and codes are 16-bit values; anything wider overflows before other tests.
void check16(long v) {
  if (v < -32768 || v > 32767) raise(kOverflow);
}

// A copy of a piece of a string; running out of memory is "Out of string space".
std::string copyOf(std::string_view s) {
  try {
    return std::string(s);
  } catch (const std::bad_alloc&) {
    raise(kOutOfStringSpace);
  }
}

// Needs n >= 0: a negative count would turn into a huge unsigned one and select the whole string,
// so callers reject it first.
std::size_t clampCount(std::string_view s, long n) {
  return static_cast<std::size_t>(n) < s.size() ? static_cast<std::size_t>(n) : s.size();
}

}  // namespace

long toInteger(double x) {
  // The bound also rejects NaN and the infinities.
  if (!(x > -32769.0 && x < 32768.0)) raise(kOverflow);
  // Floor leaves rest in 0 to 1 for negative numbers too, so one rule serves both signs: 2.5 stays
  // 2, 3.5 becomes 4, and -2.5 (floor -3, odd) becomes -2.
  double whole = std::floor(x);
  double rest = x - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  // Rounding can still leave the range: 32767.5 passes the first bound but becomes 32768.
  if (whole < -32768.0 || whole > 32767.0) raise(kOverflow);
  return static_cast<long>(whole);
}

long strLen(std::string_view s) {
  return static_cast<long>(s.size());
}

std::string leftStr(std::string_view s, long n) {
  check16(n);
  if (n < 0) raise(kIllegalFunctionCall);
  return copyOf(s.substr(0, clampCount(s, n)));
}

std::string rightStr(std::string_view s, long n) {
  check16(n);
  if (n < 0) raise(kIllegalFunctionCall);
  std::size_t count = clampCount(s, n);
  return copyOf(s.substr(s.size() - count));
}

std::string midStr(std::string_view s, long p, long n) {
  check16(p);
  check16(n);
  if (n < 0) raise(kIllegalFunctionCall);
  if (p < 1) raise(kIllegalFunctionCall);
  std::size_t from = static_cast<std::size_t>(p - 1);
  // Past the end the result is empty; without this test substr would throw std::out_of_range. It
  // cuts an overlong n itself.
  if (from >= s.size()) return std::string();
  return copyOf(s.substr(from, static_cast<std::size_t>(n)));
}

long findStr(std::string_view s, std::string_view pattern) {
  return findStr(1, s, pattern);
}

long findStr(long start, std::string_view s, std::string_view pattern) {
  check16(start);
  if (start < 1) raise(kIllegalFunctionCall);
  if (s.empty()) return 0;
  std::size_t from = static_cast<std::size_t>(start - 1);
  // An empty pattern matches where the search starts: in "abc", start 3 gives 3 and start 4 gives
  // 0.
  if (pattern.empty()) return from < s.size() ? start : 0;
  // The length comparison comes first, so that the unsigned subtraction cannot wrap.
  if (pattern.size() > s.size() || from > s.size() - pattern.size()) return 0;
  std::size_t at = s.find(pattern, from);
  return at == std::string_view::npos ? 0 : static_cast<long>(at + 1);
}

std::string upperStr(std::string_view s) {
  std::string result = copyOf(s);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  return result;
}

std::string charStr(long code) {
  check16(code);
  if (code < 0 || code > 255) raise(kIllegalFunctionCall);
  char byte = static_cast<char>(static_cast<unsigned char>(code));
  return copyOf(std::string_view(&byte, 1));
}

long charCode(std::string_view s) {
  if (s.empty()) raise(kIllegalFunctionCall);
  // Through unsigned char, so that bytes from 128 up do not come out negative where char is
  // signed.
  return static_cast<unsigned char>(s[0]);
}

std::string concat(std::string_view a, std::string_view b) {
  if (a.size() + b.size() > static_cast<std::size_t>(kMaxStringLength)) {
    raise(kIllegalFunctionCall);
  }
  try {
    std::string result;
    result.reserve(a.size() + b.size());
    result.append(a);
    result.append(b);
    return result;
  } catch (const std::bad_alloc&) {
    raise(kOutOfStringSpace);
  }
}

bool strEqual(std::string_view a, std::string_view b) {
  return a == b;
}

std::string formatNumber(double x) {
  // Numbers are single precision: print what a float holds.
  float value = static_cast<float>(x);
  std::string result(1, value < 0 ? '-' : ' ');
  float magnitude = std::fabs(value);
  char digits[32];
  // Whole values below ten million print as plain digits; 10000000 goes to the next branch and
  // gives 1E+07. NaN fails both tests.
  if (magnitude < 1e7f && magnitude == std::floor(magnitude)) {
    auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long>(magnitude)).ptr;
    result.append(digits, end);
  } else if (std::isfinite(magnitude)) {
    // Fractions and wide numbers: seven significant digits, exponent form when needed.
    int length = std::snprintf(digits, sizeof digits, "%.7G", static_cast<double>(magnitude));
    result.append(digits, static_cast<std::size_t>(length));
  } else {
    result.append(std::isnan(magnitude) ? "NaN" : "Inf");
  }
  result.push_back(' ');
  return result;
}

}  // namespace quorlen
