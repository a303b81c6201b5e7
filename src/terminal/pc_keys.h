// The PC keys that a terminal's keys stand for. A PC key is one byte for an ordinary key, or
// 0 and a scan code for an extended key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorlen {

// The PC key (one byte, or 0 and a scan code) for an ncurses key code; "" for keys that have
// none. Ordinary bytes map to themselves, with 127 and KEY_BACKSPACE as Backspace (8).
std::string pcKeyForCursesKey(int key);
// The PC key for a modified cursor-block key by its extended terminfo name ("kUP5" is Ctrl+Up:
// suffix 2 Shift, 3 Alt, 4 Shift+Alt, 5 Ctrl, 6 Shift+Ctrl, 7 Ctrl+Alt; Alt wins over Ctrl,
// Ctrl over Shift, as on the PC); "" for other names.
std::string pcKeyForExtendedName(std::string_view name);
// The extended terminfo names of the cursor-block keys, plain and with each modifier suffix
// ("kUP", "kUP2" ... "kDC7"): those that pcKeyForExtendedName knows.
std::vector<std::string> extendedCursorKeyNames();
// The PC key for Alt and an ordinary key (terminals send Escape and the key): letters, digits,
// '-' and '='; "" for keys without an Alt form.
std::string pcKeyForAltKey(int key);

// The cursor block of the PC keyboard.
enum class CursorBlockKey {
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete
};

// Modifier bits, as terminals number them in their sequences' modifier parameter minus 1.
constexpr int kShiftBit = 1;
constexpr int kAltBit = 2;
constexpr int kCtrlBit = 4;

// A cursor-block key with modifiers: Alt wins over Ctrl, and Shift changes nothing.
std::string pcKeyForCursorBlock(CursorBlockKey key, int modifiers);
// F1 to F12 with modifiers (Alt over Ctrl over Shift); "" for other numbers.
std::string pcKeyForFunctionKey(int n, int modifiers);
// The extended PC key of a scan code: 0 and the code.
std::string extendedPcKey(int scanCode);

}  // namespace quorlen
