/*
 * Builds the values programs compute with, compares them and writes them as the TI-83 Plus shows
 * them. Value::num rounds its number to 14 digits with round14, and formatNumber rounds again
 * before it picks plain or scientific notation from the digits and exponent that significant
 * returns. formatValue calls itself for the items of lists and matrices and passes the Fix setting
 * down. The last two functions split and count UTF-8 text by its byte patterns.
 */
#include "support/basic/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quorlen::basic {

void fail(ErrorKind kind, const std::string& what) {
  throw BasicError(kind, what);
}

Value Value::num(double x) {
  Value v;
  // Rounding at creation lets operator== compare doubles exactly: 0.1 + 0.2 is stored as 0.3.
  v.number = round14(x);
  return v;
}

Value Value::boolean(bool b) {
  Value v;
  v.kind = Kind::kBool;
  v.truth = b;
  return v;
}

Value Value::str(std::string s) {
  Value v;
  v.kind = Kind::kString;
  v.text = std::move(s);
  return v;
}

Value Value::list(std::vector<Value> items) {
  Value v;
  v.kind = Kind::kList;
  v.items = std::move(items);
  return v;
}

Value Value::undefined(std::string shown) {
  Value v;
  v.kind = Kind::kUndefined;
  v.text = std::move(shown);
  return v;
}

bool Value::operator==(const Value& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case Kind::kNumber:
      return number == other.number;
    case Kind::kBool:
      return truth == other.truth;
    case Kind::kString:
    case Kind::kUndefined:
      return text == other.text;
    case Kind::kList:
    case Kind::kMatrix:
    case Kind::kFunction:
      // Comparing columns tells a 2 by 3 matrix from a 3 by 2 one with the same items.
      return columns == other.columns && items == other.items && number == other.number;
  }
  return false;
}

double round14(double x) {
  // Negative zero becomes plain 0 here; infinities and NaN pass through unchanged.
  if (!std::isfinite(x) || x == 0) return x == 0 ? 0.0 : x;
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.13e", x);
  return std::strtod(buffer, nullptr);
}

namespace {

const char* const kMinus = "\xE2\x81\xBB";     // ⁻
const char* const kExponent = "\xE1\xB4\x87";  // ᴇ

// The digits of |x| rounded to `digits` significant ones, without trailing zeros, and the
// decimal exponent of the first digit.
std::string significant(double x, int digits, int& exponent) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, std::fabs(x));
  std::string mantissa;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.') mantissa += *p;
  }
  // Read from the printed text, so a carry is counted: 9.99999999996 to 10 digits prints as
  // 1.000000000e+01 and gives "1" with exponent 1.
  exponent = std::atoi(p + 1);
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  return mantissa;
}

std::string signed_(bool negative, std::string text) {
  return negative ? kMinus + text : text;
}

}  // namespace

std::string formatNumber(double x, int fix) {
  if (std::isnan(x)) return "nan";
  x = round14(x);
  const bool negative = x < 0;
  if (x == 0) return fix > 0 ? "0." + std::string(static_cast<std::size_t>(fix), '0') : "0";
  if (fix >= 0 && std::fabs(x) < 1e10) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", fix, std::fabs(x));
    std::string text = buffer;
    if (text.rfind("0.", 0) == 0) text.erase(0, 1);
    // A negative number that rounds to nothing but zeros loses its sign, as -0.001 does in Fix 2.
    if (text.find_first_not_of("0.") == std::string::npos) return signed_(false, text);
    return signed_(negative, text);
  }
  int exponent = 0;
  std::string digits = significant(x, 10, exponent);
  // The last test allows 10 decimals: .0123456789 has 9 digits and exponent -2, 11 in all, and
  // stays plain, while .01234567891 makes 12 and becomes 1.234567891ᴇ⁻2. The unsigned subtraction
  // of a negative exponent wraps round to the right sum.
  if (exponent >= 10 || exponent < -3 || (exponent < 0 && digits.size() - exponent > 11)) {
    std::string text = digits.substr(0, 1);
    if (digits.size() > 1) text += "." + digits.substr(1);
    text += kExponent;
    if (exponent < 0) text += kMinus;
    text += std::to_string(std::abs(exponent));
    return signed_(negative, text);
  }
  // The exponent places the point: 12.5 is "125" with exponent 1, 1200 is "12" with exponent 3 and
  // gets two zeros, .05 is "5" with exponent -2 and gets one zero after the point.
  std::string text;
  if (exponent < 0) {
    text = "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else if (digits.size() <= static_cast<std::size_t>(exponent) + 1) {
    text = digits + std::string(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0');
  } else {
    text = digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
           digits.substr(static_cast<std::size_t>(exponent) + 1);
  }
  return signed_(negative, text);
}

std::string formatValue(const Value& v, int fix) {
  switch (v.kind) {
    case Value::Kind::kNumber:
      return formatNumber(v.number, fix);
    case Value::Kind::kBool:
      return v.truth ? "true" : "false";
    case Value::Kind::kString:
    case Value::Kind::kUndefined:
      return v.text;
    case Value::Kind::kList: {
      std::string out = "{";
      for (std::size_t i = 0; i < v.items.size(); ++i) {
        if (i > 0) out += ' ';
        out += formatValue(v.items[i], fix);
      }
      return out + "}";
    }
    case Value::Kind::kMatrix: {
      std::string out = "[";
      for (std::size_t r = 0; r < v.rows(); ++r) {
        out += "[";
        for (std::size_t c = 0; c < v.columns; ++c) {
          if (c > 0) out += ' ';
          out += formatValue(v.items[r * v.columns + c], fix);
        }
        out += "]";
      }
      return out + "]";
    }
    case Value::Kind::kFunction:
      return "Func";
  }
  return "";
}

std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut off by the end of the text gives a shorter last piece; n stays at least 1, so
    // the loop advances.
    if (i + n > text.size()) n = text.size() - i;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

std::size_t characterCount(const std::string& text) {
  std::size_t count = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted, so well-formed text gives
  // characters(text).size().
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace quorlen::basic
