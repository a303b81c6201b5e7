// A whole run in memory or on a temporary folder: drive, channels, scripted keys, the console
// with a log of what appeared on it, and random numbers from a fixed clock.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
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
#include "driver/run.h"

namespace quorlen::driver_testing {

// The clock of every test run, so that the final display's colours can be worked out.
inline TimeOfDay fixedTime() {
  return TimeOfDay{12, 34, 56, 78};
}

// A row as text, without the trailing spaces.
inline std::string rowText(const Screen& screen, int row) {
  std::string text = screen.rowBytes(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Every distinct row text in the order it first appeared on the screen, with the attribute of
// its first cell at that moment. Lets a test see lines that a later clear wiped out.
class ScreenLog : public Display {
 public:
  struct Entry {
    std::string text;
    unsigned char attribute;
  };

  void changed(const Screen& screen) override { look(screen); }
  void flush(const Screen& screen) override { look(screen); }

  const std::vector<Entry>& entries() const { return entries_; }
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

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorlen-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

enum class Disk { kMemory, kHost };

// Lines joined the way a text file holds them: CR LF after every line.
inline std::string textFile(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

class Rig {
 public:
  explicit Rig(std::string keyScript = "x", Disk disk = Disk::kMemory)
      : drive_(makeDrive(disk)),
        channels(*drive_),
        keys(std::move(keyScript)),
        console(keys, &screenLog),
        random(fixedTime),
        state(console, channels, random) {}

  // For a drive that wraps another one (failures below the channels).
  Rig(std::unique_ptr<Drive> drive, std::string keyScript)
      : drive_(std::move(drive)),
        channels(*drive_),
        keys(std::move(keyScript)),
        console(keys, &screenLog),
        random(fixedTime),
        state(console, channels, random) {}

  Drive& drive() { return *drive_; }

  // Writes a file in the drive root under the name given ("DEMO.txt").
  void put(const std::string& name, std::string_view bytes) {
    std::unique_ptr<DriveFile> file;
    if (drive_->openWrite(name, file) != 0 || file->truncate() != 0 ||
        file->write(bytes.data(), bytes.size()) != 0 || file->close() != 0) {
      throw std::runtime_error("cannot write " + name);
    }
  }
  // The contents of the root file whose name matches regardless of case; nullopt when missing.
  std::optional<std::string> get(const std::string& name) {
    std::vector<std::string> names;
    if (drive_->list("", names) != 0) return std::nullopt;
    for (const std::string& candidate : names) {
      if (!sameLetters(candidate, name)) continue;
      std::unique_ptr<DriveFile> file;
      if (drive_->openRead(candidate, file) != 0) return std::nullopt;
      std::string bytes;
      char buffer[4096];
      std::size_t got = 0;
      do {
        if (file->read(buffer, sizeof buffer, got) != 0) return std::nullopt;
        bytes.append(buffer, got);
      } while (got != 0);
      file->close();
      return bytes;
    }
    return std::nullopt;
  }
  bool exists(const std::string& name) { return get(name).has_value(); }

  // Sets the names as the two screens would, and runs the conversion to its end, as the end of
  // the program would close the channels. Returns the exit status; a RunTimeError goes to the
  // caller with the channels as the failing step left them.
  int convert(const std::string& outputName, const std::string& inputName) {
    state.outputName = outputName;
    state.inputName = inputName;
    try {
      convertProgram(state);
    } catch (const ProgramEnd& end) {
      channels.closeAll();
      return end.status;
    }
  }

  const std::optional<TempFolder>& folder() const { return folder_; }

 private:
  std::unique_ptr<Drive> makeDrive(Disk disk) {
    if (disk == Disk::kMemory) return std::make_unique<MemoryDrive>();
    folder_.emplace();
    return std::make_unique<HostDrive>(folder_->path().string());
  }
  static bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::toupper(static_cast<unsigned char>(x)) ==
                    std::toupper(static_cast<unsigned char>(y));
           });
  }

  std::optional<TempFolder> folder_;
  std::unique_ptr<Drive> drive_;

 public:
  ScreenLog screenLog;
  Channels channels;
  ScriptedKeys keys;
  Console console;
  Random random;
  RunState state;
};

}  // namespace quorlen::driver_testing
