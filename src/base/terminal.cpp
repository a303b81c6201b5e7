// The screen model drawn with ncursesw, and the terminal's keys turned into PC keys.
//
// Drawing keeps a shadow of what the terminal shows and sends only the cells that differ, and
// only when the program is about to wait for a key or at most about 30 times a second while it
// prints. Between a poll that found no key and the next poll there is no timed frame: a key
// loop redraws its field there, and a frame in the middle of that redraw would make the cursor
// jump. Waiting blocks in ppoll(): the stop signals are blocked everywhere in fetch except
// inside ppoll, so a signal either arrives before the wait (and is seen at once) or wakes it.
//
// Keys: curses turns the sequences that the terminal's description lists into key codes. Any
// other escape sequence (CSI or SS3) is read whole up to its final byte and becomes its PC key
// or nothing; its characters never reach the program. An Escape with nothing after it within
// the escape delay is the Escape key.
//
// Decisions worth knowing:
// - The program runs on the terminal's alternate screen when it has one; when it ends, the last
//   screen is written once more onto the normal screen, so that it stays visible (and in the
//   scroll-back) after the shell prompt returns.
// - A terminal that goes away (poll reports a hang-up or an error, or reads find only the end)
//   ends the program like SIGHUP: a stop request with status 129, thrown at once.
// - SIGQUIT (Ctrl+\) ends the program like the other stop signals, so that it too leaves the
//   terminal in order.

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "base/glyphs.h"
#include "base/stop.h"
#include "base/terminal.h"

namespace quorlen {

namespace {

std::string extended(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

// PC scan codes of the cursor block, plain, with Ctrl and with Alt.
struct CursorKey {
  const char* name;  // extended terminfo name without its modifier suffix
  int plain, ctrl, alt;
};
constexpr CursorKey kCursorKeys[] = {
    {"kUP", 72, 141, 152},  {"kDN", 80, 145, 160},  {"kLFT", 75, 115, 155}, {"kRIT", 77, 116, 157},
    {"kHOM", 71, 119, 151}, {"kEND", 79, 117, 159}, {"kPRV", 73, 132, 153}, {"kNXT", 81, 118, 161},
    {"kIC", 82, 146, 162},  {"kDC", 83, 147, 163},
};

// Function keys: F1-F10 are consecutive, F11 and F12 are not.
int functionScanCode(int n, int firstOfTen, int f11) {
  if (n >= 1 && n <= 10) return firstOfTen + n - 1;
  if (n == 11 || n == 12) return f11 + (n - 11);
  return 0;
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kHangUpStatus = 128 + SIGHUP;
constexpr auto kFrameInterval = std::chrono::milliseconds(33);
constexpr long kPollPauseNanoseconds = 30'000'000;
constexpr int kEmptyWakeupsBeforeHangUp = 3;

void onStopSignal(int signal) {
  requestStop(128 + signal);
}

bool isUtf8Locale() {
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// A capability's string as the terminal is to receive it, without the padding delays
// ("$<5>") that terminfo notes for slow terminals and that are meant for tputs, not the
// terminal.
std::string withoutPadding(const char* s) {
  std::string out;
  for (const char* p = s; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

const char* capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return nullptr;
  return s;
}

// Blocks the stop signals and SIGWINCH for the life of the object.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int s : kStopSignals) sigaddset(&blocked, s);
    sigaddset(&blocked, SIGWINCH);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
  }
  ~SignalBlock() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;
  const sigset_t& previous() const { return previous_; }

 private:
  sigset_t previous_;
};

}  // namespace

std::string pcKeyForCursesKey(int key) {
  if (key >= 0 && key < 256) {
    if (key == 127) return "\x08";     // many terminals send DEL for Backspace
    if (key == 0) return extended(3);  // Ctrl+@ (Ctrl+2 on the PC)
    return std::string(1, static_cast<char>(key));
  }
  switch (key) {
    case KEY_BACKSPACE:
      return "\x08";
    case KEY_ENTER:
      return "\r";
    case KEY_BTAB:
      return extended(15);
    case KEY_UP:
    case KEY_SR:
      return extended(72);
    case KEY_DOWN:
    case KEY_SF:
      return extended(80);
    case KEY_LEFT:
    case KEY_SLEFT:
      return extended(75);
    case KEY_RIGHT:
    case KEY_SRIGHT:
      return extended(77);
    case KEY_HOME:
    case KEY_SHOME:
    case KEY_A1:
      return extended(71);
    case KEY_END:
    case KEY_SEND:
    case KEY_C1:
      return extended(79);
    case KEY_PPAGE:
    case KEY_SPREVIOUS:
    case KEY_A3:
      return extended(73);
    case KEY_NPAGE:
    case KEY_SNEXT:
    case KEY_C3:
      return extended(81);
    case KEY_B2:
      return extended(76);
    case KEY_IC:
    case KEY_SIC:
      return extended(82);
    case KEY_DC:
    case KEY_SDC:
      return extended(83);
    default:
      break;
  }
  // Terminfo numbers the modified function keys in blocks of twelve: plain, Shift, Ctrl,
  // Ctrl+Shift, Alt, Alt+Shift.
  if (key > KEY_F0 && key <= KEY_F(63)) {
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
      default:
        code = functionScanCode(f, 104, 139);
        break;
    }
    return code == 0 ? "" : extended(code);
  }
  return "";
}

std::string pcKeyForExtendedName(std::string_view name) {
  for (const CursorKey& k : kCursorKeys) {
    std::string_view base = k.name;
    if (name.substr(0, base.size()) != base) continue;
    std::string_view suffix = name.substr(base.size());
    if (suffix.empty() || suffix == "2") return extended(k.plain);
    if (suffix.size() != 1) return "";
    switch (suffix[0]) {
      case '3':
      case '4':
      case '7':
        return extended(k.alt);
      case '5':
      case '6':
        return extended(k.ctrl);
      default:
        return "";
    }
  }
  return "";
}

std::string pcKeyForAltKey(int key) {
  // Scan codes of the letter keys, by keyboard row.
  static constexpr std::string_view kLetterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr int kFirstCode[] = {16, 30, 44};
  if (key >= 'A' && key <= 'Z') key += 'a' - 'A';
  for (int row = 0; row < 3; ++row) {
    std::size_t at = kLetterRows[row].find(static_cast<char>(key));
    if (key > 0 && key < 128 && at != std::string_view::npos) {
      return extended(kFirstCode[row] + static_cast<int>(at));
    }
  }
  if (key >= '1' && key <= '9') return extended(120 + key - '1');
  if (key == '0') return extended(129);
  if (key == '-') return extended(130);
  if (key == '=') return extended(131);
  return "";
}

namespace {

constexpr std::size_t kLongestSequence = 32;

bool isParameterByte(char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool isIntermediateByte(char c) {
  return c >= 0x20 && c <= 0x2F;
}
bool isFinalByte(char c) {
  return c >= 0x40 && c <= 0x7E;
}

// The cursor block, in the order of kCursorKeys.
enum CursorBlock { kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete };

// Modifier bits of a sequence's modifier parameter (its value minus 1).
constexpr int kShiftBit = 1;
constexpr int kAltBit = 2;
constexpr int kCtrlBit = 4;

std::string cursorBlockKey(CursorBlock key, int modifiers) {
  const CursorKey& k = kCursorKeys[key];
  if ((modifiers & kAltBit) != 0) return extended(k.alt);
  if ((modifiers & kCtrlBit) != 0) return extended(k.ctrl);
  return extended(k.plain);
}

std::string functionKey(int n, int modifiers) {
  int code = 0;
  if ((modifiers & kAltBit) != 0) {
    code = functionScanCode(n, 104, 139);
  } else if ((modifiers & kCtrlBit) != 0) {
    code = functionScanCode(n, 94, 137);
  } else if ((modifiers & kShiftBit) != 0) {
    code = functionScanCode(n, 84, 135);
  } else {
    code = functionScanCode(n, 59, 133);
  }
  return code == 0 ? "" : extended(code);
}

// The number of a parameter; -1 for one that is not a plain decimal number, 0 when empty.
int parameterValue(std::string_view p) {
  if (p.size() > 4) return -1;
  int value = 0;
  for (char c : p) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

SequenceState escapeSequenceState(std::string_view body) {
  if (body.empty() || (body[0] != '[' && body[0] != 'O')) return SequenceState::kBroken;
  if (body.size() > kLongestSequence) return SequenceState::kBroken;
  std::size_t i = 1;
  // The Linux console sends F1 to F5 as CSI '[' and a letter.
  if (body[0] == '[' && body.size() >= 2 && body[1] == '[') {
    if (body.size() == 2) return SequenceState::kOpen;
    if (body.size() == 3 && isFinalByte(body[2])) return SequenceState::kComplete;
    return SequenceState::kBroken;
  }
  while (i < body.size() && isParameterByte(body[i])) ++i;
  while (i < body.size() && isIntermediateByte(body[i])) ++i;
  if (i == body.size()) return SequenceState::kOpen;
  if (isFinalByte(body[i]) && i + 1 == body.size()) return SequenceState::kComplete;
  return SequenceState::kBroken;
}

std::string pcKeyForEscapeSequence(std::string_view body) {
  if (escapeSequenceState(body) != SequenceState::kComplete) return "";
  const bool csi = body[0] == '[';
  const char final = body.back();
  if (csi && body[1] == '[') {
    return final >= 'A' && final <= 'E' ? functionKey(final - 'A' + 1, 0) : "";
  }
  // Up to two numeric parameters: the key's number (CSI n ~) or 1, and the modifier.
  std::string_view parameters = body.substr(1, body.size() - 2);
  int values[2] = {0, 0};
  int count = 0;
  while (!parameters.empty() || count == 0) {
    if (count == 2) return "";
    std::size_t semicolon = parameters.find(';');
    int value = parameterValue(parameters.substr(0, semicolon));
    if (value < 0) return "";  // private markers, intermediates, sub-parameters
    values[count++] = value;
    if (semicolon == std::string_view::npos) break;
    parameters.remove_prefix(semicolon + 1);
    if (parameters.empty()) return "";
  }
  // The modifier is the second parameter; SS3 may carry it as its only one (ESC O 5 A).
  int number = values[0];
  int modifier = values[1];
  if (!csi && count == 1) {
    number = 0;
    modifier = values[0];
  }
  if (modifier == 0) modifier = 1;
  if (modifier > 8) return "";  // Meta and beyond: no PC key
  const int modifiers = modifier - 1;

  if (final == '~') {
    if (!csi) return "";
    switch (number) {
      case 1:
      case 7:
        return cursorBlockKey(kHome, modifiers);
      case 2:
        return cursorBlockKey(kInsert, modifiers);
      case 3:
        return cursorBlockKey(kDelete, modifiers);
      case 4:
      case 8:
        return cursorBlockKey(kEnd, modifiers);
      case 5:
        return cursorBlockKey(kPageUp, modifiers);
      case 6:
        return cursorBlockKey(kPageDown, modifiers);
      default:
        break;
    }
    if (number >= 11 && number <= 15) return functionKey(number - 10, modifiers);
    if (number >= 17 && number <= 21) return functionKey(number - 11, modifiers);
    if (number == 23 || number == 24) return functionKey(number - 12, modifiers);
    return "";
  }

  // Letter keys carry no number or 1 (CSI 1;5A).
  if (number > 1) return "";
  switch (final) {
    case 'A':
      return cursorBlockKey(kUp, modifiers);
    case 'B':
      return cursorBlockKey(kDown, modifiers);
    case 'C':
      return cursorBlockKey(kRight, modifiers);
    case 'D':
      return cursorBlockKey(kLeft, modifiers);
    case 'H':
      return cursorBlockKey(kHome, modifiers);
    case 'F':
      return cursorBlockKey(kEnd, modifiers);
    case 'E':  // the keypad's 5 without Num Lock
      return modifiers == 0 ? extended(76) : "";
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return functionKey(final - 'P' + 1, modifiers);
    case 'Z':
      return csi && (modifiers & ~kShiftBit) == 0 ? extended(15) : "";
    default:
      break;
  }
  // The keypad in application mode (SS3 only): Enter, the operators and the digits.
  if (!csi && modifiers == 0) {
    if (final == 'M') return "\r";
    if (final == 'X') return "=";
    if (final >= 'j' && final <= 'y') {
      static constexpr std::string_view kKeypad = "*+,-./0123456789";
      return std::string(1, kKeypad[static_cast<std::size_t>(final - 'j')]);
    }
  }
  return "";
}

struct Terminal::Impl {
  SCREEN* screen = nullptr;
  bool active = false;
  bool utf8 = true;
  bool colours = false;
  bool brightByColour = false;  // 16 colours; otherwise bright foregrounds are bold
  bool alternateScreen = false;
  struct sigaction previousHandlers[std::size(kStopSignals)] = {};

  // What the terminal shows.
  std::array<Cell, kRows * kColumns> shown{};
  bool shownValid = false;
  int shownRows = 0;
  int shownColumns = 0;
  int noticeRows = 0;  // the rows the size notice on the terminal asks for; 0 without one
  std::uint64_t drawnVersion = 0;
  std::uint64_t bellsHeard = 0;
  // A poll found no key: the program is in a key loop that is about to redraw (the same cells,
  // as a rule) and poll again. No timed frame until that poll, which draws what there is.
  bool inKeyLoop = false;
  int cursorVisibility = -1;
  int cursorRow = 0;  // where the terminal's cursor was put last
  int cursorColumn = 0;
  std::chrono::steady_clock::time_point lastDraw{};
  // The screen seen last in changed() or flush(); used only inside fetch(), which the console
  // calls right after a flush, to redraw after a resize.
  const Screen* lastScreen = nullptr;

  std::array<short, 128> pairs{};  // colour pair by background * 16 + foreground; 0: not made
  short nextPair = 1;
  std::unordered_map<int, std::string> modifiedKeys;     // dynamic key codes of kUP5 and the like
  std::unordered_map<char32_t, unsigned char> pcByteOf;  // typed characters 128..255
  int emptyWakeups = 0;

  void start();
  void stop();
  short pairFor(int foreground, int background);
  int cursesColour(int pc) const;
  void put(int row, int column, const Cell& cell);
  void draw(const Screen& s);
  void resized();
  int drain(std::deque<std::string>& queue, bool& resizedHere);
  int readSequence(wint_t introducer, std::deque<std::string>& queue, bool& resizedHere);
  int nextInput(wint_t& c, int waitMilliseconds);
  void queueCharacter(wint_t c, std::deque<std::string>& queue);
  void queueKeyCode(int code, std::deque<std::string>& queue);
  void hangUp();
  int lastRowWithText() const;
  void repaintOnNormalScreen(int lastRow);
};

int Terminal::Impl::cursesColour(int pc) const {
  static constexpr int kOrder[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  return kOrder[pc & 7] + ((pc & 8) != 0 && brightByColour ? 8 : 0);
}

short Terminal::Impl::pairFor(int foreground, int background) {
  if (!colours) return 0;
  if (!brightByColour) foreground &= 7;
  int index = background * 16 + foreground;
  if (pairs[index] == 0 && nextPair < COLOR_PAIRS) {
    init_pair(nextPair, static_cast<short>(cursesColour(foreground)),
              static_cast<short>(cursesColour(background)));
    pairs[index] = nextPair++;
  }
  return pairs[index];
}

void Terminal::Impl::put(int row, int column, const Cell& cell) {
  int foreground = cell.attribute & 0x0F;
  int background = (cell.attribute >> 4) & 0x07;
  attr_t attributes = A_NORMAL;
  if ((cell.attribute & 0x80) != 0) attributes |= A_BLINK;
  if (foreground >= 8 && !brightByColour) attributes |= A_BOLD;
  char32_t glyph = glyphCodePoint(cell.byte);
  if (!utf8 && glyph > 0x7E) glyph = cell.byte == 0 || cell.byte == 255 ? U' ' : U'?';
  wchar_t text[2] = {static_cast<wchar_t>(glyph), 0};
  cchar_t c;
  setcchar(&c, text, attributes, pairFor(foreground, background), nullptr);
  mvwadd_wch(stdscr, row - 1, column - 1, &c);
}

void Terminal::Impl::draw(const Screen& s) {
  lastScreen = &s;
  if (!active) return;
  if (shownValid && s.version() == drawnVersion && s.bellsRung() == bellsHeard) return;

  int termRows = std::max(LINES, 0);
  int termColumns = std::max(COLS, 0);
  // Row 25 needs a row of the terminal only once something was written there.
  int neededRows = s.usesRowTwentyFive() ? kRows : kScrollRows;
  bool tooSmall = termRows < neededRows || termColumns < kColumns;
  // A notice goes on the row below the screen when there is one, else on the last row.
  int rows = std::min(kRows, tooSmall && termRows <= kRows ? termRows - 1 : termRows);
  rows = std::max(rows, 0);
  int columns = std::min(kColumns, termColumns);
  const int wantedNotice = tooSmall ? neededRows : 0;
  if (wantedNotice != noticeRows) {
    // The notice comes, goes or asks for other rows: nothing of the old layout may stay.
    werase(stdscr);
    shownValid = false;
  }
  if (rows != shownRows || columns != shownColumns) shownValid = false;
  bool whole = !shownValid;
  bool dirty = whole;

  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const Cell& cell = s.at(row, column);
      Cell& seen = shown[(row - 1) * kColumns + (column - 1)];
      if (!whole && seen == cell) continue;
      put(row, column, cell);
      seen = cell;
      dirty = true;
    }
  }
  shownValid = true;
  shownRows = rows;
  shownColumns = columns;

  // The notice has a row of its own that the cells never touch.
  if (whole && tooSmall && termRows > 0) {
    const std::string notice =
        " Quorlen needs a terminal of 80 x " + std::to_string(neededRows) + " ";
    int noticeRow = std::min(termRows - 1, kRows);
    wattrset(stdscr, A_REVERSE);
    mvwaddnstr(stdscr, noticeRow, 0, notice.c_str(), termColumns);
    wattrset(stdscr, A_NORMAL);
  }
  noticeRows = wantedNotice;

  int row = s.cursorRow();
  int column = std::min(s.cursorColumn(), kColumns);  // column 81 shows on 80
  int visibility = row <= rows && column <= columns ? 1 : 0;
  if (visibility != cursorVisibility) {
    curs_set(visibility);
    cursorVisibility = visibility;
  }
  if (row != cursorRow || column != cursorColumn) dirty = true;
  cursorRow = row;
  cursorColumn = column;

  // A program that rewrites the same text on every pass of a key loop changes the version
  // but nothing on the terminal: then there is nothing to send, and no refresh to compute.
  if (dirty) {
    if (visibility == 1) wmove(stdscr, row - 1, column - 1);
    wnoutrefresh(stdscr);
    doupdate();
  }
  if (s.bellsRung() != bellsHeard) beep();  // one beep for a burst of bells
  bellsHeard = s.bellsRung();
  drawnVersion = s.version();
  lastDraw = std::chrono::steady_clock::now();
}

void Terminal::Impl::resized() {
  werase(stdscr);
  clearok(curscr, TRUE);
  shownValid = false;
  if (lastScreen != nullptr) draw(*lastScreen);
}

void Terminal::Impl::queueCharacter(wint_t c, std::deque<std::string>& queue) {
  if (c < 128) {
    queue.push_back(pcKeyForCursesKey(static_cast<int>(c)));
    return;
  }
  auto at = pcByteOf.find(static_cast<char32_t>(c));
  if (at != pcByteOf.end()) queue.push_back(std::string(1, static_cast<char>(at->second)));
  // Other characters have no PC key; they still count as a key press.
}

void Terminal::Impl::queueKeyCode(int code, std::deque<std::string>& queue) {
  auto at = modifiedKeys.find(code);
  std::string key = at != modifiedKeys.end() ? at->second : pcKeyForCursesKey(code);
  if (!key.empty()) queue.push_back(std::move(key));
}

// The next input from curses, waiting up to `waitMilliseconds` for it when none is there yet.
int Terminal::Impl::nextInput(wint_t& c, int waitMilliseconds) {
  int kind = wget_wch(stdscr, &c);
  if (kind != ERR || waitMilliseconds <= 0) return kind;
  pollfd input{0, POLLIN, 0};
  if (poll(&input, 1, waitMilliseconds) <= 0) return ERR;
  return wget_wch(stdscr, &c);
}

// Reads the rest of an escape sequence that curses did not know (CSI or SS3), whole, and
// queues its PC key if it has one. A sequence that breaks off is dropped; the byte that broke
// it counts as a key of its own. Returns the number of key presses.
int Terminal::Impl::readSequence(wint_t introducer, std::deque<std::string>& queue,
                                 bool& resizedHere) {
  // The parts of one sequence come together; this only bridges a write split in transit. As
  // short as the escape delay, so that Alt+O and a key typed right after it stay two keys.
  constexpr int kSequenceGapMilliseconds = 25;
  std::string body(1, static_cast<char>(introducer));
  int presses = 1;
  for (;;) {
    switch (escapeSequenceState(body)) {
      case SequenceState::kComplete: {
        std::string key = pcKeyForEscapeSequence(body);
        if (!key.empty()) queue.push_back(std::move(key));
        return presses;
      }
      case SequenceState::kBroken:
        return presses;
      case SequenceState::kOpen:
        break;
    }
    wint_t c = 0;
    int kind = nextInput(c, kSequenceGapMilliseconds);
    if (kind == ERR && body.size() == 1) {
      // Nothing after the '[' or 'O': Alt and that key, as typed.
      std::string alt = pcKeyForAltKey(static_cast<int>(introducer));
      if (!alt.empty()) {
        queue.push_back(std::move(alt));
        return presses;
      }
      queue.push_back("\x1b");
      queueCharacter(introducer, queue);
      return presses + 1;
    }
    if (kind == ERR) return presses;  // cut short: dropped
    if (kind == KEY_CODE_YES) {
      if (c == KEY_RESIZE) {
        resized();
        resizedHere = true;
        return presses;
      }
      queueKeyCode(static_cast<int>(c), queue);
      return presses + 1;
    }
    if (c == 27) {
      // A new sequence starts before this one ended: this one is dropped.
      wint_t next = 0;
      int nextKind = wget_wch(stdscr, &next);
      if (nextKind == OK && (next == '[' || next == 'O')) {
        ++presses;
        body.assign(1, static_cast<char>(next));
        introducer = next;
        continue;
      }
      queue.push_back("\x1b");
      if (nextKind == OK) queueCharacter(next, queue);
      if (nextKind == KEY_CODE_YES && next == KEY_RESIZE) {
        resized();
        resizedHere = true;
      } else if (nextKind == KEY_CODE_YES) {
        queueKeyCode(static_cast<int>(next), queue);
      }
      return presses + 2;
    }
    if (c > 0x7E || c < 0x20) {
      queueCharacter(c, queue);
      return presses + 1;
    }
    body += static_cast<char>(c);
  }
}

// Takes every key the terminal has sent so far, without waiting (beyond the short escape delay
// that tells a lone Escape from a key sequence). Returns the number of key presses; sets
// `resizedHere` when the terminal changed its size.
int Terminal::Impl::drain(std::deque<std::string>& queue, bool& resizedHere) {
  int presses = 0;
  for (;;) {
    wint_t c = 0;
    int kind = wget_wch(stdscr, &c);
    if (kind == ERR) break;
    if (kind == KEY_CODE_YES) {
      if (c == KEY_RESIZE) {
        resized();
        resizedHere = true;
        continue;
      }
      ++presses;
      queueKeyCode(static_cast<int>(c), queue);
      continue;
    }
    if (c != 27) {
      ++presses;
      queueCharacter(c, queue);
      continue;
    }
    // Escape: alone, the Escape key; followed at once by '[' or 'O', a key sequence; by another
    // character, Alt and that key.
    wint_t next = 0;
    int nextKind = wget_wch(stdscr, &next);
    if (nextKind == OK && (next == '[' || next == 'O')) {
      presses += readSequence(next, queue, resizedHere);
      continue;
    }
    ++presses;
    if (nextKind == OK) {
      std::string alt = pcKeyForAltKey(static_cast<int>(next));
      if (!alt.empty()) {
        queue.push_back(std::move(alt));
        continue;
      }
    }
    queue.push_back("\x1b");
    if (nextKind == OK) {
      ++presses;
      queueCharacter(next, queue);
    } else if (nextKind == KEY_CODE_YES) {
      if (next == KEY_RESIZE) {
        resized();
        resizedHere = true;
      } else {
        ++presses;
        queueKeyCode(static_cast<int>(next), queue);
      }
    }
  }
  return presses;
}

void Terminal::Impl::hangUp() {
  requestStop(kHangUpStatus);
  checkStop();
}

void Terminal::Impl::start() {
  std::setlocale(LC_CTYPE, "");
  if (!isUtf8Locale()) std::setlocale(LC_CTYPE, "C.UTF-8");
  utf8 = isUtf8Locale();

  // Our handlers go in first, so that ncurses leaves these signals to us.
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked wait must return to look at the request
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    sigaction(kStopSignals[i], &action, &previousHandlers[i]);
  }

  screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
      sigaction(kStopSignals[i], &previousHandlers[i], nullptr);
    }
    const char* type = std::getenv("TERM");
    throw std::runtime_error(std::string("cannot use the terminal (TERM=") +
                             (type != nullptr ? type : "") + ")");
  }
  set_term(screen);
  active = true;
  alternateScreen = capability("smcup") != nullptr && capability("smcup")[0] != '\0';

  cbreak();  // not raw: Ctrl+C still raises SIGINT
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  // No meta(): its "meta mode" makes xterm send Alt+key as an 8-bit character instead of
  // Escape and the key.
  scrollok(stdscr, FALSE);
  idlok(stdscr, TRUE);  // lets a scrolled listing be sent as a scroll
  set_escdelay(25);
  if (has_colors()) {
    start_color();
    colours = true;
    brightByColour = COLORS >= 16;
  }

  for (const CursorKey& k : kCursorKeys) {
    for (const char* suffix : {"", "2", "3", "4", "5", "6", "7"}) {
      std::string name = std::string(k.name) + suffix;
      const char* sequence = capability(name.c_str());
      if (sequence == nullptr) continue;
      int code = key_defined(sequence);
      if (code > 0) modifiedKeys[code] = pcKeyForExtendedName(name);
    }
  }
  for (int b = 128; b < 256; ++b) {
    pcByteOf[glyphCodePoint(static_cast<unsigned char>(b))] = static_cast<unsigned char>(b);
  }
  lastDraw = std::chrono::steady_clock::now() - kFrameInterval;
}

// The last row the terminal shows that holds text (a glyph other than a blank); 0 for none.
// Rows of blanks count as empty even when coloured.
int Terminal::Impl::lastRowWithText() const {
  for (int row = shownRows; row >= 1; --row) {
    for (int column = 1; column <= shownColumns; ++column) {
      char32_t glyph = glyphCodePoint(shown[(row - 1) * kColumns + (column - 1)].byte);
      if (glyph != U' ' && glyph != U'\u00A0') return row;
    }
  }
  return 0;
}

void Terminal::Impl::repaintOnNormalScreen(int lastRow) {
  // Writes the last screen with the terminal's own colour sequences; the rows end with the
  // colours reset, so that the shell's lines below keep theirs.
  const char* setForeground = capability("setaf");
  const char* setBackground = capability("setab");
  const char* resetCapability = capability("sgr0");
  const char* boldCapability = capability("bold");
  const char* blinkCapability = capability("blink");
  const std::string reset = resetCapability != nullptr ? withoutPadding(resetCapability) : "";
  const std::string bold = boldCapability != nullptr ? withoutPadding(boldCapability) : "";
  const std::string blink = blinkCapability != nullptr ? withoutPadding(blinkCapability) : "";
  std::string out;
  for (int row = 1; row <= lastRow; ++row) {
    int current = -1;
    for (int column = 1; column <= shownColumns; ++column) {
      const Cell& cell = shown[(row - 1) * kColumns + (column - 1)];
      if (cell.attribute != current) {
        current = cell.attribute;
        out += reset;
        int foreground = current & 0x0F;
        if (colours && setForeground != nullptr && setBackground != nullptr) {
          out += withoutPadding(tiparm(setForeground, cursesColour(foreground)));
          out += withoutPadding(tiparm(setBackground, cursesColour((current >> 4) & 0x07)));
        }
        if (foreground >= 8 && !brightByColour) out += bold;
        if ((current & 0x80) != 0) out += blink;
      }
      char32_t glyph = glyphCodePoint(cell.byte);
      if (!utf8 && glyph > 0x7E) {
        out += cell.byte == 0 || cell.byte == 255 ? ' ' : '?';
      } else {
        out += glyphUtf8(cell.byte);
      }
    }
    out += reset;
    out += "\r\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

void Terminal::Impl::stop() {
  if (!active) return;
  active = false;
  const int lastRow = lastRowWithText();
  endwin();  // echo, line mode, visible cursor and colours as they were
  if (!shownValid) {
    // Nothing was ever drawn: the terminal shows what it showed before.
  } else if (alternateScreen) {
    // The rows up to the last that holds text, each with its line end: the prompt follows
    // on the next row, and on a terminal of 25 rows nothing of the screen scrolls away.
    repaintOnNormalScreen(lastRow);
  } else {
    // Without an alternate screen the last screen is still there, and endwin left the cursor
    // on the terminal's bottom row. The prompt goes on the row after the last one that holds
    // text; what is below (blank rows, a size notice) is cleared.
    const char* address = capability("cup");
    const char* clearBelow = capability("ed");
    std::string out;
    if (address != nullptr && lastRow < std::max(LINES, 0)) {
      out += withoutPadding(tiparm(address, lastRow, 0));
      if (clearBelow != nullptr) out += withoutPadding(clearBelow);
    } else {
      out += "\r\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  }
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    sigaction(kStopSignals[i], &previousHandlers[i], nullptr);
  }
}

Terminal::Terminal() : impl_(std::make_unique<Impl>()) {
  impl_->start();
}

Terminal::~Terminal() {
  restore();
  if (impl_->screen != nullptr) delscreen(impl_->screen);
}

void Terminal::restore() {
  impl_->stop();
}

void Terminal::changed(const Screen& screen) {
  impl_->lastScreen = &screen;
  if (impl_->inKeyLoop) return;
  if (std::chrono::steady_clock::now() - impl_->lastDraw >= kFrameInterval) impl_->draw(screen);
}

void Terminal::flush(const Screen& screen) {
  impl_->inKeyLoop = false;
  impl_->draw(screen);
}

bool Terminal::fetch(std::deque<std::string>& queue, KeyWait wait) {
  Impl& m = *impl_;
  if (!m.active) return false;
  SignalBlock block;  // from here on the stop signals arrive only inside ppoll
  checkStop();
  m.inKeyLoop = false;
  bool resized = false;
  // Keys typed before a wait for the next press go to the queue but do not end the wait.
  if (m.drain(queue, resized) > 0 && wait != KeyWait::kNextPress) return true;
  if (resized && wait == KeyWait::kUntilKey) return true;
  for (;;) {
    pollfd input{0, POLLIN, 0};
    timespec pause{0, kPollPauseNanoseconds};
    int ready = ppoll(&input, 1, wait == KeyWait::kPoll ? &pause : nullptr, &block.previous());
    if (ready < 0 && errno != EINTR) m.hangUp();
    checkStop();  // a stop signal woke us
    if (ready > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) m.hangUp();
    resized = false;
    int presses = m.drain(queue, resized);
    if (presses > 0) {
      m.emptyWakeups = 0;
      return true;
    }
    // Readable again and again, yet no key: the terminal only has its end to give.
    if (ready <= 0 || resized) {
      m.emptyWakeups = 0;
    } else if (++m.emptyWakeups >= kEmptyWakeupsBeforeHangUp) {
      m.hangUp();
    }
    if (wait == KeyWait::kPoll || (resized && wait == KeyWait::kUntilKey)) {
      m.inKeyLoop = true;
      return true;
    }
  }
}

}  // namespace quorlen
