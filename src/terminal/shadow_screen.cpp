#include "terminal/shadow_screen.h"

#include <algorithm>

#include "base/glyphs.h"
#include "terminal/size_notice.h"

namespace quorlen {

bool ShadowScreen::draw(const Screen& s, int terminalRows, int terminalColumns, CellSink& sink) {
  if (valid_ && s.version() == drawnVersion_ && s.bellsRung() == bellsHeard_) return false;

  const ScreenLayout layout = screenLayout(terminalRows, terminalColumns, s.usesRowTwentyFive());
  if (layout.neededRows != noticeRows_) {
    // The notice comes, goes or asks for other rows: nothing of the old layout may stay.
    sink.erase();
    valid_ = false;
  }
  if (layout.rows != rows_ || layout.columns != columns_) valid_ = false;
  const bool whole = !valid_;
  bool dirty = whole;

  for (int row = 1; row <= layout.rows; ++row) {
    for (int column = 1; column <= layout.columns; ++column) {
      const Cell& cell = s.at(row, column);
      Cell& seen = cells_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
      if (!whole && seen == cell) continue;
      sink.put(row, column, cell);
      seen = cell;
      dirty = true;
    }
  }
  valid_ = true;
  rows_ = layout.rows;
  columns_ = layout.columns;

  // The notice has a row of its own that the cells never touch.
  if (whole && layout.noticeRow > 0) sink.notice(layout.noticeRow, layout.notice);
  noticeRows_ = layout.neededRows;

  const int row = s.cursorRow();
  const int column = std::min(s.cursorColumn(), kColumns);  // column 81 shows on 80
  const int visibility = row <= layout.rows && column <= layout.columns ? 1 : 0;
  if (visibility != cursorVisibility_) {
    sink.showCursor(visibility == 1);
    cursorVisibility_ = visibility;
  }
  if (row != cursorRow_ || column != cursorColumn_) dirty = true;
  cursorRow_ = row;
  cursorColumn_ = column;

  // A program that rewrites the same text on every pass of a key loop changes the version
  // but nothing on the terminal: then there is nothing to send, and no refresh to compute.
  if (dirty) sink.send(row, column, visibility == 1);
  if (s.bellsRung() != bellsHeard_) sink.bell();  // one bell for a burst of bells
  bellsHeard_ = s.bellsRung();
  drawnVersion_ = s.version();
  return true;
}

void ShadowScreen::forget(CellSink& sink) {
  sink.erase();
  sink.forgetShown();
  valid_ = false;
}

int ShadowScreen::lastRowWithText() const {
  for (int row = rows_; row >= 1; --row) {
    for (int column = 1; column <= columns_; ++column) {
      const char32_t glyph = glyphCodePoint(at(row, column).byte);
      if (glyph != U' ' && glyph != U'\u00A0') return row;
    }
  }
  return 0;
}

}  // namespace quorlen
