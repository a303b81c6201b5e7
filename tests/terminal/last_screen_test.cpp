// The bytes that leave the last screen on the terminal, for terminals of several kinds, with
// their capabilities as their terminfo descriptions list them.
#include "terminal/last_screen.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/screen.h"
#include "terminal/terminfo.h"

namespace quorlen {
namespace {

class ListedCapabilities : public TerminalCapabilities {
 public:
  explicit ListedCapabilities(std::map<std::string, std::string> strings)
      : strings_(std::move(strings)) {}
  std::optional<std::string> string(const char* name) const override {
    auto at = strings_.find(name);
    if (at == strings_.end()) return std::nullopt;
    return at->second;
  }
  std::optional<std::string> withParameters(const char* name, int p1, int p2) const override {
    std::optional<std::string> s = string(name);
    if (!s) return s;
    return expandTerminfoParameters(*s, p1, p2);
  }

 private:
  std::map<std::string, std::string> strings_;
};

class DiscardingSink : public CellSink {
 public:
  void erase() override {}
  void forgetShown() override {}
  void put(int, int, const Cell&) override {}
  void notice(int, std::string_view) override {}
  void showCursor(bool) override {}
  void send(int, int, bool) override {}
  void bell() override {}
};

const std::string kCup = "\x1b[%i%p1%d;%p2%dH";

// The descriptions' entries that the bytes can depend on.
const ListedCapabilities kXterm256({
    {"smcup", "\x1b[?1049h\x1b[22;0;0t"},
    {"sgr0", "\x1b(B\x1b[m"},
    {"bold", "\x1b[1m"},
    {"blink", "\x1b[5m"},
    {"setaf", "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m"},
    {"setab", "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m"},
    {"cup", kCup},
    {"ed", "\x1b[J"},
});
const ListedCapabilities kScreen({
    {"smcup", "\x1b[?1049h"},
    {"sgr0", "\x1b[m\x0f"},
    {"bold", "\x1b[1m"},
    {"blink", "\x1b[5m"},
    {"setaf", "\x1b[3%p1%dm"},
    {"setab", "\x1b[4%p1%dm"},
    {"cup", kCup},
    {"ed", "\x1b[J"},
});
const ListedCapabilities kLinux({
    {"sgr0", "\x1b[m\x0f"},
    {"bold", "\x1b[1m"},
    {"blink", "\x1b[5m"},
    {"setaf", "\x1b[3%p1%dm"},
    {"setab", "\x1b[4%p1%dm"},
    {"cup", kCup},
    {"ed", "\x1b[J"},
});
const ListedCapabilities kVt100({
    {"sgr0", "\x1b[m\x0f$<2>"},
    {"bold", "\x1b[1m$<2>"},
    {"blink", "\x1b[5m$<2>"},
    {"cup", kCup + "$<5>"},
    {"ed", "\x1b[J$<50>"},
});

// Row 1 "Hi" in grey on black; row 3 a blinking bright yellow on blue e acute, then the PC's
// two blanks (byte 0, and 255, the no-break space); rows 4 and below blank, some of them
// coloured.
ShadowScreen drawnScreen() {
  Screen screen;
  screen.printText("Hi");
  screen.moveCursor(3, 1);
  screen.setColor(14 + 16, 1);
  screen.printText("\x82");
  screen.setColor(7, 0);
  screen.printText(std::string("\0\xff", 2));
  screen.setColor(7, 2);
  screen.moveCursor(10, 5);
  screen.printText("   ");
  ShadowScreen shadow;
  DiscardingSink sink;
  shadow.draw(screen, 25, 80, sink);
  return shadow;
}

std::string spaces(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

TEST(LastScreenTest, BytesForEachKindOfTerminal) {
  const ShadowScreen shown = drawnScreen();
  ASSERT_EQ(shown.lastRowWithText(), 3);
  const std::string grey = "\x1b[37m\x1b[40m";
  struct Case {
    const char* term;
    const ListedCapabilities& capabilities;
    LastScreenTerminal terminal;
    std::string bytes;
  };
  const Case cases[] = {
      // An alternate screen: rows 1 to 3 written again, each ending with the colours reset.
      {"xterm-256color",
       kXterm256,
       {25, true, true, true},
       "\x1b(B\x1b[m" + grey + "Hi" + spaces(78) + "\x1b(B\x1b[m\r\n" +  //
           "\x1b(B\x1b[m" + grey + spaces(80) + "\x1b(B\x1b[m\r\n" +     //
           "\x1b(B\x1b[m\x1b[93m\x1b[44m\x1b[5m\u00e9" + "\x1b(B\x1b[m" + grey + " \u00a0" +
           spaces(77) + "\x1b(B\x1b[m\r\n"},
      // Eight colours: the bright foreground is bold. Without UTF-8 the glyphs beyond ASCII
      // are '?', the blanks spaces.
      {"screen",
       kScreen,
       {25, false, true, false},
       "\x1b[m\x0f" + grey + "Hi" + spaces(78) + "\x1b[m\x0f\r\n" +  //
           "\x1b[m\x0f" + grey + spaces(80) + "\x1b[m\x0f\r\n" +     //
           "\x1b[m\x0f\x1b[33m\x1b[44m\x1b[1m\x1b[5m?" + "\x1b[m\x0f" + grey + "  " + spaces(77) +
           "\x1b[m\x0f\r\n"},
      // No alternate screen: the screen is still there; the cursor goes below row 3 and the
      // rest is cleared, without the padding the description notes.
      {"linux", kLinux, {25, true, true, false}, "\x1b[4;1H\x1b[J"},
      {"vt100", kVt100, {24, true, false, false}, "\x1b[4;1H\x1b[J"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    EXPECT_EQ(lastScreenBytes(shown, c.terminal, c.capabilities), c.bytes);
  }
}

TEST(LastScreenTest, EdgesOfTheScreen) {
  DiscardingSink sink;
  ShadowScreen nothingDrawn;
  EXPECT_EQ(lastScreenBytes(nothingDrawn, {25, true, true, true}, kXterm256), "")
      << "the terminal shows what it showed before";

  // Text down to the terminal's last row: no row below to go to, only a line end.
  Screen full;
  full.moveCursor(25, 1);
  full.printText("end");
  ShadowScreen shown;
  shown.draw(full, 25, 80, sink);
  EXPECT_EQ(lastScreenBytes(shown, {25, true, true, false}, kLinux), "\r\n");
  EXPECT_EQ(lastScreenBytes(shown, {26, true, true, false}, kLinux), "\x1b[26;1H\x1b[J");

  // A blank screen on an alternate screen: nothing to write again.
  Screen blank;
  ShadowScreen empty;
  empty.draw(blank, 25, 80, sink);
  EXPECT_EQ(lastScreenBytes(empty, {25, true, true, true}, kXterm256), "");
}

TEST(LastScreenTest, PaddingIsDropped) {
  EXPECT_EQ(withoutPadding("\x1b[m\x0f$<2>"), "\x1b[m\x0f");
  EXPECT_EQ(withoutPadding("$<5*/>\x1b[J$<50>x"), "\x1b[Jx");
  EXPECT_EQ(withoutPadding("cost $5 $<"), "cost $5 $<") << "no closing '>': not padding";
}

}  // namespace
}  // namespace quorlen
