// Which part of the screen a terminal shows, and the notice when it is too small.
#include "terminal/size_notice.h"

#include <gtest/gtest.h>

#include <string>

namespace quorlen {
namespace {

TEST(SizeNoticeTest, LayoutByTerminalSizeAndRowTwentyFive) {
  const std::string ask24 = " Quorlen needs a terminal of 80 x 24 ";
  const std::string ask25 = " Quorlen needs a terminal of 80 x 25 ";
  struct Case {
    int terminalRows, terminalColumns;
    bool usesRow25;
    int rows, columns, neededRows, noticeRow;
    std::string notice;
  };
  const Case cases[] = {
      // Big enough: the whole screen, or the 24 rows in use.
      {25, 80, false, 25, 80, 0, 0, ""},
      {25, 80, true, 25, 80, 0, 0, ""},
      {24, 80, false, 24, 80, 0, 0, ""},
      {50, 132, true, 25, 80, 0, 0, ""},
      // Row 25 in use on 24 rows: the notice takes the last row.
      {24, 80, true, 23, 80, 25, 24, ask25},
      // Too short or too narrow: the notice on the row below the screen, or on the last row.
      {23, 80, false, 22, 80, 24, 23, ask24},
      {30, 79, true, 25, 79, 25, 26, ask25},
      {26, 79, false, 25, 79, 24, 26, ask24},
      {25, 79, false, 24, 79, 24, 25, ask24},
      {10, 20, false, 9, 20, 24, 10, ask24.substr(0, 20)},
      {1, 80, true, 0, 80, 25, 1, ask25},
      // No terminal to speak of: nothing shown, nowhere to say so.
      {0, 0, false, 0, 0, 24, 0, ""},
      {-1, 80, false, 0, 80, 24, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.terminalRows) + " x " + std::to_string(c.terminalColumns) +
                 (c.usesRow25 ? ", row 25 in use" : ""));
    const ScreenLayout layout = screenLayout(c.terminalRows, c.terminalColumns, c.usesRow25);
    EXPECT_EQ(layout.rows, c.rows);
    EXPECT_EQ(layout.columns, c.columns);
    EXPECT_EQ(layout.neededRows, c.neededRows);
    EXPECT_EQ(layout.noticeRow, c.noticeRow);
    EXPECT_EQ(layout.notice, c.notice);
  }
}

}  // namespace
}  // namespace quorlen
