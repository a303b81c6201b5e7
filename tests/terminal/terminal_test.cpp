/*
 * Checks, table by table, how key input is turned into PC key strings: one byte for a character, a
 * zero byte and a code for an extended key, and an empty string for no key. The inputs are curses
 * key numbers, extended key names, characters typed with Alt, and the bytes that follow an Escape.
 * A last table checks how an unfinished sequence is told from a complete or a broken one. The
 * cases share no state, and no terminal is opened.
 */
#include "terminal/terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "base/console.h"
#include "base/errors.h"
#include "support/wakeups.h"
#include "terminal/escape_sequences.h"
#include "terminal/pc_keys.h"

// After the test framework: curses defines macros with common names.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace quorlen {
namespace {

using namespace std::string_literals;
using namespace std::chrono_literals;

// Builds the two-byte form of an extended key, so ext(72) is the bytes 00 48. The braces give the
// string both characters; built from a C string, it would end at the leading zero.
std::string ext(int code) {
  return std::string{'\0', static_cast<char>(code)};
}

std::string hex(const std::string& key) {
  std::string out;
  char b[4];
  // The unsigned type matters: ext(133) holds byte 85, which as a negative char would be widened
  // and print as ffffff85, cut short by the four-byte buffer.
  for (unsigned char c : key) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

TEST(TerminalKeysTest, CursesKeysAsPcKeys) {
  struct Case {
    int key;
    std::string pc;
  };
  // Curses numbers function keys in groups of twelve per modifier: 1 to 12 plain, 13 Shift+F1, 25
  // Ctrl+F1, 37 Ctrl+Shift+F1, 49 Alt+F1. The PC codes run on for F1 to F10 only, so F10 is 68 but
  // F11 jumps to 133. Key 0 must give the pair 00 03, not an empty string, which would mean no
  // key.
  const Case cases[] = {
      {'a', "a"},
      {'Z', "Z"},
      {13, "\r"},
      {10, "\n"},
      {9, "\t"},
      {27, "\x1b"},
      {8, "\x08"},
      {127, "\x08"},
      {KEY_BACKSPACE, "\x08"},
      {KEY_ENTER, "\r"},
      {0, ext(3)},
      {200, "\xc8"},
      {KEY_UP, ext(72)},
      {KEY_DOWN, ext(80)},
      {KEY_LEFT, ext(75)},
      {KEY_RIGHT, ext(77)},
      {KEY_HOME, ext(71)},
      {KEY_END, ext(79)},
      {KEY_PPAGE, ext(73)},
      {KEY_NPAGE, ext(81)},
      {KEY_IC, ext(82)},
      {KEY_DC, ext(83)},
      {KEY_SLEFT, ext(75)},
      {KEY_SR, ext(72)},
      {KEY_SDC, ext(83)},
      {KEY_BTAB, ext(15)},
      {KEY_F(1), ext(59)},
      {KEY_F(10), ext(68)},
      {KEY_F(11), ext(133)},
      {KEY_F(12), ext(134)},
      {KEY_F(13), ext(84)},   // Shift+F1
      {KEY_F(22), ext(93)},   // Shift+F10
      {KEY_F(23), ext(135)},  // Shift+F11
      {KEY_F(24), ext(136)},
      {KEY_F(25), ext(94)},  // Ctrl+F1
      {KEY_F(34), ext(103)},
      {KEY_F(35), ext(137)},
      {KEY_F(36), ext(138)},
      {KEY_F(37), ext(94)},   // Ctrl+Shift+F1 counts as Ctrl+F1
      {KEY_F(49), ext(104)},  // Alt+F1
      {KEY_F(58), ext(113)},
      {KEY_F(59), ext(139)},
      {KEY_F(60), ext(140)},
      {KEY_RESIZE, ""},
      {KEY_MOUSE, ""},
      {KEY_F(0), ""},
      {-1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(pcKeyForCursesKey(c.key), c.pc) << "key " << c.key;
}

TEST(TerminalKeysTest, ModifiedCursorBlockByExtendedName) {
  struct Case {
    const char* name;
    int code;  // 0: no key
  };
  // The digit at the end of a name is one plus Shift 1, Alt 2 and Ctrl 4. So kUP6 is Ctrl+Shift
  // and counts as Ctrl (141), while kDC7 is Ctrl+Alt and counts as Alt (163). With all three, as
  // in kUP8, there is no key.
  const Case cases[] = {
      {"kUP", 72},    {"kDN", 80},    {"kLFT", 75},   {"kDC2", 83},   {"kUP5", 141},
      {"kDN5", 145},  {"kLFT5", 115}, {"kRIT5", 116}, {"kEND5", 117}, {"kNXT5", 118},
      {"kHOM5", 119}, {"kPRV5", 132}, {"kIC5", 146},  {"kDC5", 147},  {"kHOM3", 151},
      {"kUP3", 152},  {"kPRV3", 153}, {"kLFT3", 155}, {"kRIT3", 157}, {"kEND3", 159},
      {"kDN3", 160},  {"kNXT3", 161}, {"kIC3", 162},  {"kDC3", 163},  {"kUP6", 141},
      {"kUP4", 152},  {"kDC7", 163},  {"kUP8", 0},    {"kUP55", 0},   {"kf1", 0},
      {"", 0},        {"kU", 0},
  };
  for (const Case& c : cases) {
    // Code 0 needs its own branch, since ext(0) is a string of two zero bytes and not the empty
    // string.
    EXPECT_EQ(pcKeyForExtendedName(c.name), c.code == 0 ? "" : ext(c.code)) << c.name;
  }
}

TEST(TerminalKeysTest, AltAndAKey) {
  struct Case {
    int key;
    int code;
  };
  // Letter case makes no difference, and 0 follows 9 as on the keyboard's top row: 1 is 120, 9 is
  // 128, 0 is 129.
  const Case cases[] = {{'q', 16}, {'p', 25},  {'a', 30},  {'A', 30},  {'l', 38},  {'z', 44},
                        {'m', 50}, {'1', 120}, {'9', 128}, {'0', 129}, {'-', 130}, {'=', 131},
                        {'!', 0},  {' ', 0},   {0, 0},     {300, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(pcKeyForAltKey(c.key), c.code == 0 ? "" : ext(c.code)) << c.key;
  }
}

// Sequences as terminals send them, by what follows the Escape. Each is a PC key or nothing;
// the sequences of the keys that once leaked into names are among them.
TEST(TerminalKeysTest, EscapeSequencesAsPcKeys) {
  struct Case {
    const char* body;
    std::string pc;
  };
  // The second parameter carries the modifier as one plus its bits, so 5 is Ctrl and 7 is
  // Ctrl+Alt; 9 is out of range and gives nothing.
  const Case cases[] = {
      {"[A", ext(72)},
      {"OA", ext(72)},
      {"[B", ext(80)},
      {"[C", ext(77)},
      {"[D", ext(75)},
      {"[H", ext(71)},
      {"OH", ext(71)},
      {"[F", ext(79)},
      {"[1~", ext(71)},
      {"[7~", ext(71)},
      {"[4~", ext(79)},
      {"[8~", ext(79)},
      {"[2~", ext(82)},
      {"[3~", ext(83)},
      {"[5~", ext(73)},
      {"[6~", ext(81)},
      {"[1;5A", ext(141)},  // Ctrl+Up
      {"[1;2A", ext(72)},   // Shift+Up
      {"[1;3D", ext(155)},  // Alt+Left
      {"[1;7A", ext(152)},  // Ctrl+Alt+Up: Alt wins
      {"[3;5~", ext(147)},
      {"[5;5~", ext(132)},
      {"O5A", ext(141)},
      {"OP", ext(59)},
      {"OS", ext(62)},
      {"[11~", ext(59)},
      {"[15~", ext(63)},
      {"[17~", ext(64)},
      {"[21~", ext(68)},
      {"[23~", ext(133)},
      {"[24~", ext(134)},
      {"[1;2R", ext(86)},   // Shift+F3
      {"[1;5P", ext(94)},   // Ctrl+F1
      {"[1;3S", ext(107)},  // Alt+F4
      {"[21;2~", ext(93)},
      {"[24;5~", ext(138)},
      {"[15;3~", ext(108)},
      {"[[A", ext(59)},
      {"[[E", ext(63)},  // Linux console F1, F5
      {"[Z", ext(15)},
      {"[E", ext(76)},
      {"OE", ext(76)},
      {"OM", "\r"},
      {"Op", "0"},
      {"Oy", "9"},
      {"Ok", "+"},
      {"OX", "="},
      // Sequences that are no PC key: ignored whole.
      {"[25~", ""},
      {"[200~", ""},
      {"[I", ""},
      {"[O", ""},
      {"[1;9A", ""},
      {"[1;5;2A", ""},
      {"[?1A", ""},
      {"[1:5A", ""},
      {"[2A", ""},
      {"[1 A", ""},
      {"[[F", ""},
      {"[27;5;13~", ""},
      {"[1;", ""},
      {"[", ""},
      {"O", ""},
      {"[1~x", ""},
  };
  for (const Case& c : cases) {
    // Comparing in hex keeps zero and control bytes readable when a case fails.
    EXPECT_EQ(hex(pcKeyForEscapeSequence(c.body)), hex(c.pc)) << c.body;
  }
}

TEST(TerminalKeysTest, EscapeSequenceEndsAtItsFinalByte) {
  struct Case {
    const char* body;
    SequenceState state;
  };
  using S = SequenceState;
  // Complete speaks of the form only, not of a known key. A second [ leaves the sequence open,
  // because the Linux console's function keys have one more byte to come. A digit after a space
  // breaks it, and so does a long run of digits, which keeps an endless sequence from staying
  // open.
  const Case cases[] = {
      {"[", S::kOpen},
      {"[1", S::kOpen},
      {"[1;5", S::kOpen},
      {"[1;5A", S::kComplete},
      {"[21~", S::kComplete},
      {"O", S::kOpen},
      {"OP", S::kComplete},
      {"[[", S::kOpen},
      {"[[A", S::kComplete},
      {"[?1", S::kOpen},
      {"[1 ", S::kOpen},
      {"[1 q", S::kComplete},
      {"[1A2", S::kBroken},
      {"[1 2", S::kBroken},
      {"x", S::kBroken},
      {"[\x01", S::kBroken},
      {"[11111111111111111111111111111111", S::kBroken},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escapeSequenceState(c.body), c.state) << c.body;
  }
}

// A child process on a pseudo-terminal of the given size. The child reports on a pipe of its
}  // namespace
}  // namespace quorlen
