#include "base/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "support/outcomes.h"

namespace quorlen {
namespace {

std::string trimmed(const Screen& s, int row) {
  std::string r = s.rowBytes(row);
  return r.substr(0, r.find_last_not_of(' ') + 1);
}

void expectCursor(const Screen& s, int row, int column) {
  EXPECT_EQ(s.cursorRow(), row);
  EXPECT_EQ(s.cursorColumn(), column);
}

using testing::errorOf;

TEST(ScreenTest, StartsBlankGreyOnBlackAtTopLeft) {
  Screen s;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      ASSERT_EQ(s.at(row, column), (Cell{' ', 0x07}));
    }
  }
  expectCursor(s, 1, 1);
  EXPECT_EQ(s.attribute(), 0x07);
}

TEST(ScreenTest, AttributeRule) {
  struct Case {
    long fg, bg;
    int attribute;
  };
  const Case cases[] = {
      {15, 9, 0x1F},  // white on blue
      {7, 8, 0x07},   // background 8 shows as black
      {31, 0, 0x8F},  // blinking white
      {16, 0, 0x80},  // blinking black
      {0, 15, 0x70},  // light grey background
      {14, 4, 0x4E},
  };
  for (const Case& c : cases) {
    Screen s;
    s.setColor(c.fg, c.bg);
    EXPECT_EQ(s.attribute(), c.attribute) << c.fg << " on " << c.bg;
    s.printText("A");
    EXPECT_EQ(s.at(1, 1), (Cell{'A', static_cast<unsigned char>(c.attribute)}));
  }
  Screen s;
  s.setColor(3, 5);
  s.setColor(12);  // the foreground alone leaves the background
  EXPECT_EQ(s.foreground(), 12);
  EXPECT_EQ(s.background(), 5);
}

TEST(ScreenTest, SetColorChecksEveryArgumentFirst) {
  Screen s;
  s.setColor(3, 2);
  EXPECT_EQ(errorOf([&] { s.setColor(32); }), 5);
  EXPECT_EQ(errorOf([&] { s.setColor(-1); }), 5);
  EXPECT_EQ(errorOf([&] { s.setColor(7, 16); }), 5);
  EXPECT_EQ(errorOf([&] { s.setColor(7, -1); }), 5);
  EXPECT_EQ(errorOf([&] { s.setColor(32, 1); }), 5);
  EXPECT_EQ(s.foreground(), 3);
  EXPECT_EQ(s.background(), 2);
  EXPECT_EQ(errorOf([&] { s.setColor(31, 15); }), 0);
  EXPECT_EQ(errorOf([&] { s.setColor(0, 0); }), 0);
}

TEST(ScreenTest, MoveCursorRangeAndErrors) {
  Screen s;
  s.moveCursor(25, 80);
  expectCursor(s, 25, 80);
  const std::pair<long, long> bad[] = {{0, 1}, {26, 1}, {1, 0}, {1, 81}, {-1, 5}, {5, -1}};
  for (auto [row, column] : bad) {
    EXPECT_EQ(errorOf([&, r = row, c = column] { s.moveCursor(r, c); }), 5) << row << "," << column;
    expectCursor(s, 25, 80);
  }
}

TEST(ScreenTest, EightyByteLineLeavesNoEmptyLine) {
  Screen s;
  std::string eighty(80, 'x');
  s.printText(eighty);
  expectCursor(s, 1, 81);  // logical column 81: after the last column
  s.printLine("");
  expectCursor(s, 2, 1);

  Screen t;
  t.printLine(eighty);
  expectCursor(t, 2, 1);
  t.printLine(eighty + "y");
  expectCursor(t, 4, 1);
  EXPECT_EQ(trimmed(t, 3), "y");
}

TEST(ScreenTest, FitRule) {
  Screen s;
  s.moveCursor(3, 79);
  s.printText("abc");  // 3 bytes do not fit in 2 columns
  EXPECT_EQ(trimmed(s, 3), "");
  EXPECT_EQ(trimmed(s, 4), "abc");
  expectCursor(s, 4, 4);

  s.moveCursor(6, 79);
  s.printText("ab");  // exactly fits
  EXPECT_EQ(s.at(6, 79).byte, 'a');
  EXPECT_EQ(s.at(6, 80).byte, 'b');
  expectCursor(s, 6, 81);
  s.printText("");  // nothing to fit: stays after column 80
  expectCursor(s, 6, 81);
  s.printText("c");
  EXPECT_EQ(s.at(7, 1).byte, 'c');

  // Longer than a line: from column 1 it starts in place and wraps byte by byte.
  std::string hundred(100, 'z');
  s.moveCursor(10, 1);
  s.printText(hundred);
  EXPECT_EQ(trimmed(s, 10), std::string(80, 'z'));
  EXPECT_EQ(trimmed(s, 11), std::string(20, 'z'));
  expectCursor(s, 11, 21);
  // ... and from any other column it starts on the next line first.
  s.moveCursor(13, 5);
  s.printText(hundred);
  EXPECT_EQ(trimmed(s, 13), "");
  EXPECT_EQ(trimmed(s, 14), std::string(80, 'z'));
  expectCursor(s, 15, 21);
}

TEST(ScreenTest, TwentyFourthLineScrolls) {
  Screen s;
  s.clearScreen();
  for (int i = 1; i <= 23; ++i) s.printLine(std::string("L").append(std::to_string(i)));
  expectCursor(s, 24, 1);
  EXPECT_EQ(trimmed(s, 1), "L1");
  s.printLine("L24");
  expectCursor(s, 24, 1);
  EXPECT_EQ(trimmed(s, 1), "L2");
  EXPECT_EQ(trimmed(s, 23), "L24");
  EXPECT_EQ(trimmed(s, 24), "");
}

TEST(ScreenTest, RowTwentyFiveNeverScrolls) {
  Screen s;
  s.moveCursor(25, 1);
  s.printText("status");
  s.moveCursor(1, 1);
  for (int i = 1; i <= 60; ++i) s.printLine("line " + std::to_string(i));
  EXPECT_EQ(trimmed(s, 25), "status");
  EXPECT_EQ(trimmed(s, 23), "line 60");
  expectCursor(s, 24, 1);

  // A line end on row 25 scrolls rows 1-24 and lands on row 24.
  s.moveCursor(25, 1);
  s.printLine("x");
  EXPECT_EQ(trimmed(s, 25), "xtatus");
  EXPECT_EQ(trimmed(s, 22), "line 60");
  expectCursor(s, 24, 1);

  // So does the wrap after column 80 of row 25.
  s.moveCursor(25, 80);
  s.printText("a");
  expectCursor(s, 25, 81);
  s.printText("b");
  EXPECT_EQ(s.at(25, 80).byte, 'a');
  EXPECT_EQ(s.at(24, 1).byte, 'b');
  EXPECT_EQ(trimmed(s, 21), "line 60");
  expectCursor(s, 24, 2);
}

// Row 25 counts as used from the first glyph written there until the screen is cleared; moving
// the cursor there, scrolling, form feeds and controls do not use it.
TEST(ScreenTest, RowTwentyFiveIsUsedOnlyOnceAGlyphIsWrittenThere) {
  Screen s;
  for (int i = 1; i <= 60; ++i) s.printLine("line " + std::to_string(i));
  s.moveCursor(25, 1);
  s.printText("\t\x1c\x07\x0c");  // the tab writes spaces: glyphs on row 25
  EXPECT_TRUE(s.usesRowTwentyFive());
  s.clearScreen();
  EXPECT_FALSE(s.usesRowTwentyFive());
  s.moveCursor(25, 80);
  s.printText("\x1c\x1d\x0c");
  s.moveCursor(25, 5);
  s.printLine("");  // a line end from row 25 lands on row 24
  s.printText("on 24");
  EXPECT_FALSE(s.usesRowTwentyFive());
  s.moveCursor(25, 80);
  s.printText(" ");
  EXPECT_TRUE(s.usesRowTwentyFive());
  s.printText("\x0c");  // clears rows 1 to 24 only
  EXPECT_TRUE(s.usesRowTwentyFive());
}

// What the console compares to let a key loop sleep: rewriting what is there, or moving the
// cursor away and back, leaves the look as it was; any change that shows does not.
TEST(ScreenTest, LookChangesOnlyWithWhatShows) {
  Screen s;
  for (int i = 1; i <= 30; ++i) s.printLine("x");
  s.moveCursor(8, 23);
  s.printLine("*.txt");
  const Screen::Look before = s.look();
  s.setColor(7, 0);
  s.moveCursor(8, 23);
  s.printLine("*.txt");  // the same bytes in the same colours
  EXPECT_EQ(s.look(), before);
  s.moveCursor(1, 1);
  s.printText("\x0b");  // cursor home: the cursor changed
  EXPECT_NE(s.look(), before);
  s.moveCursor(9, 1);
  EXPECT_EQ(s.look(), before);

  struct Change {
    const char* name;
    void (*make)(Screen&);
  };
  const Change changes[] = {
      {"another byte",
       [](Screen& t) {
         t.printText("y");
         t.moveCursor(9, 1);
       }},
      {"another colour",
       [](Screen& t) {
         t.setColor(4);
         t.printText(" ");
         t.moveCursor(9, 1);
       }},
      {"a bell", [](Screen& t) { t.printText("\x07"); }},
      {"a scroll",
       [](Screen& t) {
         t.moveCursor(24, 1);
         t.printLine("");
         t.moveCursor(9, 1);
       }},
      {"row 25",
       [](Screen& t) {
         t.moveCursor(25, 80);
         t.printText(" ");
         t.moveCursor(9, 1);
       }},
      {"a clear",
       [](Screen& t) {
         t.clearScreen();
         t.moveCursor(9, 1);
       }},
  };
  for (const Change& c : changes) {
    Screen t = s;
    c.make(t);
    EXPECT_NE(t.look(), before) << c.name;
  }
}

TEST(ScreenTest, WrapOnRowTwentyFourScrolls) {
  Screen s;
  s.moveCursor(1, 1);
  s.printText("top");
  s.moveCursor(24, 80);
  s.printText("a");
  s.printText("b");
  EXPECT_EQ(s.at(23, 80).byte, 'a');
  EXPECT_EQ(s.at(24, 1).byte, 'b');
  EXPECT_EQ(trimmed(s, 1), "");
}

TEST(ScreenTest, ClearAndScrollUseTheCurrentAttribute) {
  Screen s;
  s.setColor(1, 2);
  s.clearScreen();
  EXPECT_EQ(s.at(25, 80), (Cell{' ', 0x21}));
  s.setColor(14, 12);  // background 12 shows as 4
  s.moveCursor(24, 1);
  s.printLine("x");
  EXPECT_EQ(s.at(24, 1), (Cell{' ', 0x4E}));
  EXPECT_EQ(s.at(23, 1), (Cell{'x', 0x4E}));
  EXPECT_EQ(s.at(22, 1), (Cell{' ', 0x21}));
}

TEST(ScreenTest, ControlBytes) {
  struct Case {
    const char* name;
    int row, column;  // cursor before
    std::string text;
    int endRow, endColumn;
  };
  const Case cases[] = {
      {"tab from 1", 5, 1, "\t", 5, 9},       {"tab from 9", 5, 9, "\t", 5, 17},
      {"tab from 12", 5, 12, "\t", 5, 17},    {"tab from 80", 5, 80, "\t", 5, 81},
      {"line feed", 5, 40, "\n", 6, 1},       {"carriage return", 5, 40, "\r", 6, 1},
      {"home", 25, 40, "\x0b", 1, 1},         {"right", 5, 40, "\x1c", 5, 41},
      {"right at 80", 5, 80, "\x1c", 5, 80},  {"left", 5, 40, "\x1d", 5, 39},
      {"left at 1", 5, 1, "\x1d", 5, 1},      {"up", 5, 40, "\x1e", 4, 40},
      {"up at 1", 1, 40, "\x1e", 1, 40},      {"up from 25", 25, 40, "\x1e", 24, 40},
      {"down", 5, 40, "\x1f", 6, 40},         {"down at 24", 24, 40, "\x1f", 24, 40},
      {"down at 25", 25, 40, "\x1f", 25, 40},
  };
  for (const Case& c : cases) {
    Screen s;
    s.moveCursor(c.row, c.column);
    s.printText(c.text);
    EXPECT_EQ(s.cursorRow(), c.endRow) << c.name;
    EXPECT_EQ(s.cursorColumn(), c.endColumn) << c.name;
    if (c.text != "\t") {
      for (int row = 1; row <= kRows; ++row) EXPECT_EQ(trimmed(s, row), "") << c.name;
    }
  }

  // Edges of the logical column 81 (one item, so that the fit rule does not move it first).
  Screen s;
  s.moveCursor(5, 1);
  s.printText(std::string(80, 'x') + "\x1c");
  expectCursor(s, 5, 81);
  // A control byte is an item like any other: alone on column 81 it does not fit.
  s.printText("\x1c");
  expectCursor(s, 6, 2);
  s.moveCursor(6, 1);
  s.printText(std::string(80, 'x') + "\x1d");
  expectCursor(s, 6, 79);
}

TEST(ScreenTest, TabWritesSpacesAndWrapsFromColumn81) {
  Screen s;
  s.moveCursor(2, 1);
  s.printText(std::string(80, 'x'));
  s.moveCursor(2, 3);
  s.setColor(2);
  s.printText("\t");
  EXPECT_EQ(s.rowBytes(2), "xx      " + std::string(72, 'x'));
  EXPECT_EQ(s.at(2, 3).attribute, 0x02);

  // A tab met on the logical column 81 wraps first.
  s.moveCursor(4, 1);
  s.printText(std::string(80, 'y') + "\t");
  expectCursor(s, 5, 9);
  EXPECT_EQ(trimmed(s, 5), "");
}

TEST(ScreenTest, FormFeedClearsRowsOneToTwentyFourOnly) {
  Screen s;
  s.moveCursor(25, 1);
  s.printText("keep");
  s.moveCursor(3, 1);
  s.printText("gone");
  s.setColor(0, 7);
  s.printText("\x0c");
  expectCursor(s, 1, 1);
  EXPECT_EQ(trimmed(s, 3), "");
  EXPECT_EQ(s.at(3, 1).attribute, 0x70);
  EXPECT_EQ(trimmed(s, 25), "keep");
}

TEST(ScreenTest, BellRingsAndWritesNothing) {
  Screen s;
  s.printText(
      "a\x07"
      "b\x07");
  EXPECT_EQ(trimmed(s, 1), "ab");
  EXPECT_EQ(s.bellsRung(), 2u);
  EXPECT_EQ(s.takeBells(), 2);
  EXPECT_EQ(s.takeBells(), 0);
  EXPECT_EQ(s.bellsRung(), 2u);
}

TEST(ScreenTest, OtherControlBytesAndHighBytesAreGlyphs) {
  Screen s;
  std::string glyphs = {'\0', '\x01', '\x08', '\x1b', '\x7f', '\x80', '\xff'};
  s.printText(glyphs);
  EXPECT_EQ(s.rowBytes(1).substr(0, glyphs.size()), glyphs);
  expectCursor(s, 1, 8);
}

TEST(ScreenTest, VersionGrowsOnVisibleChangesOnly) {
  Screen s;
  auto v = s.version();
  s.setColor(4);
  EXPECT_EQ(s.version(), v);
  s.printText("a");
  EXPECT_GT(s.version(), v);
  v = s.version();
  s.moveCursor(3, 3);
  EXPECT_GT(s.version(), v);
}

}  // namespace
}  // namespace quorlen
