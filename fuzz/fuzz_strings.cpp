// The string primitives with arbitrary arguments: each gives exactly the result of its contract,
// or raises exactly the error that its arguments call for (6 for a count or position outside
// 16 bits, then 5 for a bad one).
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/strings.h"
#include "fuzz_check.h"

using namespace quorlen;

namespace {

// Decodes the fuzz input into one operation, two numbers and two strings, then runs the matching
// string primitive against a simple model of it. The expected error is worked out before the call,
// from the arguments alone. A call that returns must match the model's value and have no error
// expected; a call that raises must carry exactly the expected number.
long takeNumber(const uint8_t*& data, size_t& size) {
  int32_t v = 0;
  size_t n = size < 4 ? size : 4;
  std::memcpy(&v, data, n);
  data += n;
  size -= n;
  // Mostly small values near the edges, sometimes anything.
  if ((v & 0x300) != 0) return static_cast<long>(static_cast<int8_t>(v & 0xff));
  // Reached when bits 8 and 9 are both clear. The shift leaves -2097152 to 2097151, wide enough to
  // reach the overflow cases.
  return static_cast<long>(v >> 10);
}

bool wide(long v) {
  return v < -32768 || v > 32767;
}

// The error number a call must raise, or 0 when it must succeed.
int expectedError(int op, long a, long b, std::string_view s, std::string_view t) {
  // The 16-bit test comes first in each numeric case, so it wins when both errors apply: operation
  // 2 with a = 0 and b = 40000 expects overflow, not an illegal call.
  switch (op) {
    case 0:
    case 1:
      return wide(a) ? kOverflow : a < 0 ? kIllegalFunctionCall : 0;
    case 2:
      return wide(a) || wide(b) ? kOverflow : (b < 0 || a < 1) ? kIllegalFunctionCall : 0;
    case 3:
      return wide(a) ? kOverflow : a < 1 ? kIllegalFunctionCall : 0;
    case 5:
      return wide(a) ? kOverflow : (a < 0 || a > 255) ? kIllegalFunctionCall : 0;
    case 6:
      return s.empty() ? kIllegalFunctionCall : 0;
    case 7:
      return s.size() + t.size() > static_cast<size_t>(kMaxStringLength) ? kIllegalFunctionCall : 0;
    default:
      return 0;
  }
}

// findStr as the plain left-to-right scan describes it.
long expectedFind(long start, std::string_view s, std::string_view pattern) {
  // Tested before the pattern, so an empty pattern in an empty text gives 0, not the start
  // position.
  if (s.empty()) return 0;
  size_t from = static_cast<size_t>(start - 1);
  if (pattern.empty()) return from < s.size() ? start : 0;
  // Positions are 1-based outside and 0-based here: start 2, text ABAB and pattern AB begin at
  // index 1, match at index 2 and return 3.
  for (size_t i = from; i + pattern.size() <= s.size(); ++i) {
    if (s.compare(i, pattern.size(), pattern) == 0) return static_cast<long>(i + 1);
  }
  return 0;
}

std::string absDigits(long a) {
  return std::to_string(a < 0 ? -a : a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One operation byte and two four-byte numbers; the strings may then both be empty.
  if (size < 9) return 0;
  const int op = data[0] % 10;
  ++data;
  --size;
  const long a = takeNumber(data, size);
  const long b = takeNumber(data, size);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::string_view s = rest.substr(0, rest.size() / 2);
  std::string_view t = rest.substr(rest.size() / 2);
  const int expected = expectedError(op, a, b, s, t);
  try {
    switch (op) {
      case 0:
        FUZZ_CHECK(leftStr(s, a) == s.substr(0, static_cast<size_t>(a)));
        break;
      case 1: {
        size_t n = std::min(s.size(), static_cast<size_t>(a));
        FUZZ_CHECK(rightStr(s, a) == s.substr(s.size() - n));
        break;
      }
      case 2: {
        std::string r = midStr(s, a, b);
        // Kept apart because substr throws when its start lies beyond the end, while midStr must
        // return an empty string.
        if (static_cast<size_t>(a) > s.size()) {
          FUZZ_CHECK(r.empty());
        } else {
          FUZZ_CHECK(r == s.substr(static_cast<size_t>(a - 1), static_cast<size_t>(b)));
        }
        break;
      }
      case 3:
        FUZZ_CHECK(findStr(a, s, t) == expectedFind(a, s, t));
        if (a == 1) FUZZ_CHECK(findStr(s, t) == expectedFind(1, s, t));
        break;
      case 4: {
        std::string r = upperStr(s);
        FUZZ_CHECK(r.size() == s.size());
        for (size_t i = 0; i < r.size(); ++i) {
          unsigned char c = static_cast<unsigned char>(s[i]);
          unsigned char u = static_cast<unsigned char>(r[i]);
          // Compared as unsigned bytes, and only a to z may change; bytes from 128 up must come
          // back as they were.
          FUZZ_CHECK(c >= 'a' && c <= 'z' ? u == c - 32 : u == c);
        }
        break;
      }
      case 5: {
        std::string r = charStr(a);
        FUZZ_CHECK(r.size() == 1 && static_cast<unsigned char>(r[0]) == a);
        break;
      }
      case 6:
        FUZZ_CHECK(charCode(s) == static_cast<unsigned char>(s[0]));
        break;
      case 7:
        FUZZ_CHECK(concat(s, t) == std::string(s) + std::string(t));
        break;
      case 8:
        // Whole numbers of up to seven digits print as sign place, digits, one space.
        if (a > -10'000'000 && a < 10'000'000) {
          // For example, 42 gives " 42 " and -42 gives "-42 ".
          FUZZ_CHECK(formatNumber(static_cast<double>(a)) ==
                     std::string(a < 0 ? "-" : " ") + absDigits(a) + " ");
        }
        break;
      default:
        FUZZ_CHECK(strEqual(s, t) == (s == t));
        FUZZ_CHECK(strLen(s) == static_cast<long>(s.size()));
        break;
    }
    // Reached only when nothing was raised, so it catches a primitive that accepts arguments it
    // should refuse.
    FUZZ_CHECK(expected == 0);
  } catch (const RunTimeError& e) {
    FUZZ_CHECK(e.number() == expected);
  }
  return 0;
}
