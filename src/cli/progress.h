// Standard error under a collection: the messages of each program, and on a terminal a progress
// line "[ 812/2000] GAME.8xp" that is rewritten in place and cleared at the end.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "convert/collection.h"

namespace quorlen {

// A few programs: collections of more show the progress line.
constexpr std::size_t kFewPrograms = 4;

// The progress line for program `position` of `total`, cut to fit `columns` (the last column
// stays free, so that the terminal never wraps it): a name too long loses the folders in front
// of its file name ("[ 1/60] …/GAME.8xp"), and a file name too long its start.
std::string progressText(std::size_t position, std::size_t total, std::string_view name,
                         std::size_t columns);

class ErrorReport : public CollectionReport {
 public:
  // `fd` is standard error; the progress line shows only when it is a terminal.
  explicit ErrorReport(int fd);
  // Writes `text` as UTF-8: a byte that is no character (of a file's name) as \xE9.
  void messages(std::string_view text) override;
  void progress(std::size_t position, std::size_t total, const std::string& name) override;
  // Clears the progress line, for the summary or the end.
  void clear();
  // Erases the progress line from the terminal from any thread, when the program is about to end.
  void eraseBeforeStop();

 private:
  void put(std::string_view bytes);
  std::string erase() const;

  int fd_;
  bool terminal_;
  std::size_t columns_ = 80;
  std::string line_;                         // the progress line shown, or ""
  std::atomic<std::size_t> shownLength_{0};  // its length on the terminal, in characters
  std::chrono::steady_clock::time_point drawn_{};
};

}  // namespace quorlen
