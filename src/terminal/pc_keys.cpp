/*
 * Turns what a terminal delivers into PC key strings: curses key codes, extended terminfo names,
 * keys typed with Alt, and cursor or function keys with modifier bits. One table of scan codes
 * serves the cursor block whether it is looked up by name or by enum value, and one helper numbers
 * the function keys. Nothing is kept between calls, and an empty string means that the key has no
 * PC form.
 */
#include "terminal/pc_keys.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <iterator>

namespace quorlen {

namespace {

// PC scan codes of the cursor block, plain, with Ctrl and with Alt, in the order of
// CursorBlockKey.
struct CursorKey {
  const char* name;  // extended terminfo name without its modifier suffix
  int plain, ctrl, alt;
};
// Rows must stay in the enum's order, because pcKeyForCursorBlock uses the enum value as the
// index. The assertion below checks only the count, so two swapped rows would still compile.
constexpr CursorKey kCursorKeys[] = {
    {"kUP", 72, 141, 152},  {"kDN", 80, 145, 160},  {"kLFT", 75, 115, 155}, {"kRIT", 77, 116, 157},
    {"kHOM", 71, 119, 151}, {"kEND", 79, 117, 159}, {"kPRV", 73, 132, 153}, {"kNXT", 81, 118, 161},
    {"kIC", 82, 146, 162},  {"kDC", 83, 147, 163},
};
static_assert(std::size(kCursorKeys) == static_cast<std::size_t>(CursorBlockKey::kDelete) + 1);

// Each digit is the modifier bits plus 1: "7" is 1 + Alt (2) + Ctrl (4). The empty suffix yields
// the plain name.
constexpr const char* kModifierSuffixes[] = {"", "2", "3", "4", "5", "6", "7"};

// Function keys: F1-F10 are consecutive, F11 and F12 are not.
int functionScanCode(int n, int firstOfTen, int f11) {
  // With 59 as the first code F10 gives 68; with 133 for F11, F12 gives 134. The result 0 stands
  // for no such key.
  if (n >= 1 && n <= 10) return firstOfTen + n - 1;
  if (n == 11 || n == 12) return f11 + (n - 11);
  return 0;
}

}  // namespace

std::string extendedPcKey(int scanCode) {
  // Built from a character list because a C string would end at the leading 0. Codes above 127,
  // such as 141, may be negative as a char, so compare them as unsigned bytes.
  return std::string{'\0', static_cast<char>(scanCode)};
}

std::string pcKeyForCursesKey(int key) {
  // Negative values, such as the ERR of curses, skip this branch, match no case below and end as
  // "".
  if (key >= 0 && key < 256) {
    if (key == 127) return "\x08";          // many terminals send DEL for Backspace
    if (key == 0) return extendedPcKey(3);  // Ctrl+@ (Ctrl+2 on the PC)
    return std::string(1, static_cast<char>(key));
  }
  switch (key) {
    case KEY_BACKSPACE:
      return "\x08";
    case KEY_ENTER:
      return "\r";
    case KEY_BTAB:
      return extendedPcKey(15);
    case KEY_UP:
    // Curses has no shifted up or down code; terminals commonly report those keys as scroll codes,
    // KEY_SR and KEY_SF.
    case KEY_SR:
      return extendedPcKey(72);
    case KEY_DOWN:
    case KEY_SF:
      return extendedPcKey(80);
    case KEY_LEFT:
    case KEY_SLEFT:
      return extendedPcKey(75);
    case KEY_RIGHT:
    case KEY_SRIGHT:
      return extendedPcKey(77);
    case KEY_HOME:
    case KEY_SHOME:
    case KEY_A1:
      return extendedPcKey(71);
    case KEY_END:
    case KEY_SEND:
    case KEY_C1:
      return extendedPcKey(79);
    case KEY_PPAGE:
    case KEY_SPREVIOUS:
    case KEY_A3:
      return extendedPcKey(73);
    case KEY_NPAGE:
    case KEY_SNEXT:
    case KEY_C3:
      return extendedPcKey(81);
    case KEY_B2:
      return extendedPcKey(76);
    case KEY_IC:
    case KEY_SIC:
      return extendedPcKey(82);
    case KEY_DC:
    case KEY_SDC:
      return extendedPcKey(83);
    default:
      break;
  }
  // Terminfo numbers the modified function keys in blocks of twelve: plain, Shift, Ctrl,
  // Ctrl+Shift, Alt, Alt+Shift.
  if (key > KEY_F0 && key <= KEY_F(63)) {
    // KEY_F(27) gives block 2 and f 3, so Ctrl+F3 with code 94 + 2 = 96.
    int n = key - KEY_F0;
    int block = (n - 1) / 12;
    int f = (n - 1) % 12 + 1;
    int code = 0;
    switch (block) {
      case 0:
        code = functionScanCode(f, 59, 133);
        break;
      case 1:
        code = functionScanCode(f, 84, 135);
        break;
      case 2:
      case 3:
        code = functionScanCode(f, 94, 137);
        break;
      // Blocks 4 and 5, as 63 is the highest number let in.
      default:
        code = functionScanCode(f, 104, 139);
        break;
    }
    return code == 0 ? "" : extendedPcKey(code);
  }
  return "";
}

std::string pcKeyForExtendedName(std::string_view name) {
  for (const CursorKey& k : kCursorKeys) {
    std::string_view base = k.name;
    // No base name is the start of another, so the first match is final and a bad suffix can
    // return "" at once.
    if (name.substr(0, base.size()) != base) continue;
    std::string_view suffix = name.substr(base.size());
    if (suffix.empty() || suffix == "2") return extendedPcKey(k.plain);
    if (suffix.size() != 1) return "";
    switch (suffix[0]) {
      case '3':
      case '4':
      case '7':
        return extendedPcKey(k.alt);
      case '5':
      case '6':
        return extendedPcKey(k.ctrl);
      default:
        return "";
    }
  }
  return "";
}

std::vector<std::string> extendedCursorKeyNames() {
  std::vector<std::string> names;
  for (const CursorKey& k : kCursorKeys) {
    for (const char* suffix : kModifierSuffixes) names.push_back(std::string(k.name) + suffix);
  }
  return names;
}

std::string pcKeyForAltKey(int key) {
  // Scan codes of the letter keys, by keyboard row.
  static constexpr std::string_view kLetterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr int kFirstCode[] = {16, 30, 44};
  if (key >= 'A' && key <= 'Z') key += 'a' - 'A';
  for (int row = 0; row < 3; ++row) {
    std::size_t at = kLetterRows[row].find(static_cast<char>(key));
    // The range check keeps out values that the cast to char would fold onto a letter, such as 256
    // + 'q'.
    if (key > 0 && key < 128 && at != std::string_view::npos) {
      // 't' is at index 4 of the first row, so Alt+T gives 16 + 4 = 20.
      return extendedPcKey(kFirstCode[row] + static_cast<int>(at));
    }
  }
  if (key >= '1' && key <= '9') return extendedPcKey(120 + key - '1');
  if (key == '0') return extendedPcKey(129);
  if (key == '-') return extendedPcKey(130);
  if (key == '=') return extendedPcKey(131);
  return "";
}

std::string pcKeyForCursorBlock(CursorBlockKey key, int modifiers) {
  const CursorKey& k = kCursorKeys[static_cast<std::size_t>(key)];
  if ((modifiers & kAltBit) != 0) return extendedPcKey(k.alt);
  if ((modifiers & kCtrlBit) != 0) return extendedPcKey(k.ctrl);
  return extendedPcKey(k.plain);
}

std::string pcKeyForFunctionKey(int n, int modifiers) {
  int code = 0;
  // The order of the tests sets the precedence: Ctrl+Alt+F1 gives 104, not 94.
  if ((modifiers & kAltBit) != 0) {
    code = functionScanCode(n, 104, 139);
  } else if ((modifiers & kCtrlBit) != 0) {
    code = functionScanCode(n, 94, 137);
  } else if ((modifiers & kShiftBit) != 0) {
    code = functionScanCode(n, 84, 135);
  } else {
    code = functionScanCode(n, 59, 133);
  }
  return code == 0 ? "" : extendedPcKey(code);
}

}  // namespace quorlen
