// Which part of the 80 x 25 screen a terminal of a given size shows, and the notice that asks
// for a bigger terminal when it is too small.
#pragma once

#include <string>

namespace quorlen {

struct ScreenLayout {
  int rows = 0;        // screen rows shown, from row 1
  int columns = 0;     // screen columns shown, from column 1
  int neededRows = 0;  // the rows the notice asks for; 0 when the terminal is big enough
  int noticeRow = 0;   // the terminal row (from 1) of the notice; 0 for none
  std::string notice;  // the notice's text, cut to the terminal's width
};

// A terminal of 80 columns and 24 rows is enough until row 25 holds a glyph, then 25 rows are
// needed. A terminal too small shows what fits and a notice on a row of its own: the row below
// the screen when there is one, else the terminal's last row.
ScreenLayout screenLayout(int terminalRows, int terminalColumns, bool usesRowTwentyFive);

}  // namespace quorlen
