#include "base/console.h"

#include "base/errors.h"
#include "base/stop.h"

namespace quorlen {

Console::Console(KeySource& keys, Display* display) : keys_(keys), display_(display) {}

void Console::changed() {
  if (display_ != nullptr) display_->changed(screen_);
}

void Console::clearScreen() {
  checkStop();
  screen_.clearScreen();
  changed();
}

void Console::setColor(long foreground) {
  checkStop();
  screen_.setColor(foreground);
}

void Console::setColor(long foreground, long background) {
  checkStop();
  screen_.setColor(foreground, background);
}

void Console::moveCursor(long row, long column) {
  checkStop();
  screen_.moveCursor(row, column);
  changed();
}

void Console::printText(std::string_view s) {
  checkStop();
  if (discarding_) return;
  screen_.printText(s);
  changed();
}

void Console::printLine(std::string_view s) {
  checkStop();
  if (discarding_) return;
  screen_.printLine(s);
  changed();
}

std::string Console::pollKey() {
  checkStop();
  // A poll that finds no key on a screen that shows what it showed at the last poll may sleep
  // until a key comes: the loop around it would only draw the same cells again.
  const bool unchanged = lastPolled_.has_value() && screen_.look() == *lastPolled_;
  lastPolled_ = screen_.look();
  if (queue_.empty()) {
    if (display_ != nullptr) display_->flush(screen_);
    bool open = keys_.fetch(queue_, unchanged ? KeyWait::kUntilKey : KeyWait::kPoll);
    checkStop();
    if (queue_.empty()) {
      if (!open) endProgram(kExitKeysRanOut);
      return "";
    }
  }
  std::string key = std::move(queue_.front());
  queue_.pop_front();
  return key;
}

std::string Console::takeKey() {
  for (;;) {
    std::string key = pollKey();
    if (!key.empty()) return key;
  }
}

void Console::waitKey() {
  checkStop();
  if (display_ != nullptr) display_->flush(screen_);
  std::size_t before = queue_.size();
  bool open = keys_.fetch(queue_, KeyWait::kNextPress);
  checkStop();
  // A source that hands over its last key and ends in the same fetch still ended the wait.
  if (!open && queue_.size() == before) endProgram(kExitKeysRanOut);
}

void Console::clearKeys() {
  checkStop();
  queue_.clear();
}

}  // namespace quorlen
