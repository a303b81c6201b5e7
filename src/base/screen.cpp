#include "base/screen.h"

#include <algorithm>

#include "base/errors.h"

namespace quorlen {

namespace {

constexpr int kTabWidth = 8;

void checkRange(long value, long low, long high) {
  if (value < low || value > high) throw RunTimeError(kIllegalFunctionCall);
}

}  // namespace

Screen::Screen() {
  cells_.fill(Cell{});
}

unsigned char Screen::attribute() const {
  int blink = foreground_ >= 16 ? 0x80 : 0;
  return static_cast<unsigned char>(blink | (background_ % 8) * 16 | (foreground_ % 16));
}

int Screen::takeBells() {
  int n = bells_;
  bells_ = 0;
  return n;
}

std::string Screen::rowBytes(int row) const {
  std::string bytes(kColumns, ' ');
  for (int column = 1; column <= kColumns; ++column)
    bytes[column - 1] = static_cast<char>(at(row, column).byte);
  return bytes;
}

void Screen::clearScreen() {
  fillRows(1, kRows);
  usesRow25_ = false;
  row_ = 1;
  column_ = 1;
  ++version_;
}

void Screen::setColor(long foreground) {
  checkRange(foreground, 0, 31);
  foreground_ = static_cast<int>(foreground);
}

void Screen::setColor(long foreground, long background) {
  checkRange(foreground, 0, 31);
  checkRange(background, 0, 15);
  foreground_ = static_cast<int>(foreground);
  background_ = static_cast<int>(background);
}

void Screen::moveCursor(long row, long column) {
  checkRange(row, 1, kRows);
  checkRange(column, 1, kColumns);
  row_ = static_cast<int>(row);
  column_ = static_cast<int>(column);
  ++version_;
}

void Screen::printText(std::string_view s) {
  // An item that does not fit in the rest of the line starts on a new one, unless the cursor
  // already stands at the start of a line; a longer item then simply wraps.
  std::size_t room = static_cast<std::size_t>(kColumns - (column_ - 1));
  if (s.size() > room && column_ != 1) lineEnd();
  for (char c : s) writeByte(static_cast<unsigned char>(c));
}

void Screen::printLine(std::string_view s) {
  printText(s);
  lineEnd();
}

void Screen::writeByte(unsigned char b) {
  switch (b) {
    case 7:
      ++bells_;
      ++bellsRung_;
      return;
    case 9:
      // Spaces up to the next tab stop (columns 9, 17, ... 81); at column 81 the first space
      // wraps like any glyph, so the tab then fills columns 1 to 8 of the next line.
      do {
        writeGlyph(' ');
      } while ((column_ - 1) % kTabWidth != 0);
      return;
    case 10:
    case 13:
      lineEnd();
      return;
    case 11:
      row_ = 1;
      column_ = 1;
      break;
    case 12:
      fillRows(1, kScrollRows);
      row_ = 1;
      column_ = 1;
      break;
    // The cursor controls stop at the edges: no wrap, and cursor-down never leaves the
    // scrolling region for row 25 (row 25 stays where it is). Right stops at column 80; the
    // logical column 81 stays put, and left from it goes to 79, one left of the visible cursor.
    case 28:
      if (column_ < kColumns) ++column_;
      break;
    case 29:
      column_ = std::max(1, std::min(column_, kColumns) - 1);
      break;
    case 30:
      if (row_ > 1) --row_;
      break;
    case 31:
      if (row_ < kScrollRows) ++row_;
      break;
    default:
      writeGlyph(b);
      return;
  }
  ++version_;
}

void Screen::writeGlyph(unsigned char b) {
  if (column_ > kColumns) lineEnd();
  setCell(index(row_, column_), Cell{b, attribute()});
  if (row_ == kRows) usesRow25_ = true;
  ++column_;
  ++version_;
}

void Screen::lineEnd() {
  if (row_ < kScrollRows) {
    ++row_;
  } else {
    // From row 24 and from row 25 alike the region scrolls and the cursor ends on row 24.
    scrollUp();
    row_ = kScrollRows;
  }
  column_ = 1;
  ++version_;
}

void Screen::scrollUp() {
  top_ = (top_ + 1) % kScrollRows;
  ++cellChanges_;  // every row of the region moved up
  fillRows(kScrollRows, kScrollRows);
}

void Screen::fillRows(int first, int last) {
  const Cell blank{' ', attribute()};
  for (int row = first; row <= last; ++row) {
    // A row is whole in the ring, so it is filled in one go; it counts as one change, and as
    // none when it was blank in this colour already.
    const auto begin = cells_.begin() + static_cast<std::ptrdiff_t>(index(row, 1));
    const auto end = begin + kColumns;
    if (std::all_of(begin, end, [&blank](const Cell& c) { return c == blank; })) continue;
    std::fill(begin, end, blank);
    ++cellChanges_;
  }
}

void Screen::setCell(std::size_t at, Cell cell) {
  if (cells_[at] == cell) return;
  cells_[at] = cell;
  ++cellChanges_;
}

}  // namespace quorlen
