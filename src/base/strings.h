// Byte strings with 1-based positions, their primitives and the printed form of numbers.
//
// A string is a std::string used as a sequence of bytes (0..255, no character set) of at most
// kMaxStringLength bytes. Counts and positions are 16-bit values: an argument outside
// -32768..32767 raises 6 (Overflow) before any other test; the other bad arguments raise 5.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorlen {

constexpr long kMaxStringLength = 32767;

// Converts a number kept as a single-precision value to an integer: nearest, halves to even.
// Outside -32768..32767 it raises 6.
long toInteger(double x);

long strLen(std::string_view s);
std::string leftStr(std::string_view s, long n);
std::string rightStr(std::string_view s, long n);
std::string midStr(std::string_view s, long p, long n);
long findStr(std::string_view s, std::string_view pattern);
long findStr(long start, std::string_view s, std::string_view pattern);
std::string upperStr(std::string_view s);
std::string charStr(long code);
long charCode(std::string_view s);
// a + b; raises 5 when the result would be longer than kMaxStringLength.
std::string concat(std::string_view a, std::string_view b);
bool strEqual(std::string_view a, std::string_view b);

// Sign place ("-" or " "), the digits, one trailing space: 12 -> " 12 ", -3 -> "-3 ".
std::string formatNumber(double x);

}  // namespace quorlen
