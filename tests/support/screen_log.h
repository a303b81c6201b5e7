// A view of the console that remembers every row text it has seen, so that a test can check
// lines a later clear of the screen wiped out.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/screen.h"

namespace quorlen::testing {

// A row as text, without the trailing spaces.
inline std::string rowText(const Screen& screen, int row) {
  std::string text = screen.rowBytes(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Every distinct row text in the order it first appeared, with the attribute of its first cell
// at that moment.
class ScreenLog : public Display {
 public:
  struct Entry {
    std::string text;
    unsigned char attribute;
    bool operator==(const Entry&) const = default;
  };

  void changed(const Screen& screen) override { look(screen); }
  void flush(const Screen& screen) override { look(screen); }

  const std::vector<Entry>& entries() const { return entries_; }
  std::vector<std::string> texts() const {
    std::vector<std::string> all;
    for (const Entry& e : entries_) all.push_back(e.text);
    return all;
  }
  // Index of the first appearance of a row text, or -1.
  int indexOf(std::string_view text) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].text == text) return static_cast<int>(i);
    }
    return -1;
  }
  // The texts among `wanted` in the order they first appeared.
  std::vector<std::string> orderOf(const std::vector<std::string>& wanted) const {
    std::vector<std::string> seen;
    for (const Entry& e : entries_) {
      if (std::find(wanted.begin(), wanted.end(), e.text) != wanted.end()) seen.push_back(e.text);
    }
    return seen;
  }

 private:
  void look(const Screen& screen) {
    for (int row = 1; row <= kRows; ++row) {
      std::string text = rowText(screen, row);
      if (text.empty() || known_.count(text) != 0) continue;
      known_.emplace(text, entries_.size());
      entries_.push_back({text, screen.at(row, 1).attribute});
    }
  }

  std::map<std::string, std::size_t> known_;
  std::vector<Entry> entries_;
};

}  // namespace quorlen::testing
