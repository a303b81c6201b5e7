/*
 * Checks how each of the 256 byte values maps to a Unicode character, and how a screen becomes
 * text. The first three tests call the lookups directly, by code point and as UTF-8; the last
 * prints raw bytes to a Screen and compares the whole dump.
 */
#include "base/glyphs.h"

#include <gtest/gtest.h>

#include <string>

namespace quorlen {
namespace {

TEST(GlyphsTest, ControlBytesShowAsPcSymbols) {
  const char32_t expected[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  for (int b = 0; b < 32; ++b) {
    EXPECT_EQ(glyphCodePoint(static_cast<unsigned char>(b)), expected[b]) << "byte " << b;
  }
}

TEST(GlyphsTest, AsciiHouseAndCodePage437) {
  struct Case {
    unsigned char byte;
    char32_t codePoint;
    const char* utf8;
  };
  const Case cases[] = {
      {0, 0x20, " "},          {' ', 0x20, " "},        {'A', 'A', "A"},
      {'~', '~', "~"},         {127, 0x2302, "\u2302"}, {128, 0x00C7, "\u00C7"},
      {155, 0x00A2, "\u00A2"}, {158, 0x20A7, "\u20A7"}, {176, 0x2591, "\u2591"},
      {193, 0x2534, "\u2534"}, {196, 0x2500, "\u2500"}, {219, 0x2588, "\u2588"},
      {224, 0x03B1, "\u03B1"}, {225, 0x00DF, "\u00DF"}, {248, 0x00B0, "\u00B0"},
      {252, 0x207F, "\u207F"}, {254, 0x25A0, "\u25A0"}, {255, 0x00A0, "\u00A0"},
      {1, 0x263A, "\u263A"},   {20, 0x00B6, "\u00B6"},
  };
  for (const Case& c : cases) {
    // The int conversion makes a failure print the byte's number; an unsigned char would print as
    // a raw character.
    EXPECT_EQ(glyphCodePoint(c.byte), c.codePoint) << int{c.byte};
    EXPECT_EQ(glyphUtf8(c.byte), c.utf8) << int{c.byte};
  }
}

TEST(GlyphsTest, EveryByteHasOneGlyphAndNoTwoShare) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int a = 0; a < 256; ++a) {
    EXPECT_FALSE(glyphUtf8(static_cast<unsigned char>(a)).empty());
    // Starting at a + 1 compares each pair once and keeps a byte from being compared with itself.
    for (int b = a + 1; b < 256; ++b) {
      if (a == 0 && b == ' ') continue;  // byte 0 shows as a blank
      EXPECT_NE(glyphCodePoint(static_cast<unsigned char>(a)),
                glyphCodePoint(static_cast<unsigned char>(b)))
          << a << " " << b;
    }
  }
}

TEST(GlyphsTest, DumpIsTwentyFiveStrippedLines) {
  Screen s;
  s.printLine("Hello  ");
  s.moveCursor(3, 1);
  // The zero byte is appended separately because building a string from a literal stops at the
  // first zero.
  s.printText(std::string("\x01\xc9\xcd\xbb") + '\0');  // trailing byte 0 shows as a space
  s.moveCursor(5, 78);
  s.printText("\xff");  // a no-break space is not stripped
  s.moveCursor(25, 1);
  s.printText(std::string(80, 'z'));

  // Rows and columns count from 1: column 78 leaves 77 blanks before the no-break space, and the
  // 19 bare newlines are rows 6 to 24. Hello still heads the dump, so filling row 25 to column 80
  // must not scroll.
  std::string expected = "Hello\n\n\u263A\u2554\u2550\u2557\n\n" + std::string(77, ' ') +
                         "\u00A0\n" + std::string(19, '\n') + std::string(80, 'z') + "\n";
  EXPECT_EQ(dumpScreen(s), expected);

  std::string blank = dumpScreen(Screen{});
  EXPECT_EQ(blank, std::string(25, '\n'));
}

}  // namespace
}  // namespace quorlen
