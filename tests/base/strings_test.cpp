/*
 * Checks the byte-string functions, rounding to integers, number formatting and the errors they
 * raise, mostly by running tables of inputs against exact results. Each test builds its own data,
 * so the tests share no state and can run in any order. Failing calls run inside errorOf, which
 * turns the thrown error into its number. Numeric arguments follow one pattern: a value outside
 * -32768 to 32767 gives 6, while one that fits but is not allowed gives 5. Literals with the s
 * suffix keep their embedded 0 bytes, which count as ordinary bytes throughout.
 */
#include "base/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/errors.h"
#include "support/outcomes.h"

namespace quorlen {
namespace {

using namespace std::string_literals;

using testing::errorOf;

// Numbers without a message of their own, including 0 and negative ones, share one fallback text.
// The exception's what() must give the same text as errorMessage for the same number.
TEST(ErrorsTest, MessagesByNumber) {
  const std::vector<std::pair<int, std::string>> table = {
      {5, "Illegal function call"},
      {6, "Overflow"},
      {14, "Out of string space"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {54, "Bad file mode"},
      {55, "File already open"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {70, "Permission denied"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      {0, "Unprintable error"},
      {7, "Unprintable error"},
      {-1, "Unprintable error"},
  };
  for (const auto& [number, message] : table) {
    EXPECT_EQ(errorMessage(number), message) << number;
    RunTimeError e(number);
    EXPECT_EQ(e.number(), number);
    EXPECT_EQ(std::string(e.what()), message) << number;
  }
}

// endProgram leaves by an exception and must not return. The literal 2 pins the value of
// kExitKeysRanOut, so changing the constant fails here.
TEST(ErrorsTest, EndProgramThrowsItsStatus) {
  try {
    endProgram(kExitKeysRanOut);
    FAIL() << "endProgram returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 2);
  }
}

// Halves go to the even neighbour, and the range applies after rounding. The two ends therefore
// differ: -32768.5 rounds to -32768 and fits, while 32767.5 rounds to 32768 and overflows.
TEST(StringsTest, ToIntegerRoundsHalvesToEven) {
  const std::vector<std::pair<double, long>> table = {
      {2.5, 2},         {3.5, 4},           {-0.5, 0},          {-1.5, -2}, {-2.5, -2},
      {0.49, 0},        {0.51, 1},          {-0.51, -1},        {7.0, 7},   {32767.0, 32767},
      {32767.4, 32767}, {-32768.0, -32768}, {-32768.5, -32768},
  };
  for (const auto& [x, expected] : table) EXPECT_EQ(toInteger(x), expected) << x;

  // NaN compares false with both bounds, so a range check that only asks whether x is too small or
  // too large would let it through.
  for (double x :
       {32767.5, 32768.0, -32768.6, -32769.0, 1e10, -1e300, std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_EQ(errorOf([&] { toInteger(x); }), kOverflow) << x;
  }
}

// Counts are in bytes, and a count beyond the length yields the whole string instead of an error.
TEST(StringsTest, LeftAndRight) {
  struct Case {
    std::string s;
    long n;
    std::string left, right;
  };
  const std::vector<Case> table = {
      {"abc", 0, "", ""},       {"abc", 1, "a", "c"},
      {"abc", 2, "ab", "bc"},   {"abc", 3, "abc", "abc"},
      {"abc", 5, "abc", "abc"}, {"", 0, "", ""},
      {"", 32767, "", ""},      {"a\0\xfc"s, 2, "a\0"s, "\0\xfc"s},
  };
  for (const auto& c : table) {
    EXPECT_EQ(leftStr(c.s, c.n), c.left) << c.s << " " << c.n;
    EXPECT_EQ(rightStr(c.s, c.n), c.right) << c.s << " " << c.n;
  }
  // A count computed as a length minus one on the empty string is negative.
  const std::vector<std::pair<long, int>> errors = {
      {-1, 5}, {-32768, 5}, {32768, 6}, {-32769, 6}, {100000, 6}};
  // -1 and -32768 fit in 16 bits and give 5; 32768 and -32769 do not and give 6. The lambdas copy
  // n into k because C++17 does not let a lambda capture a structured binding directly.
  for (const auto& [n, number] : errors) {
    EXPECT_EQ(errorOf([k = n] { leftStr("abc", k); }), number) << n;
    EXPECT_EQ(errorOf([k = n] { rightStr("abc", k); }), number) << n;
  }
}

// Positions start at 1. A position past the end gives an empty string, and the count is cut to
// what remains: position 2 with count 99 in "abc" gives "bc".
TEST(StringsTest, Mid) {
  struct Case {
    std::string s;
    long p, n;
    std::string expected;
  };
  const std::vector<Case> table = {
      {"abc", 4, 1, ""},  {"abc", 2, 99, "bc"},     {"abc", 1, 0, ""},  {"", 1, 0, ""},
      {"abc", 2, 1, "b"}, {"abc", 1, 3, "abc"},     {"abc", 3, 1, "c"}, {"abc", 32767, 5, ""},
      {"", 5, 5, ""},     {"abc", 1, 32767, "abc"},
  };
  for (const auto& c : table) {
    EXPECT_EQ(midStr(c.s, c.p, c.n), c.expected) << c.s << " " << c.p << " " << c.n;
  }
  struct Bad {
    long p, n;
    int number;
  };
  // The count is tested before the position; overflow comes before both.
  const std::vector<Bad> errors = {
      {0, 1, 5},     {-3, 1, 5},    {1, -1, 5},      {9, -1, 5},    {0, -1, 5},
      {32768, 1, 6}, {1, 32768, 6}, {-40000, -1, 6}, {0, 40000, 6},
  };
  for (const auto& b : errors) {
    EXPECT_EQ(errorOf([&] { midStr("abc", b.p, b.n); }), b.number) << b.p << " " << b.n;
  }
}

// The result counts from the start of the whole string, not from the search start: "c" sought from
// 4 in "abcabc" is found at 6. 0 means not found. An empty pattern matches at the start position
// only while that lies within the string, so 3 in "abc" gives 3 but 4 gives 0.
TEST(StringsTest, Find) {
  struct Case {
    long start;
    std::string s, pattern;
    long expected;
  };
  const std::vector<Case> table = {
      {1, "abcabc", "c", 3},
      {4, "abcabc", "c", 6},
      {7, "abcabc", "c", 0},
      {6, "abcabc", "c", 6},
      {1, "abcabc", "bc", 2},
      {3, "abcabc", "bc", 5},
      {5, "abcabc", "bc", 5},
      {6, "abcabc", "bc", 0},
      {1, "abcabc", "abcabc", 1},
      {2, "abcabc", "abcabc", 0},
      {1, "ab", "abc", 0},
      {1, "abc", "", 1},
      {3, "abc", "", 3},
      {4, "abc", "", 0},
      {1, "", "", 0},
      {1, "", "a", 0},
      {32767, "abc", "a", 0},
      {1, "abc", "C", 0},
      {1, "aab", "ab", 2},
      {1, "x\0y\xf8"s, "\0y"s, 2},
      {1, "\xfc\xfc"s, "\xfc"s, 1},
  };
  for (const auto& c : table) {
    EXPECT_EQ(findStr(c.start, c.s, c.pattern), c.expected)
        << c.start << " [" << c.s << "] [" << c.pattern << "]";
    // The form without a start must agree with a search from 1.
    if (c.start == 1) {
      EXPECT_EQ(findStr(c.s, c.pattern), c.expected);
    }
  }
  // The start is tested before everything else, even on an empty string.
  for (const auto& [start, number] :
       std::vector<std::pair<long, int>>{{0, 5}, {-1, 5}, {32768, 6}, {-32769, 6}}) {
    EXPECT_EQ(errorOf([from = start] { findStr(from, "abcabc", "c"); }), number) << start;
    EXPECT_EQ(errorOf([from = start] { findStr(from, "", ""); }), number) << start;
  }
}

TEST(StringsTest, UpperChangesOnlyAsciiLetters) {
  EXPECT_EQ(upperStr("If x"), "IF X");
  EXPECT_EQ(upperStr(""), "");
  std::string all;
  // Running through all 256 byte values catches a conversion that follows the locale and alters
  // bytes above 127.
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  std::string up = upperStr(all);
  ASSERT_EQ(up.size(), 256u);
  for (int c = 0; c < 256; ++c) {
    int expected = (c >= 'a' && c <= 'z') ? c - 32 : c;
    // Plain char may be signed, so without the cast bytes from 128 up could compare as negative
    // numbers.
    EXPECT_EQ(static_cast<unsigned char>(up[c]), expected) << c;
  }
}

TEST(StringsTest, CharStrAndCharCode) {
  EXPECT_EQ(charStr(0), "\0"s);
  EXPECT_EQ(charStr(34), "\"");
  EXPECT_EQ(charStr(13), "\r");
  EXPECT_EQ(charStr(255), "\xff");
  for (long code = 0; code < 256; ++code) EXPECT_EQ(charCode(charStr(code)), code);
  EXPECT_EQ(charCode("ABC"), 65);
  EXPECT_EQ(charCode("\xfcx"), 252);

  // 256 and 32767 fit in 16 bits but are no byte value, hence 5; only values beyond 16 bits give
  // 6.
  const std::vector<std::pair<long, int>> errors = {{256, 5},    {-1, 5},    {32767, 5},
                                                    {-32768, 5}, {32768, 6}, {-32769, 6}};
  for (const auto& [code, number] : errors) {
    EXPECT_EQ(errorOf([c = code] { charStr(c); }), number) << code;
  }
  // An empty string has no first byte to return, so this is an error and not 0.
  EXPECT_EQ(errorOf([] { charCode(""); }), 5);
}

// A result may hold at most 32767 bytes: 32766 plus 1 still fits, 32766 plus 2 fails. The error is
// 5, not the 14 of "Out of string space".
TEST(StringsTest, ConcatAndItsLimit) {
  EXPECT_EQ(concat("Title ", "\"A\""), "Title \"A\"");
  EXPECT_EQ(concat("", ""), "");
  EXPECT_EQ(concat("a\0"s, "\0b"s), "a\0\0b"s);
  std::string big(32766, 'x');
  EXPECT_EQ(concat(big, "y").size(), 32767u);
  EXPECT_EQ(concat("", std::string(32767, 'z')).size(), 32767u);
  EXPECT_EQ(errorOf([&] { concat(big, "yz"); }), 5);
  EXPECT_EQ(errorOf([&] { concat(std::string(32767, 'z'), "a"); }), 5);
}

TEST(StringsTest, EqualIsExact) {
  EXPECT_FALSE(strEqual("Then", "THEN"));
  EXPECT_FALSE(strEqual("exit", "exit "));
  // A comparison that stopped at the first 0 byte, as C string functions do, would call these
  // equal.
  EXPECT_FALSE(strEqual("a", "a\0"s));
  EXPECT_TRUE(strEqual("", ""));
  EXPECT_TRUE(strEqual("exit", "exit"));
  EXPECT_EQ(strLen(""), 0);
  EXPECT_EQ(strLen("a\0b"s), 3);
}

// A space stands in for the missing minus sign, and a space always follows. Seven significant
// digits are kept: 9999999 prints in full, while 12345678 has eight and becomes 1.234568E+07.
// Negative zero prints like zero, so the sign cannot come from the sign bit alone.
TEST(StringsTest, FormatNumber) {
  const std::vector<std::pair<double, std::string>> table = {
      {5, " 5 "},
      {-7, "-7 "},
      {100, " 100 "},
      {0, " 0 "},
      {-0.0, " 0 "},
      {12, " 12 "},
      {-3, "-3 "},
      {9999999, " 9999999 "},
      {-1234567, "-1234567 "},
      {2.5, " 2.5 "},
      {-0.25, "-0.25 "},
      {1.0 / 3, " 0.3333333 "},
      {12345678, " 1.234568E+07 "},
  };
  for (const auto& [x, expected] : table) EXPECT_EQ(formatNumber(x), expected) << x;
}

}  // namespace
}  // namespace quorlen
