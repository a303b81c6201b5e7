// The terminal's input as curses delivers it (stdscr, in no-delay mode).
#pragma once

#include "terminal/key_reader.h"

namespace quorlen {

class CursesInput : public InputSource {
 public:
  TerminalInput next(int waitMilliseconds) override;
};

}  // namespace quorlen
