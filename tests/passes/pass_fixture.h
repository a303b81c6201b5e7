// A run state on a memory drive with scripted keys and a fixed clock, for the passes; a log of
// the lines that appeared on the console; and helpers for files of CR LF lines.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/channels.h"
#include "base/console.h"
#include "base/drive.h"
#include "base/errors.h"
#include "base/keys.h"
#include "base/random.h"
#include "base/run_state.h"
#include "base/screen.h"

namespace quorlen::testing {

// A row as text, without the trailing spaces.
inline std::string rowText(const Screen& screen, int row) {
  std::string text = screen.rowBytes(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Every distinct row text in the order it first appeared, with the attribute of its first cell
// then. Shows what a later clear of the screen wiped out.
class ConsoleLog : public Display {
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

 private:
  void look(const Screen& screen) {
    for (int row = 1; row <= kRows; ++row) {
      std::string text = rowText(screen, row);
      if (text.empty() || known_.count(text) != 0) continue;
      known_[text] = true;
      entries_.push_back({text, screen.at(row, 1).attribute});
    }
  }

  std::map<std::string, bool> known_;
  std::vector<Entry> entries_;
};

inline TimeOfDay noon() {
  return TimeOfDay{12, 0, 0, 0};
}

struct PassRig {
  explicit PassRig(std::string keyScript = "") : keys(std::move(keyScript)) {}

  // The bytes of a drive file once every channel has written out its buffer.
  std::string file(const std::string& path) {
    channels.closeAll();
    auto found = drive.files.find(path);
    return found == drive.files.end() ? std::string("<missing>") : found->second;
  }

  MemoryDrive drive;
  Channels channels{drive};
  ScriptedKeys keys;
  ConsoleLog log;
  Console console{keys, &log};
  Random random{noon};
  RunState state{console, channels, random};
};

// Lines as a text file holds them: CR LF after each.
inline std::string textFile(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The lines of a text file written by the channels; a missing final line end shows as a line
// "<no line end>".
inline std::vector<std::string> linesOf(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    std::size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) {
      lines.emplace_back(bytes);
      lines.emplace_back("<no line end>");
      break;
    }
    lines.emplace_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 2);
  }
  return lines;
}

// PC text attribute of a foreground on black.
constexpr unsigned char attr(int foreground) {
  return static_cast<unsigned char>(foreground);
}

// The cells from (row, column) on hold `text`, each in `attribute`.
inline void expectCells(const Screen& screen, int row, int column, std::string_view text,
                        unsigned char attribute) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Cell& cell = screen.at(row, column + static_cast<int>(i));
    EXPECT_EQ(cell.byte, static_cast<unsigned char>(text[i]))
        << "row " << row << " column " << column + static_cast<int>(i);
    EXPECT_EQ(cell.attribute, attribute)
        << "row " << row << " column " << column + static_cast<int>(i);
  }
}

// The number of the RunTimeError that f raises, or 0.
template <typename F>
int errorOf(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const RunTimeError& e) {
    return e.number();
  }
  return 0;
}

// The status of the ProgramEnd that f throws, or -1 when it returns.
template <typename F>
int endStatus(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return -1;
}

}  // namespace quorlen::testing
