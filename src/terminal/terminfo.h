// The terminal's description (terminfo): what the terminal of TERM can do.
#pragma once

#include <optional>
#include <string>

#include "terminal/last_screen.h"

namespace quorlen {

// A string capability of the terminal curses has set up; nullptr when the description lacks it
// or cancels it.
const char* terminfoString(const char* name);

// False when TERM names a known terminal that cannot place its cursor (dumb, hard-copy). An
// unknown TERM is left to the terminal front end, which refuses it itself. Reads the
// description for descriptor `fd` and lets it go again.
bool terminalCanPlaceCursor(int fd);

// A capability's string with its parameters put in, as curses computes them.
std::string expandTerminfoParameters(const std::string& capability, int p1, int p2 = 0);

// The capabilities of the terminal curses has set up.
class TerminfoCapabilities : public TerminalCapabilities {
 public:
  std::optional<std::string> string(const char* name) const override;
  std::optional<std::string> withParameters(const char* name, int p1, int p2) const override;
};

}  // namespace quorlen
