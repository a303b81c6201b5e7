// The key reader on a scripted terminal: bytes, pauses and resizes in a fixed order.
#include "terminal/key_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

// After the test framework: curses defines macros with common names.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace quorlen {
namespace {

using Kind = TerminalInput::Kind;

// What the terminal sends, in order; a pause is time in which nothing comes.
class ScriptedInput : public InputSource {
 public:
  ScriptedInput& bytes(const std::string& b) {
    for (unsigned char c : b) steps_.push_back({{Kind::kCharacter, c}, 0});
    return *this;
  }
  ScriptedInput& character(char32_t c) {
    steps_.push_back({{Kind::kCharacter, static_cast<std::uint32_t>(c)}, 0});
    return *this;
  }
  ScriptedInput& keyCode(int code) {
    steps_.push_back({{Kind::kKeyCode, static_cast<std::uint32_t>(code)}, 0});
    return *this;
  }
  ScriptedInput& resize() {
    steps_.push_back({{Kind::kResize, 0}, 0});
    return *this;
  }
  ScriptedInput& pause(int milliseconds) {
    steps_.push_back({{}, milliseconds});
    return *this;
  }

  TerminalInput next(int waitMilliseconds) override {
    if (!steps_.empty() && steps_.front().pause > 0) {
      Step& pause = steps_.front();
      if (waitMilliseconds < pause.pause) {
        pause.pause -= waitMilliseconds;  // the wait ends before anything comes
        return {};
      }
      steps_.pop_front();
    }
    if (steps_.empty() || steps_.front().pause > 0) return {};
    const TerminalInput in = steps_.front().input;
    steps_.pop_front();
    return in;
  }
  // Lets the rest of a pause pass; false when the script has ended.
  bool waitForMore() {
    if (!steps_.empty() && steps_.front().pause > 0) steps_.pop_front();
    return !steps_.empty();
  }

 private:
  struct Step {
    TerminalInput input;
    int pause;  // > 0: a pause of this many milliseconds
  };
  std::deque<Step> steps_;
};

// One drain: its PC keys (as hex, one word each) and its count of key presses.
struct Drained {
  std::string keys;
  int presses;
  bool operator==(const Drained&) const = default;
};

void PrintTo(const Drained& d, std::ostream* out) {
  *out << "{\"" << d.keys << "\", " << d.presses << "}";
}

std::string hex(const std::string& key) {
  std::string out;
  char b[4];
  for (unsigned char c : key) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

constexpr int kCtrlUpCode = 600;  // a key code that curses gave kUP5 on this terminal

// Drains as the terminal would be read: once for what is there, then again after each pause.
std::vector<Drained> readAll(ScriptedInput& input, int& resizes) {
  KeyReader reader(input, {{kCtrlUpCode, std::string("\0\x8d", 2)}});
  std::vector<Drained> drains;
  do {
    std::deque<std::string> queue;
    const int presses = reader.drain(queue, [&resizes] { ++resizes; });
    std::string keys;
    for (const std::string& key : queue) {
      if (!keys.empty()) keys += ' ';
      keys += hex(key);
    }
    if (presses > 0 || !queue.empty()) drains.push_back({keys, presses});
  } while (input.waitForMore());
  return drains;
}

TEST(KeyReaderTest, AssemblesKeysFromWhatTheTerminalSends) {
  struct Case {
    const char* name;
    ScriptedInput input;
    std::vector<Drained> drains;
    int resizes = 0;
  };
  const int gap = KeyReader::kSequenceGapMilliseconds;
  Case cases[] = {
      {"plain keys, DEL as Backspace", ScriptedInput().bytes("a\x7f\r"), {{"61 08 0d", 3}}},
      {"a whole sequence", ScriptedInput().bytes("\x1b[1;5A"), {{"008d", 1}}},
      {"a sequence split in transit",
       ScriptedInput().bytes("\x1b[1;").pause(gap - 5).bytes("5A"),
       {{"008d", 1}}},
      {"a sequence cut short: its rest is typed keys",
       ScriptedInput().bytes("\x1b[1;").pause(gap + 100).bytes("5A"),
       {{"", 1}, {"35 41", 2}}},
      {"a resize in mid-sequence drops it and redraws",
       ScriptedInput().bytes("\x1b[1;").resize().bytes("5Az"),
       {{"35 41 7a", 4}},
       1},
      {"a resize between keys", ScriptedInput().bytes("a").resize().bytes("b"), {{"61 62", 2}}, 1},
      {"a resize right after Escape",
       ScriptedInput().bytes("\x1b").resize().bytes("b"),
       {{"1b 62", 2}},
       1},
      {"Escape alone",
       ScriptedInput().bytes("\x1b").pause(1000).bytes("x"),
       {{"1b", 1}, {"78", 1}}},
      {"Alt and a letter",
       ScriptedInput().bytes("\x1b"
                             "a"),
       {{"001e", 1}}},
      {"Alt+O: nothing after the O within the gap",
       ScriptedInput().bytes("\x1bO").pause(gap + 1).bytes("x"),
       {{"0018", 1}, {"78", 1}}},
      {"Escape and '[' with nothing after: no Alt form",
       ScriptedInput().bytes("\x1b[").pause(gap + 1),
       {{"1b 5b", 2}}},
      {"a new sequence before the old one ended",
       ScriptedInput().bytes("\x1b[1\x1b[1~"),
       {{"0047", 2}}},
      {"a control byte breaks a sequence and counts as a key",
       ScriptedInput().bytes("\x1b[1\x01"),
       {{"01", 2}}},
      {"an unknown sequence is ignored whole", ScriptedInput().bytes("\x1b[200~x"), {{"78", 2}}},
      {"Escape twice, then a character", ScriptedInput().bytes("\x1b[1\x1bq"), {{"1b 71", 3}}},
      {"curses key codes, also for modified keys",
       ScriptedInput().keyCode(KEY_UP).keyCode(kCtrlUpCode).keyCode(KEY_F(13)),
       {{"0048 008d 0054", 3}}},
      {"a key code inside a sequence ends it",
       ScriptedInput().bytes("\x1b[1").keyCode(KEY_DOWN),
       {{"0050", 2}}},
      {"characters of the PC set and beyond it",
       ScriptedInput().character(U'\u00e9').character(U'\u4e2d').bytes("z"),
       {{"82 7a", 3}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    int resizes = 0;
    EXPECT_EQ(readAll(c.input, resizes), c.drains);
    EXPECT_EQ(resizes, c.resizes);
  }
}

}  // namespace
}  // namespace quorlen
