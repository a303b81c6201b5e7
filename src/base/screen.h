// The 80 x 25 text screen as plain data: cells of a byte and an attribute, the cursor and the
// current colours, with the printing rules of the console. Nothing here touches a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorlen {

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr int kScrollRows = 24;  // rows 1..24 scroll; row 25 never does

struct Cell {
  unsigned char byte = ' ';
  unsigned char attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  Screen();

  // Console operations. setColor and moveCursor check every argument before changing anything
  // and raise RunTimeError 5 on a bad one.
  void clearScreen();
  void setColor(long foreground);
  void setColor(long foreground, long background);
  void moveCursor(long row, long column);
  void printText(std::string_view s);
  void printLine(std::string_view s);

  // Inspection (rows and columns from 1).
  const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
  std::string rowBytes(int row) const;  // the 80 bytes of a row
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }  // logical column 1..81
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  // blink (0x80) | (background mod 8) * 16 | (foreground mod 16)
  unsigned char attribute() const;
  // Grows by one at every change of a cell or of the cursor; lets a view skip unchanged frames.
  std::uint64_t version() const { return version_; }
  // Number of bells rung (byte 7) since the last call; the view beeps for them.
  int takeBells();
  // Number of bells rung since the start; lets a view that only reads the screen beep once
  // for the bells it has not seen yet.
  std::uint64_t bellsRung() const { return bellsRung_; }
  // Row 25 holds a glyph: one was written there since the last clearScreen. Until then a
  // terminal of 24 rows shows all there is.
  bool usesRowTwentyFive() const { return usesRow25_; }
  // What the screen shows, in a form that compares in constant time: the cells (by a count of
  // changes of a cell's byte or attribute), the cursor, the bells and the use of row 25. Equal
  // looks show the same. A cell that changes and changes back makes the looks differ although
  // they show the same; the current colours, which show only in later output, do not count.
  struct Look {
    std::uint64_t cellChanges;
    int row;
    int column;
    std::uint64_t bells;
    bool usesRow25;
    bool operator==(const Look&) const = default;
  };
  Look look() const { return {cellChanges_, row_, column_, bellsRung_, usesRow25_}; }

 private:
  void writeByte(unsigned char b);
  void writeGlyph(unsigned char b);
  void lineEnd();
  void scrollUp();
  void fillRows(int first, int last);
  void setCell(std::size_t at, Cell cell);
  // Rows 1 to 24 are a ring, so that scrolling moves no cells; row 25 is stored last.
  std::size_t index(int row, int column) const {
    int stored = row > kScrollRows ? row - 1 : (top_ + row - 1) % kScrollRows;
    return static_cast<std::size_t>(stored * kColumns + (column - 1));
  }

  std::array<Cell, kRows * kColumns> cells_;
  int top_ = 0;  // where row 1 is stored
  int row_ = 1;
  int column_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  std::uint64_t version_ = 0;
  int bells_ = 0;
  std::uint64_t bellsRung_ = 0;
  bool usesRow25_ = false;
  std::uint64_t cellChanges_ = 0;
};

}  // namespace quorlen
