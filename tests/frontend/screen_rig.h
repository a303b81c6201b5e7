// Test helpers shared by the frontend and driver tests: a run state on a memory drive with
// scripted keys, and a whole expected screen to compare with the console cell by cell.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "base/channels.h"
#include "base/console.h"
#include "base/drive.h"
#include "base/errors.h"
#include "base/keys.h"
#include "base/random.h"
#include "base/run_state.h"
#include "base/screen.h"
#include "support/outcomes.h"

namespace quorlen::testing {

// Everything one run needs, in construction order; the keys are the script of key bytes.
struct Rig {
  explicit Rig(std::string script) : keys(std::move(script)) {}

  MemoryDrive drive;
  Channels channels{drive};
  ScriptedKeys keys;
  Console console{keys};
  Random random;
  RunState state{console, channels, random};
};

// An extended key: byte 0 and the scan code.
inline std::string extendedKey(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

// PC text attribute of a foreground on a background (both 0..15).
constexpr unsigned char attr(int foreground, int background) {
  return static_cast<unsigned char>(background * 16 + foreground);
}

class ExpectedScreen {
 public:
  explicit ExpectedScreen(unsigned char blank) { cells_.fill(Cell{' ', blank}); }

  // Writes text from (row, column) on in one attribute; it must fit on the row.
  ExpectedScreen& put(int row, int column, std::string_view text, unsigned char attribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      cells_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1)) + i] =
          Cell{static_cast<unsigned char>(text[i]), attribute};
    }
    return *this;
  }

  const Cell& at(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
  }

 private:
  std::array<Cell, kRows * kColumns> cells_;
};

// Compares every cell; names the first cell that differs and shows both rows.
inline ::testing::AssertionResult sameScreen(const Screen& actual, const ExpectedScreen& expected) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& a = actual.at(row, column);
      const Cell& e = expected.at(row, column);
      if (a == e) continue;
      std::string want;
      for (int c = 1; c <= kColumns; ++c) want += static_cast<char>(expected.at(row, c).byte);
      std::ostringstream out;
      out << "cell (" << row << ", " << column << "): byte " << int{a.byte} << " attribute 0x"
          << std::hex << int{a.attribute} << ", expected byte " << std::dec << int{e.byte}
          << " attribute 0x" << std::hex << int{e.attribute} << "\n  row is   ["
          << actual.rowBytes(row) << "]\n  expected [" << want << "]";
      return ::testing::AssertionFailure() << out.str();
    }
  }
  return ::testing::AssertionSuccess();
}

inline constexpr std::string_view kBoxRow = "***************************";

}  // namespace quorlen::testing
