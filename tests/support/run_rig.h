// One run of the converter in the test process: a drive in memory, on a temporary folder or
// given by the test, the channels, scripted keys, the console with a log of what appeared on it,
// and random numbers from a fixed clock.
#pragma once

#include <algorithm>
#include <cctype>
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
#include "base/screen.h"
#include "passes/run_state.h"
#include "support/memory_drive.h"
#include "support/screen_log.h"
#include "support/temp_folder.h"
#include "support/text_files.h"

namespace quorlen::testing {

// The clock of every test run, so that the final display's colours can be worked out.
inline TimeOfDay fixedTime() {
  return TimeOfDay{12, 34, 56, 78};
}

enum class Disk { kMemory, kHost };

class RunRig {
 public:
  // The keys are the script of key bytes.
  explicit RunRig(std::string keyScript = "", Disk disk = Disk::kMemory)
      : drive_(makeDrive(disk)),
        keys(std::move(keyScript)),
        run_(*drive_, keys, &screenLog, fixedTime) {}

  // For a drive that wraps another one (failures below the channels).
  RunRig(std::unique_ptr<Drive> drive, std::string keyScript)
      : owned_(std::move(drive)),
        drive_(owned_.get()),
        keys(std::move(keyScript)),
        run_(*drive_, keys, &screenLog, fixedTime) {}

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

  // The bytes of a file of the drive in memory once every channel has written out its buffer.
  std::string file(const std::string& path) {
    channels.closeAll();
    auto found = memory.files.find(path);
    return found == memory.files.end() ? std::string("<missing>") : found->second;
  }

  const std::optional<TempFolder>& folder() const { return folder_; }

 private:
  Drive* makeDrive(Disk disk) {
    if (disk == Disk::kMemory) return &memory;
    folder_.emplace();
    owned_ = std::make_unique<HostDrive>(folder_->path().string());
    return owned_.get();
  }
  static bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::toupper(static_cast<unsigned char>(x)) ==
                    std::toupper(static_cast<unsigned char>(y));
           });
  }
  std::optional<TempFolder> folder_;

 public:
  // The drive in memory of a rig on Disk::kMemory; tests read and set its files directly.
  MemoryDrive memory;

 private:
  std::unique_ptr<Drive> owned_;  // a drive on the temporary folder, or the test's own
  Drive* drive_;

 public:
  ScreenLog screenLog;
  ScriptedKeys keys;

 private:
  RunOnDrive run_;

 public:
  Channels& channels = run_.channels;
  Console& console = run_.console;
  Random& random = run_.random;
  RunState& state = run_.state;
};

}  // namespace quorlen::testing
