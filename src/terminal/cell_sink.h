// Where the shadow screen sends what it draws: curses on a real terminal, a recording in tests.
// Rows and columns count from 1.
#pragma once

#include <string_view>

#include "base/screen.h"

namespace quorlen {

class CellSink {
 public:
  virtual ~CellSink() = default;
  // Blanks the whole terminal.
  virtual void erase() = 0;
  // What the terminal shows is not known any more (it changed its size): the next send
  // repaints all of it.
  virtual void forgetShown() = 0;
  virtual void put(int row, int column, const Cell& cell) = 0;
  // The size notice: `text` in reverse video from the row's first column.
  virtual void notice(int row, std::string_view text) = 0;
  virtual void showCursor(bool visible) = 0;
  // Sends what was put since the last send, with the cursor at `row`, `column` when it is
  // visible.
  virtual void send(int row, int column, bool cursorVisible) = 0;
  virtual void bell() = 0;
};

}  // namespace quorlen
