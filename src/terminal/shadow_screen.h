// A shadow of what the terminal shows, so that drawing the screen sends only the cells that
// differ, and nothing at all when nothing does.
#pragma once

#include <array>
#include <cstdint>

#include "base/screen.h"
#include "terminal/cell_sink.h"

namespace quorlen {

class ShadowScreen {
 public:
  // Draws `screen` on a terminal of `terminalRows` x `terminalColumns` through `sink`: the cells
  // that changed, or everything after a change of layout (the size notice comes, goes or asks
  // for other rows) or of size. Returns false when it did not look, because neither the screen
  // nor its bells changed since the last draw.
  bool draw(const Screen& screen, int terminalRows, int terminalColumns, CellSink& sink);
  // The terminal lost what it showed (it changed its size): blanks it, and the next draw sends
  // everything.
  void forget(CellSink& sink);

  // Something was drawn and the shadow holds what the terminal shows.
  bool drawn() const { return valid_; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  const Cell& at(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
  }
  // The last row shown that holds text (a glyph other than a blank); 0 for none. Rows of blanks
  // count as empty even when coloured.
  int lastRowWithText() const;

 private:
  std::array<Cell, kRows * kColumns> cells_{};
  bool valid_ = false;
  int rows_ = 0;
  int columns_ = 0;
  int noticeRows_ = 0;  // the rows the notice on the terminal asks for; 0 without one
  std::uint64_t drawnVersion_ = 0;
  std::uint64_t bellsHeard_ = 0;
  int cursorVisibility_ = -1;
  int cursorRow_ = 0;  // where the terminal's cursor was put last
  int cursorColumn_ = 0;
};

}  // namespace quorlen
