// A run state on a memory drive with scripted keys, a fixed clock and a log of the lines that
// appeared on the console, for the passes.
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
#include "support/outcomes.h"
#include "support/screen_log.h"
#include "support/text_files.h"

namespace quorlen::testing {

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
  ScreenLog log;
  Console console{keys, &log};
  Random random{noon};
  RunState state{console, channels, random};
};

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

}  // namespace quorlen::testing
