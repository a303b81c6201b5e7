// The interactive front end: the screen drawn on a real terminal with ncursesw, and the
// terminal's keys turned into PC keys. A thin view over the model; it keeps no program state.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/console.h"
#include "base/keys.h"

namespace quorlen {

// The PC key (one byte, or 0 and a scan code) for an ncurses key code; "" for keys that have
// none. Ordinary bytes map to themselves, with 127 and KEY_BACKSPACE as Backspace (8).
std::string pcKeyForCursesKey(int key);
// The PC key for a modified cursor-block key by its extended terminfo name ("kUP5" is Ctrl+Up:
// suffix 2 Shift, 3 Alt, 4 Shift+Alt, 5 Ctrl, 6 Shift+Ctrl, 7 Ctrl+Alt; Alt wins over Ctrl,
// Ctrl over Shift, as on the PC); "" for other names.
std::string pcKeyForExtendedName(std::string_view name);
// The PC key for Alt and an ordinary key (terminals send Escape and the key): letters, digits,
// '-' and '='; "" for keys without an Alt form.
std::string pcKeyForAltKey(int key);

// How far an escape sequence has come. `body` is what followed the Escape: '[' (CSI) or 'O'
// (SS3), parameter bytes and, once complete, the final byte.
enum class SequenceState { kOpen, kComplete, kBroken };
SequenceState escapeSequenceState(std::string_view body);
// The PC key of a complete escape sequence (cursor block, function keys with Shift, Ctrl and
// Alt, the keypad); "" for a sequence that is no PC key, which is then ignored whole.
std::string pcKeyForEscapeSequence(std::string_view body);

class Terminal : public Display, public KeySource {
 public:
  // Takes over the terminal on stdin/stdout and installs the handlers for SIGINT, SIGTERM and
  // SIGHUP, which end the program through a stop request.
  Terminal();
  // Restores the terminal (cursor, colours, echo, line mode). The last screen stays visible
  // without its trailing rows of blanks, and the shell's prompt follows its last row that holds
  // text.
  ~Terminal() override;
  void restore();

  void changed(const Screen& screen) override;
  void flush(const Screen& screen) override;
  bool fetch(std::deque<std::string>& queue, KeyWait wait) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorlen
