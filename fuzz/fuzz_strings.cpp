// The string primitives with arbitrary arguments: each either gives a result that keeps its
// contract or raises one of its error numbers.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/strings.h"
#include "fuzz_check.h"

using namespace quorlen;

namespace {

long takeNumber(const uint8_t*& data, size_t& size) {
  int32_t v = 0;
  size_t n = size < 4 ? size : 4;
  std::memcpy(&v, data, n);
  data += n;
  size -= n;
  // Mostly small values near the edges, sometimes anything.
  if ((v & 0x300) != 0) return static_cast<long>(static_cast<int8_t>(v & 0xff));
  return static_cast<long>(v >> 10);
}

bool allowed(int number) { return number == 5 || number == 6 || number == 14; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  uint8_t op = data[0];
  ++data;
  --size;
  long a = takeNumber(data, size);
  long b = takeNumber(data, size);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::string_view s = rest.substr(0, rest.size() / 2);
  std::string_view t = rest.substr(rest.size() / 2);
  try {
    switch (op % 10) {
      case 0: {
        std::string r = leftStr(s, a);
        FUZZ_CHECK(a >= 0);
        FUZZ_CHECK(r == s.substr(0, static_cast<size_t>(a)));
        break;
      }
      case 1: {
        std::string r = rightStr(s, a);
        FUZZ_CHECK(a >= 0);
        size_t n = std::min(s.size(), static_cast<size_t>(a));
        FUZZ_CHECK(r == s.substr(s.size() - n));
        break;
      }
      case 2: {
        std::string r = midStr(s, a, b);
        FUZZ_CHECK(a >= 1 && b >= 0);
        if (static_cast<size_t>(a) > s.size()) {
          FUZZ_CHECK(r.empty());
        } else {
          FUZZ_CHECK(r == s.substr(static_cast<size_t>(a - 1), static_cast<size_t>(b)));
        }
        break;
      }
      case 3: {
        long p = findStr(a, s, t);
        FUZZ_CHECK(a >= 1);
        if (p != 0) {
          FUZZ_CHECK(p >= a && s.substr(static_cast<size_t>(p - 1), t.size()) == t);
        }
        if (p == 0 && !s.empty() && static_cast<size_t>(a) <= s.size()) {
          FUZZ_CHECK(s.find(t, static_cast<size_t>(a - 1)) == std::string_view::npos);
        }
        break;
      }
      case 4: {
        std::string r = upperStr(s);
        FUZZ_CHECK(r.size() == s.size());
        for (size_t i = 0; i < r.size(); ++i) {
          unsigned char c = static_cast<unsigned char>(s[i]);
          unsigned char u = static_cast<unsigned char>(r[i]);
          FUZZ_CHECK(c >= 'a' && c <= 'z' ? u == c - 32 : u == c);
        }
        break;
      }
      case 5: {
        std::string r = charStr(a);
        FUZZ_CHECK(a >= 0 && a <= 255 && r.size() == 1);
        break;
      }
      case 6: {
        long c = charCode(s);
        FUZZ_CHECK(!s.empty() && c == static_cast<unsigned char>(s[0]));
        break;
      }
      case 7: {
        std::string r = concat(s, t);
        FUZZ_CHECK(r.size() == s.size() + t.size() && r.size() <= 32767);
        break;
      }
      case 8: {
        std::string r = formatNumber(static_cast<double>(a));
        FUZZ_CHECK(r.size() >= 3 && r.back() == ' ');
        FUZZ_CHECK(r[0] == (a < 0 ? '-' : ' '));
        break;
      }
      default: {
        FUZZ_CHECK(strEqual(s, t) == (s == t));
        FUZZ_CHECK(strLen(s) == static_cast<long>(s.size()) || s.size() > 32767);
        break;
      }
    }
  } catch (const RunTimeError& e) {
    FUZZ_CHECK(allowed(e.number()));
  }
  return 0;
}
