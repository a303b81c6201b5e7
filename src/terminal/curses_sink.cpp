/*
 * Drawing calls change only stdscr, and send brings the terminal up to date with it in one go.
 * Colour pairs are made on first use and kept for the life of the sink. Rows and columns arrive
 * counted from 1 and lose 1 on their way to curses.
 */
#include "terminal/curses_sink.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <string>

#include "terminal/cell_style.h"

namespace quorlen {

static_assert(COLOR_BLACK == 0 && COLOR_RED == 1 && COLOR_GREEN == 2 && COLOR_YELLOW == 3 &&
                  COLOR_BLUE == 4 && COLOR_MAGENTA == 5 && COLOR_CYAN == 6 && COLOR_WHITE == 7,
              "terminalColour() numbers the colours as curses does");

CursesSink::CursesSink(bool utf8, bool colours, bool sixteenColours)
    : utf8_(utf8), colours_(colours), sixteenColours_(sixteenColours) {}

// Foreground 14 on background 1 has index 30 with sixteen colours; with eight, 14 becomes 6 and
// the index 22, while put adds the bold.
short CursesSink::pairFor(int foreground, int background) {
  if (!colours_) return 0;
  if (!sixteenColours_) foreground &= 7;
  const int index = background * 16 + foreground;
  // Pair 0 is curses' default pair, so it can mark an unmade entry; once COLOR_PAIRS is reached,
  // new combinations fall back to it.
  if (pairs_[index] == 0 && nextPair_ < COLOR_PAIRS) {
    init_pair(nextPair_, static_cast<short>(terminalColour(foreground, sixteenColours_)),
              static_cast<short>(terminalColour(background, sixteenColours_)));
    pairs_[index] = nextPair_++;
  }
  return pairs_[index];
}

void CursesSink::erase() {
  werase(stdscr);
}

void CursesSink::forgetShown() {
  clearok(curscr, TRUE);
}

void CursesSink::put(int row, int column, const Cell& cell) {
  attr_t attributes = A_NORMAL;
  if (blinks(cell.attribute)) attributes |= A_BLINK;
  if (showsBold(cell.attribute, sixteenColours_)) attributes |= A_BOLD;
  wchar_t text[2] = {static_cast<wchar_t>(terminalGlyph(cell.byte, utf8_)), 0};
  cchar_t c;
  setcchar(&c, text, attributes,
           pairFor(foregroundOf(cell.attribute), backgroundOf(cell.attribute)), nullptr);
  mvwadd_wch(stdscr, row - 1, column - 1, &c);
}

void CursesSink::notice(int row, std::string_view text) {
  const std::string line(text);
  wattrset(stdscr, A_REVERSE);
  mvwaddnstr(stdscr, row - 1, 0, line.c_str(), static_cast<int>(line.size()));
  // Attributes stay set on the window and would mix into cells put later.
  wattrset(stdscr, A_NORMAL);
}

void CursesSink::showCursor(bool visible) {
  curs_set(visible ? 1 : 0);
}

void CursesSink::send(int row, int column, bool cursorVisible) {
  // Each put moves the window's cursor, so it is placed last, just before the refresh.
  if (cursorVisible) wmove(stdscr, row - 1, column - 1);
  wnoutrefresh(stdscr);
  doupdate();
}

void CursesSink::bell() {
  beep();
}

}  // namespace quorlen
