/*
 * Loads the terminfo entry for TERM and looks at its cup string.
 */
#include "cli/terminal_check.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <cstdint>

namespace quorlen {

bool terminalCanPlaceCursor(int fd) {
  int found = 0;
  if (setupterm(nullptr, fd, &found) != OK) return found != 0;
  char* move = tigetstr("cup");
  // tigetstr gives -1 as a pointer for a name that is not a string capability, and null for one
  // the entry lacks.
  const bool canMove =
      move != nullptr && move != reinterpret_cast<char*>(std::intptr_t{-1}) && move[0] != '\0';
  del_curterm(cur_term);
  return canMove;
}

}  // namespace quorlen
