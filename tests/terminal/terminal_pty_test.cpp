// The terminal on a pseudo-terminal of its own: keys, signals, a gone terminal, sleeping and
// the size notice.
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

std::string hex(const std::string& key) {
  std::string out;
  char b[4];
  for (unsigned char c : key) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}
// own, so that its report survives the terminal.
class PtyChild {
 public:
  PtyChild(int rows, int columns, const std::function<void(int report)>& body) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty");
    if (pid_ == 0) {
      ::close(fds[0]);
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      try {
        body(fds[1]);
      } catch (...) {
        say(fds[1], "exception\n");
      }
      ::_exit(0);
    }
    ::close(fds[1]);
    report_ = fds[0];
  }
  ~PtyChild() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    ::close(report_);
  }

  static void say(int fd, const std::string& text) {
    if (::write(fd, text.data(), text.size()) < 0) ::_exit(3);
  }

  // Reads the terminal and the report until the report holds `marker` (or the time is up).
  bool waitFor(const std::string& marker, std::chrono::milliseconds limit = 5s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (report.find(marker) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end || !pump(50)) return false;
    }
    return true;
  }
  // Reads whatever arrives during `span`.
  void drainFor(std::chrono::milliseconds span) {
    auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) pump(20);
  }
  // Reads until the terminal output after `from` holds `text`; false when the time is up.
  bool waitForOutput(const std::string& text, std::size_t from,
                     std::chrono::milliseconds limit = 5s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (output.find(text, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end || !pump(50)) return false;
    }
    return true;
  }
  // Reads until the terminal has been quiet for `quiet` (at most 15 s).
  void settle(std::chrono::milliseconds quiet = 300ms) {
    for (int i = 0; i < 50; ++i) {
      const std::size_t before = output.size();
      drainFor(quiet);
      if (output.size() == before) return;
    }
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void closeTerminal() {
    ::close(master_);
    master_ = -1;
  }
  void resize(int rows, int columns) {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
  }
  // Waits for the child to end; returns false when it did not end in time (it is then killed).
  bool finish(std::chrono::milliseconds limit = 5s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      pump(20);
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        drainFor(50ms);
        return true;
      }
    }
    return false;
  }
  pid_t pid() const { return pid_; }

  std::string output;  // what the child wrote to the terminal
  std::string report;  // what it wrote to its report pipe

 private:
  bool pump(int timeoutMs) {
    pollfd fds[2] = {{report_, POLLIN, 0}, {master_, POLLIN, 0}};
    int n = ::poll(fds, master_ >= 0 ? 2 : 1, timeoutMs);
    if (n < 0) return false;
    char buffer[4096];
    if ((fds[0].revents & (POLLIN | POLLHUP)) != 0) {
      ssize_t got = ::read(report_, buffer, sizeof buffer);
      if (got > 0) report.append(buffer, static_cast<std::size_t>(got));
    }
    if (master_ >= 0 && (fds[1].revents & POLLIN) != 0) {
      ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got > 0) output.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int report_ = -1;
  bool reaped_ = false;
};

std::string modesOf(int fd) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return "no terminal";
  return std::string("icanon=") + ((t.c_lflag & ICANON) ? "1" : "0") +
         " echo=" + ((t.c_lflag & ECHO) ? "1" : "0") + " isig=" + ((t.c_lflag & ISIG) ? "1" : "0");
}

TEST(TerminalPtyTest, KeysThroughTheTerminalAndTheLastScreenStays) {
  PtyChild child(25, 80, [](int report) {
    std::string keys;
    {
      Terminal terminal;
      Console console(terminal, &terminal);
      console.printLine("Hello there");
      PtyChild::say(report, "ready\n");
      console.waitKey();
      PtyChild::say(report, "waited\n");
      int count = 0;
      for (int i = 0; i < 400 && count < 18; ++i) {
        std::string key = console.pollKey();
        if (key.empty()) continue;
        keys += hex(key) + " ";
        ++count;
      }
      terminal.flush(console.screen());
      terminal.restore();
    }
    PtyChild::say(report, "keys " + keys + "\nafter " + modesOf(0) + "\n");
  });
  ASSERT_TRUE(child.waitFor("ready\n"));
  child.drainFor(200ms);  // keys typed before the wait would not end it
  child.type("x");        // ends the wait and stays for pollKey
  ASSERT_TRUE(child.waitFor("waited\n"));
  // Each key alone, with a pause longer than the escape delay; one sequence comes in two parts.
  for (const std::string& k :
       {"a"s, "\x7f"s, "\r"s, "\x1bOA"s, "\x1b[1;5A"s, "\x1bOP"s, "\x1b[24~"s,
        "\x1b"
        "a"s,
        "\x1b"s, "\xc3\xa9"s, "\x1b[3;3~"s, "\x1b[1~"s, "\x1b[25~"s, "\x1b[1;2R"s, "\x1bO"s,
        "\x1b[[A"s, "\x1b[200~"s, "\x1b[1\x1b[1~"s, "z"s}) {
    if (k == "\x1b[1;2R") {
      child.type("\x1b[1;");
      child.drainFor(5ms);
      child.type("2R");
    } else {
      child.type(k);
    }
    child.drainFor(80ms);
  }
  ASSERT_TRUE(child.finish());
  // x, a, Backspace, Enter, Up, Ctrl+Up, F1, F12, Alt+A, Escape, e acute (cp437 130), Alt+Del,
  // Home (not in the description), nothing for an unknown sequence, Shift+F3, Alt+O, the Linux
  // console's F1, nothing for the start of a paste, Home after a sequence cut off by it, z
  EXPECT_NE(
      child.report.find(
          "keys 78 61 08 0d 0048 008d 003b 0086 001e 1b 82 00a3 0047 0056 0018 003b 0047 7a \n"),
      std::string::npos)
      << child.report;
  EXPECT_NE(child.report.find("after icanon=1 echo=1 isig=1"), std::string::npos) << child.report;
  // The last screen is written again once the alternate screen is left.
  std::size_t left = child.output.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  EXPECT_NE(child.output.find("Hello there", left), std::string::npos);
}

TEST(TerminalPtyTest, StopSignalsEndTheWaitAndRestoreTheTerminal) {
  struct Case {
    const char* name;
    int status;
    std::function<void(PtyChild&)> send;
  };
  const Case cases[] = {
      {"Ctrl+C", 130, [](PtyChild& c) { c.type("\x03"); }},
      {"SIGTERM", 143, [](PtyChild& c) { ::kill(c.pid(), SIGTERM); }},
      {"SIGHUP", 129, [](PtyChild& c) { ::kill(c.pid(), SIGHUP); }},
      {"closed terminal", 129, [](PtyChild& c) { c.closeTerminal(); }},
  };
  for (const Case& c : cases) {
    PtyChild child(25, 80, [](int report) {
      int status = -1;
      Terminal terminal;
      try {
        Console console(terminal, &terminal);
        console.printLine("ready");
        PtyChild::say(report, "ready\n");
        console.waitKey();
      } catch (const ProgramEnd& end) {
        status = end.status;
      }
      terminal.restore();
      PtyChild::say(report, "end " + std::to_string(status) + " " + modesOf(0) + "\n");
    });
    ASSERT_TRUE(child.waitFor("ready\n")) << c.name;
    child.drainFor(100ms);
    c.send(child);
    ASSERT_TRUE(child.finish()) << c.name;
    std::string expected = "end " + std::to_string(c.status);
    EXPECT_NE(child.report.find(expected), std::string::npos) << c.name << ": " << child.report;
    if (std::string(c.name) != "closed terminal") {
      EXPECT_NE(child.report.find("icanon=1 echo=1 isig=1"), std::string::npos) << c.name;
    }
  }
}

TEST(TerminalPtyTest, GoneTerminalEndsAPollingLoopWithoutSignals) {
  // With SIGHUP ignored, only the terminal's end can stop the loop.
  PtyChild child(25, 80, [](int report) {
    int status = -1;
    Terminal terminal;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGHUP, &ignore, nullptr);
    try {
      Console console(terminal, &terminal);
      PtyChild::say(report, "ready\n");
      for (;;) console.pollKey();
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    terminal.restore();
    PtyChild::say(report, "end " + std::to_string(status) + "\n");
  });
  ASSERT_TRUE(child.waitFor("ready\n"));
  child.drainFor(100ms);
  child.closeTerminal();
  ASSERT_TRUE(child.finish());
  EXPECT_NE(child.report.find("end 129"), std::string::npos) << child.report;
}

// A key loop that redraws its field on every pass, as the name screens do: once the screen is
// complete the process sleeps until a key comes, writes nothing and is not woken; a key that
// changes one cell sends that cell.
TEST(TerminalPtyTest, KeyLoopOnAnUnchangedScreenSleeps) {
  PtyChild child(25, 80, [](int report) {
    Terminal terminal;
    Console console(terminal, &terminal);
    console.setColor(14, 1);
    console.printText("Name: ");
    PtyChild::say(report, "looping\n");
    std::string name;
    for (;;) {
      const std::string key = console.pollKey();
      if (key == "\r") break;
      if (key == "A") console.printText("\x07");  // a bell for this key only
      name += key;
      console.moveCursor(1, 7);
      console.printLine(name + "_");
    }
    terminal.restore();
  });
  ASSERT_TRUE(child.waitFor("looping\n"));
  child.settle();  // the screen is complete
  const std::size_t before = child.output.size();
  const std::optional<long> switches = testing::voluntarySwitches(child.pid());
  ASSERT_TRUE(switches.has_value());
  child.drainFor(1500ms);
  EXPECT_EQ(child.output.size(), before) << ::testing::PrintToString(child.output.substr(before));
  EXPECT_LE(*testing::voluntarySwitches(child.pid()) - *switches, 2);

  child.type("A");
  EXPECT_TRUE(child.waitForOutput("A_", before));
  child.settle();
  const std::string change = child.output.substr(before);
  EXPECT_NE(change.find('\a'), std::string::npos);
  EXPECT_LT(change.size(), 64u) << "a two-cell change sent " << ::testing::PrintToString(change);
  const std::size_t typed = child.output.size();
  child.drainFor(500ms);
  EXPECT_EQ(child.output.size(), typed) << "asleep again after the key";
  child.type("\r");
  ASSERT_TRUE(child.finish());
}

// The size notice: a terminal of 24 rows is enough until row 25 holds a glyph; narrower than 80
// or shorter than 24 rows is never enough. A resize redraws, and a waiting loop sees it.
TEST(TerminalPtyTest, SizeNoticeAndResize) {
  PtyChild child(24, 80, [](int report) {
    Terminal terminal;
    Console console(terminal, &terminal);
    auto waitForKey = [&console] {
      while (console.pollKey().empty()) {
      }
    };
    for (int i = 1; i <= 23; ++i) console.printLine("row " + std::to_string(i));
    console.printText("row 24");
    waitForKey();
    PtyChild::say(report, "no row 25\n");
    console.moveCursor(25, 1);
    console.printText("bottom line");
    waitForKey();
    PtyChild::say(report, "row 25\n");
    console.clearScreen();
    console.printText("cleared");
    waitForKey();
    PtyChild::say(report, "cleared\n");
    terminal.restore();
  });
  auto shownSince = [&child](std::size_t from) { return child.output.substr(from); };
  EXPECT_TRUE(child.waitForOutput("row 24", 0));
  child.settle();
  EXPECT_EQ(child.output.find("needs a terminal"), std::string::npos);
  std::size_t mark = child.output.size();
  child.type("x");
  ASSERT_TRUE(child.waitFor("no row 25\n"));
  EXPECT_TRUE(child.waitForOutput("needs a terminal of 80 x 25", mark));
  child.settle();
  EXPECT_EQ(shownSince(mark).find("bottom line"), std::string::npos);  // row 25 does not fit

  mark = child.output.size();
  child.resize(25, 80);  // wakes the sleeping loop, which draws everything
  EXPECT_TRUE(child.waitForOutput("bottom line", mark));
  child.settle();
  EXPECT_EQ(shownSince(mark).find("needs a terminal"), std::string::npos);

  mark = child.output.size();
  child.resize(30, 79);
  EXPECT_TRUE(child.waitForOutput("needs a terminal of 80 x 25", mark));
  child.resize(24, 80);
  child.type("x");
  ASSERT_TRUE(child.waitFor("row 25\n"));
  // The cleared screen is drawn before the terminal shrinks, so the notice that comes is drawn
  // whole rather than as the one digit by which it differs from the earlier one.
  EXPECT_TRUE(child.waitForOutput("cleared", mark));
  child.settle();
  mark = child.output.size();
  child.resize(23, 80);
  EXPECT_TRUE(child.waitForOutput("needs a terminal of 80 x 24", mark))
      << ::testing::PrintToString(shownSince(mark));
  child.settle();
  mark = child.output.size();
  child.resize(24, 80);
  EXPECT_TRUE(child.waitForOutput("cleared", mark));
  child.settle();
  EXPECT_EQ(shownSince(mark).find("needs a terminal"), std::string::npos);
  child.type("x");
  ASSERT_TRUE(child.waitFor("cleared\n"));
  ASSERT_TRUE(child.finish());
  // The cursor, hidden while it stood outside the small terminal, is visible at the end.
  EXPECT_GT(child.output.rfind("\x1b[?25h"), child.output.rfind("\x1b[?25l"));
}

}  // namespace
}  // namespace quorlen
