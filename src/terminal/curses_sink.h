// Drawing on the terminal through curses (stdscr): the PC's colours as colour pairs, bright
// foregrounds as bold where the terminal has eight colours.
#pragma once

#include <array>

#include "terminal/cell_sink.h"

namespace quorlen {

class CursesSink : public CellSink {
 public:
  // Call once curses has set the terminal up; `colours` after start_color().
  CursesSink(bool utf8, bool colours, bool sixteenColours);

  void erase() override;
  void forgetShown() override;
  void put(int row, int column, const Cell& cell) override;
  void notice(int row, std::string_view text) override;
  void showCursor(bool visible) override;
  void send(int row, int column, bool cursorVisible) override;
  void bell() override;

 private:
  short pairFor(int foreground, int background);

  bool utf8_;
  bool colours_;
  bool sixteenColours_;
  std::array<short, 128> pairs_{};  // colour pair by background * 16 + foreground; 0: not made
  short nextPair_ = 1;
};

}  // namespace quorlen
