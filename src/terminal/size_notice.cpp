/*
 * Computes from the terminal's size how much of the screen fits and where a size notice goes,
 * keeping no state.
 */
#include "terminal/size_notice.h"

#include <algorithm>

#include "base/screen.h"

namespace quorlen {

ScreenLayout screenLayout(int terminalRows, int terminalColumns, bool usesRowTwentyFive) {
  terminalRows = std::max(terminalRows, 0);
  terminalColumns = std::max(terminalColumns, 0);
  const int neededRows = usesRowTwentyFive ? kRows : kScrollRows;
  const bool tooSmall = terminalRows < neededRows || terminalColumns < kColumns;
  ScreenLayout layout;
  // With row 25 in use, 80 x 24 shows 23 rows and the notice on row 24. A 70 x 30 terminal keeps
  // all 25 rows, with the notice on row 26.
  layout.rows = std::max(
      std::min(kRows, tooSmall && terminalRows <= kRows ? terminalRows - 1 : terminalRows), 0);
  layout.columns = std::min(kColumns, terminalColumns);
  if (!tooSmall) return layout;
  layout.neededRows = neededRows;
  if (terminalRows > 0) {
    layout.noticeRow = std::min(terminalRows, kRows + 1);
    layout.notice = " Quorlen needs a terminal of 80 x " + std::to_string(neededRows) + " ";
    layout.notice.resize(std::min(layout.notice.size(), static_cast<std::size_t>(terminalColumns)));
  }
  return layout;
}

}  // namespace quorlen
