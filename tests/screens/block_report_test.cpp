// The report screens of unbalanced blocks, drawn from what the second pass found.
#include "screens/block_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "support/expected_screen.h"
#include "support/outcomes.h"
#include "support/run_rig.h"

namespace quorlen {
namespace {

using testing::attr;
using testing::endStatus;
using testing::expectCells;
using testing::rowText;
using testing::RunRig;

// The work-file line of a converted line as the user counts it: after the seven header lines.
long workLine(long converted) {
  // The report takes the seven off again: workLine(12) is 19, and the screen must say 12.
  return converted + 7;
}

TEST(BlockReportTest, AnEndWithoutABlockNamesItsLine) {
  RunRig rig("xy");
  // Text is already on the screen, yet the report must begin at row 1.
  rig.console.printLine("left from the first pass");
  UnbalancedBlocks blocks;
  blocks.extraEnd = workLine(12);
  // The report takes a key and then ends the program instead of returning; endStatus hands the
  // exit status back to the test.
  EXPECT_EQ(endStatus([&] { showUnbalancedBlocks(rig.console, blocks); }), kExitFailed);

  const Screen& screen = rig.console.screen();
  expectCells(screen, 1, 1, "Please Check Your code for If Then/End Statements", attr(14));
  expectCells(screen, 2, 1, "There is more End's than For's Then's or While's", attr(13));
  expectCells(screen, 3, 1, "Please Check", attr(15));
  // The cells include a blank in colour 13 after the number; rowText leaves such blanks out, which
  // is why the same row is checked both ways.
  expectCells(screen, 4, 1, "On Line: 12 ", attr(13));
  EXPECT_EQ(rowText(screen, 1), "Please Check Your code for If Then/End Statements");
  EXPECT_EQ(rowText(screen, 4), "On Line: 12");
  EXPECT_EQ(rowText(screen, 5), "");
  EXPECT_EQ(screen.foreground(), 13);
  EXPECT_EQ(rig.console.pollKey(), "y") << "one key was consumed";
}

// The smallest line number: 8 in the work file must come out as 1.
TEST(BlockReportTest, AnEndOnTheFirstConvertedLine) {
  RunRig rig("x");
  UnbalancedBlocks blocks;
  blocks.extraEnd = workLine(1);
  EXPECT_EQ(endStatus([&] { showUnbalancedBlocks(rig.console, blocks); }), kExitFailed);
  EXPECT_EQ(rowText(rig.console.screen(), 4), "On Line: 1");
}

TEST(BlockReportTest, BlocksLeftOpenAreListedOutermostFirst) {
  RunRig rig("xy");
  UnbalancedBlocks blocks;
  blocks.openBlocks.push(BlockKind::kThen, workLine(2));
  blocks.openBlocks.push(BlockKind::kFor, workLine(5));
  blocks.openBlocks.push(BlockKind::kThen, workLine(9));
  // Opened on the same line as the block before it: both must still get a row of their own, in the
  // order of the pushes.
  blocks.openBlocks.push(BlockKind::kWhile, workLine(9));
  EXPECT_EQ(endStatus([&] { showUnbalancedBlocks(rig.console, blocks); }), kExitFailed);

  const Screen& screen = rig.console.screen();
  expectCells(screen, 1, 1, "Please Check Your code for If Then/End Statements", attr(14));
  expectCells(screen, 2, 1, "There are more Then's, For's, While's", attr(13));
  expectCells(screen, 3, 1, "Please Look At the Following", attr(15));
  // The number has a blank on both sides, all in colour 12, so " 2 " fills three cells.
  struct Row {
    std::string kind;
    std::string number;
  };
  const std::vector<Row> rows = {
      {"THEN", " 2 "}, {"FOR", " 5 "}, {"THEN", " 9 "}, {"WHILE", " 9 "}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    int row = 4 + static_cast<int>(i);
    SCOPED_TRACE(row);
    const Row& r = rows[i];
    // For THEN the kind takes columns 1 to 4, " On Line:" 5 to 13, and the number starts at 14;
    // for FOR the number starts at 13.
    int column = 1;
    expectCells(screen, row, column, r.kind, attr(11));
    column += static_cast<int>(r.kind.size());
    expectCells(screen, row, column, " On Line:", attr(13));
    column += 9;
    expectCells(screen, row, column, r.number, attr(12));
    EXPECT_EQ(rowText(screen, row), r.kind + " On Line:" + r.number.substr(0, r.number.size() - 1));
  }
  EXPECT_EQ(rowText(screen, 8), "");
  // The list leaves colour 0 behind, where the report of an extra End leaves 13.
  EXPECT_EQ(screen.foreground(), 0);
  EXPECT_EQ(rig.console.pollKey(), "y") << "one key was consumed";
}

TEST(BlockReportTest, EveryKindHasItsName) {
  RunRig rig("x");
  UnbalancedBlocks blocks;
  blocks.openBlocks.push(BlockKind::kFor, workLine(1));
  blocks.openBlocks.push(BlockKind::kRepeat, workLine(700));
  blocks.openBlocks.push(BlockKind::kWhile, workLine(1000));
  blocks.openBlocks.push(BlockKind::kThen, workLine(65536));
  EXPECT_EQ(endStatus([&] { showUnbalancedBlocks(rig.console, blocks); }), kExitFailed);
  EXPECT_EQ(rowText(rig.console.screen(), 4), "FOR On Line: 1");
  EXPECT_EQ(rowText(rig.console.screen(), 5), "REPEAT On Line: 700");
  EXPECT_EQ(rowText(rig.console.screen(), 6), "WHILE On Line: 1000");
  EXPECT_EQ(rowText(rig.console.screen(), 7), "THEN On Line: 65536");
  EXPECT_EQ(rowText(rig.console.screen(), 8), "");
}

}  // namespace
}  // namespace quorlen
