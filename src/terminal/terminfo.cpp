/*
 * Looks up string capabilities in the current terminal's description and turns absent ones into
 * nullptr or nullopt. Apart from terminalCanPlaceCursor, which loads a description itself, the
 * lookups need a terminal set up beforehand.
 */
#include "terminal/terminfo.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <cstdint>

namespace quorlen {

const char* terminfoString(const char* name) {
  const char* s = tigetstr(name);
  // (char*) -1 says that the name is no string capability.
  if (s == nullptr || s == reinterpret_cast<const char*>(std::intptr_t{-1})) return nullptr;
  return s;
}

bool terminalCanPlaceCursor(int fd) {
  int found = 0;
  if (setupterm(nullptr, fd, &found) != OK) return found != 0;
  const char* move = terminfoString("cup");
  const bool canMove = move != nullptr && move[0] != '\0';
  // The string behind move belongs to the description released here, so it has to be tested first.
  del_curterm(cur_term);
  return canMove;
}

std::string expandTerminfoParameters(const std::string& capability, int p1, int p2) {
  // The result lies in a buffer that curses reuses, so it is copied before another expansion can
  // overwrite it.
  const char* expanded = tiparm(capability.c_str(), p1, p2);
  return expanded != nullptr ? expanded : "";
}

std::optional<std::string> TerminfoCapabilities::string(const char* name) const {
  const char* s = terminfoString(name);
  if (s == nullptr) return std::nullopt;
  return std::string(s);
}

std::optional<std::string> TerminfoCapabilities::withParameters(const char* name, int p1,
                                                                int p2) const {
  const char* s = terminfoString(name);
  if (s == nullptr) return std::nullopt;
  return expandTerminfoParameters(s, p1, p2);
}

}  // namespace quorlen
