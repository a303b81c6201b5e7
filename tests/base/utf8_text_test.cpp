#include "base/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quorlen {
namespace {

using namespace std::string_literals;

TEST(Utf8TextTest, WholeCharactersStayAndStrayBytesAreEscaped) {
  const struct {
    std::string text;
    std::string shown;
  } table[] = {
      {"plain ASCII\\", "plain ASCII\\"},
      {"\xC2\xB2 \xE2\x86\x92 \xF0\x9D\x91\x96", "\xC2\xB2 \xE2\x86\x92 \xF0\x9D\x91\x96"},
      {"\xF0", "\\xF0"},                             // the lead of a 4-byte character alone
      {"\xF0\x9D\x91", "\\xF0\\x9D\\x91"},           // cut before its last byte
      {"a\xC2", "a\\xC2"},                           // cut at the end
      {"\xC2z", "\\xC2z"},                           // a lead without its continuation
      {"\x80\xBF", "\\x80\\xBF"},                    // continuations alone
      {"\xC0\xAF", "\\xC0\\xAF"},                    // an overlong form of /
      {"\xE0\x80\xAF", "\\xE0\\x80\\xAF"},           // overlong in three bytes
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // above U+10FFFF
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},      // U+10FFFF itself
      {"\xFC\xC1\xF8", "\\xFC\\xC1\\xF8"},           // the single bytes of program text
      {"\x00\x1F"s, "\x00\x1F"s},                    // control characters are characters
  };
  for (const auto& row : table) {
    EXPECT_EQ(validUtf8(row.text), row.shown) << row.shown;
  }
}

TEST(Utf8TextTest, CharacterLengthTakesTheWholeSequence) {
  const std::string text = "a\xCE\xB8\xE2\x89\xA0\xF0\x9D\x91\x96\xF0!";
  EXPECT_EQ(characterLength(text, 0), 1u);
  EXPECT_EQ(characterLength(text, 1), 2u);
  EXPECT_EQ(characterLength(text, 2), 1u);  // inside a character: a byte alone
  EXPECT_EQ(characterLength(text, 3), 3u);
  EXPECT_EQ(characterLength(text, 6), 4u);
  EXPECT_EQ(characterLength(text, 10), 1u);
}

}  // namespace
}  // namespace quorlen
