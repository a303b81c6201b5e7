// What a test expects of the screen: keys and attributes by their parts, cells from a position
// on, and a whole expected screen to compare with the console cell by cell.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "base/screen.h"

namespace quorlen::testing {

// An extended key: byte 0 and the scan code.
inline std::string extendedKey(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

// PC text attribute of a foreground on a background (both 0..15).
constexpr unsigned char attr(int foreground, int background) {
  return static_cast<unsigned char>(background * 16 + foreground);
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
