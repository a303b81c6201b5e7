// The last screen as it stays on the terminal after the program has ended.
#pragma once

#include <optional>
#include <string>

#include "terminal/shadow_screen.h"

namespace quorlen {

// The terminal's string capabilities, by their terminfo names.
class TerminalCapabilities {
 public:
  virtual ~TerminalCapabilities() = default;
  // The capability as the description lists it (padding such as "$<5>" included); nothing
  // when the terminal lacks it.
  virtual std::optional<std::string> string(const char* name) const = 0;
  // The same with its parameters put in.
  virtual std::optional<std::string> withParameters(const char* name, int p1, int p2 = 0) const = 0;
};

// What else the bytes depend on.
struct LastScreenTerminal {
  int rows = 0;          // the terminal's rows
  bool utf8 = true;      // the locale's character set is UTF-8
  bool colours = false;  // the terminal was drawn on in colour
  bool sixteenColours = false;
};

// A capability's string as the terminal is to receive it, without the padding delays ("$<5>")
// that terminfo notes for slow terminals and that are meant for tputs, not the terminal.
std::string withoutPadding(const std::string& capability);

// The bytes to write once curses has ended (echo, line mode, the cursor and the colours are
// back). With an alternate screen, which has gone with the program, the shown rows down to the
// last that holds text are written again onto the normal screen, each with its colours and a
// line end, so that they stay visible (and in the scroll-back) and the prompt follows them;
// on a terminal of 25 rows nothing scrolls away. Without one, the last screen is still there:
// the cursor goes to the row after its last row with text and what is below is cleared.
// Nothing when nothing was drawn.
std::string lastScreenBytes(const ShadowScreen& shown, const LastScreenTerminal& terminal,
                            const TerminalCapabilities& capabilities);

}  // namespace quorlen
