/*
 * Reads one input from curses and, if none is there, polls descriptor 0 once before a second read.
 */
#include "terminal/curses_input.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <poll.h>

namespace quorlen {

namespace {

TerminalInput taken(int kind, wint_t c) {
  using Kind = TerminalInput::Kind;
  // The return kind must decide, as key codes and characters can share numbers.
  if (kind == KEY_CODE_YES) {
    if (c == KEY_RESIZE) return {Kind::kResize, 0};
    return {Kind::kKeyCode, static_cast<std::uint32_t>(c)};
  }
  if (kind == OK) return {Kind::kCharacter, static_cast<std::uint32_t>(c)};
  return {};
}

}  // namespace

TerminalInput CursesInput::next(int waitMilliseconds) {
  wint_t c = 0;
  int kind = wget_wch(stdscr, &c);
  // Curses may hold input that poll cannot see, so reading comes first.
  if (kind == ERR && waitMilliseconds > 0) {
    pollfd input{0, POLLIN, 0};
    if (poll(&input, 1, waitMilliseconds) > 0) kind = wget_wch(stdscr, &c);
  }
  return taken(kind, c);
}

}  // namespace quorlen
