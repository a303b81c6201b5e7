// The console: the screen model, the key queue and an optional view that shows the screen.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "base/keys.h"
#include "base/screen.h"

namespace quorlen {

// A view of the screen (the terminal). The console tells it about changes; the view decides
// when to draw, and draws only what changed.
class Display {
 public:
  virtual ~Display() = default;
  // The screen changed; the view may draw now or later (it limits its own frame rate).
  virtual void changed(const Screen& screen) = 0;
  // The program is about to wait for a key: what the screen holds must be visible now.
  virtual void flush(const Screen& screen) = 0;
};

class Console {
 public:
  explicit Console(KeySource& keys, Display* display = nullptr);

  void clearScreen();
  void setColor(long foreground);
  void setColor(long foreground, long background);
  void moveCursor(long row, long column);
  void printText(std::string_view s);
  void printLine(std::string_view s);

  // The next key from the queue, removed from it; "" when none is waiting. Never echoes. Ends
  // the program (status 2) when the key source has ended and the queue is empty. When the
  // screen shows what it showed at the previous poll, a poll that finds no key sleeps until one
  // comes (or the terminal's size changes, or a signal).
  std::string pollKey();
  // The next key, however long it takes to come, removed from the queue: pollKey until it gives
  // a key. Once the screen stops changing the polls sleep, so this does not spin.
  std::string takeKey();
  // Returns at the next key press after the call; the key stays in the queue. Ends the program
  // (status 2) when the key source has ended.
  void waitKey();
  // Empties the key queue.
  void clearKeys();
  // From now on printing changes nothing: for conversions that have no screen at all, whose
  // progress lines and listings nobody would see.
  void discardOutput() { discarding_ = true; }

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

 private:
  void changed();

  Screen screen_;
  KeySource& keys_;
  Display* display_;
  std::deque<std::string> queue_;
  std::optional<Screen::Look> lastPolled_;  // the screen as the previous pollKey saw it
  bool discarding_ = false;
};

}  // namespace quorlen
