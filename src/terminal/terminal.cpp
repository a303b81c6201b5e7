// The curses and ppoll glue of the Terminal.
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

#include "terminal/terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "base/stop.h"
#include "terminal/curses_input.h"
#include "terminal/curses_sink.h"
#include "terminal/key_reader.h"
#include "terminal/last_screen.h"
#include "terminal/pc_keys.h"
#include "terminal/shadow_screen.h"
#include "terminal/terminfo.h"

namespace quorlen {

namespace {

constexpr int kHangUpStatus = 128 + SIGHUP;
constexpr auto kFrameInterval = std::chrono::milliseconds(33);
constexpr long kPollPauseNanoseconds = 30'000'000;
constexpr int kEmptyWakeupsBeforeHangUp = 3;
constexpr int kEscapeDelayMilliseconds = 25;

bool isUtf8Locale() {
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// The key codes that curses gave the modified cursor-block keys of the terminal's description.
std::unordered_map<int, std::string> modifiedKeyCodes() {
  std::unordered_map<int, std::string> codes;
  for (const std::string& name : extendedCursorKeyNames()) {
    const char* sequence = terminfoString(name.c_str());
    if (sequence == nullptr) continue;
    const int code = key_defined(sequence);
    if (code > 0) codes[code] = pcKeyForExtendedName(name);
  }
  return codes;
}

}  // namespace

struct Terminal::Impl {
  SCREEN* screen = nullptr;
  bool active = false;
  LastScreenTerminal traits;
  std::optional<StopSignalHandlers> handlers;
  std::optional<CursesSink> sink;
  CursesInput input;
  std::optional<KeyReader> keys;
  ShadowScreen shadow;

  // A poll found no key: the program is in a key loop that is about to redraw (the same cells,
  // as a rule) and poll again. No timed frame until that poll, which draws what there is.
  bool inKeyLoop = false;
  std::chrono::steady_clock::time_point lastDraw{};
  // The screen seen last in changed() or flush(); used only inside fetch(), which the console
  // calls right after a flush, to redraw after a resize.
  const Screen* lastScreen = nullptr;
  int emptyWakeups = 0;

  void start();
  void stop();
  void draw(const Screen& s);
  void resized();
  int drain(std::deque<std::string>& queue, bool& resizedHere);
  void hangUp();
};

void Terminal::Impl::draw(const Screen& s) {
  lastScreen = &s;
  if (!active) return;
  if (shadow.draw(s, LINES, COLS, *sink)) lastDraw = std::chrono::steady_clock::now();
}

void Terminal::Impl::resized() {
  shadow.forget(*sink);
  if (lastScreen != nullptr) draw(*lastScreen);
}

// Takes every key the terminal has sent so far; sets `resizedHere` when the terminal changed
// its size (the screen is then drawn anew at once).
int Terminal::Impl::drain(std::deque<std::string>& queue, bool& resizedHere) {
  return keys->drain(queue, [this, &resizedHere] {
    resized();
    resizedHere = true;
  });
}

void Terminal::Impl::hangUp() {
  requestStop(kHangUpStatus);
  checkStop();
}

void Terminal::Impl::start() {
  std::setlocale(LC_CTYPE, "");
  if (!isUtf8Locale()) std::setlocale(LC_CTYPE, "C.UTF-8");
  traits.utf8 = isUtf8Locale();

  // Our handlers go in first, so that ncurses leaves these signals to us.
  handlers.emplace();
  screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    handlers.reset();
    const char* type = std::getenv("TERM");
    throw std::runtime_error(std::string("cannot use the terminal (TERM=") +
                             (type != nullptr ? type : "") + ")");
  }
  set_term(screen);
  active = true;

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
  set_escdelay(kEscapeDelayMilliseconds);
  if (has_colors()) {
    start_color();
    traits.colours = true;
    traits.sixteenColours = COLORS >= 16;
  }
  sink.emplace(traits.utf8, traits.colours, traits.sixteenColours);
  keys.emplace(input, modifiedKeyCodes());
  lastDraw = std::chrono::steady_clock::now() - kFrameInterval;
}

void Terminal::Impl::stop() {
  if (!active) return;
  active = false;
  endwin();  // echo, line mode, visible cursor and colours as they were
  traits.rows = std::max(LINES, 0);
  const std::string out = lastScreenBytes(shadow, traits, TerminfoCapabilities());
  if (!out.empty()) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  }
  handlers.reset();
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
  StopSignalsBlocked block(SIGWINCH);  // from here on the stop signals arrive only inside ppoll
  checkStop();
  m.inKeyLoop = false;
  bool resized = false;
  // Keys typed before a wait for the next press go to the queue but do not end the wait.
  if (m.drain(queue, resized) > 0 && wait != KeyWait::kNextPress) return true;
  if (resized && wait == KeyWait::kUntilKey) return true;
  for (;;) {
    pollfd input{0, POLLIN, 0};
    timespec pause{0, kPollPauseNanoseconds};
    int ready = ppoll(&input, 1, wait == KeyWait::kPoll ? &pause : nullptr, &block.waitMask());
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
