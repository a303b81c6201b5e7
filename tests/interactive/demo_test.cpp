// The worked example of the target file: DEMO converted to DEMO89, byte for byte, with the
// console lines on the way and the final display.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/rig_conversion.h"
#include "support/run_rig.h"
#include "support/target_files.h"

namespace quorlen::testing {
namespace {

const std::vector<std::string> kDemoSource = {
    "ClrHome",
    "Disp \"HELLO\"",
    "For(I,1,5)",
    "Output(1,1,I)",
    "End",
    "If A=1:Then",
    "Disp \"ONE\"",
    "End",
    "Menu(\"GAME\",\"PLAY\",A,\"QUIT\",B)",
    "Lbl A",
    "Lbl B",
};

// The thirty lines of the converted DEMO example.
const std::vector<std::string>& kDemoTarget = testing::kDemo89;

unsigned char shownAttribute(long foreground, long background) {
  return static_cast<unsigned char>((background % 8) * 16 + foreground % 16);
}

TEST(Demo, ConvertsToTheThirtyTargetLines) {
  for (Disk disk : {Disk::kMemory, Disk::kHost}) {
    SCOPED_TRACE(disk == Disk::kMemory ? "memory drive" : "host drive");
    RunRig rig("x", disk);
    rig.put("DEMO.txt", textFile(kDemoSource));

    EXPECT_EQ(convertOn(rig, "DEMO89", "DEMO"), kExitFinished);

    ASSERT_EQ(kDemoTarget.size(), 30u);
    EXPECT_EQ(rig.get("DEMO89.txt"), textFile(kDemoTarget));
    EXPECT_EQ(rig.get("DEMO.txt"), textFile(kDemoSource));
    EXPECT_FALSE(rig.exists("outsput.txt"));
    EXPECT_FALSE(rig.exists("outsput2.txt"));
    EXPECT_TRUE(rig.keys.exhausted());
  }
}

TEST(Demo, ConsoleShowsTheProgressLinesInOrder) {
  RunRig rig("x");
  rig.put("DEMO.txt", textFile(kDemoSource));
  ASSERT_EQ(convertOn(rig, "DEMO89", "DEMO"), kExitFinished);

  const ScreenLog& log = rig.screenLog;
  EXPECT_EQ(
      log.orderOf({"Pre-Rendering Form", "FIXING IF THEN STATEMENTS", "FIXING MENU...",
                   "FIXED MENU", "Fixing FOR", "Fixing THEN"}),
      (std::vector<std::string>{"Pre-Rendering Form", "FIXING IF THEN STATEMENTS", "FIXING MENU...",
                                "FIXED MENU", "Fixing FOR", "Fixing THEN"}));
  // The listing of the second pass comes after the progress lines, in colour 12 on black.
  const int listed = log.indexOf("\\COMMENT=89 code by Orvane");
  ASSERT_GE(listed, 0);
  EXPECT_GT(listed, log.indexOf("Fixing THEN"));
  EXPECT_EQ(log.entries()[static_cast<std::size_t>(listed)].attribute, 0x0C);
  // Then the final display.
  EXPECT_GT(log.indexOf("FINISHED PROGRAM (PRESS ANY KEY)"), listed);
}

TEST(Demo, FinalDisplayShowsTheTargetLinesInRandomColours) {
  RunRig rig("x");
  rig.put("DEMO.txt", textFile(kDemoSource));
  ASSERT_EQ(convertOn(rig, "DEMO89", "DEMO"), kExitFinished);

  // Two draws per target line, foreground first, from the generator seeded by the same clock.
  Random expected(fixedTime);
  expected.seedRandom();
  std::vector<unsigned char> attributes;
  long background = 0;
  for (std::size_t i = 0; i < kDemoTarget.size(); ++i) {
    const auto foreground = static_cast<long>(std::floor(double{expected.nextRandom()} * 15)) + 1;
    background = static_cast<long>(std::floor(double{expected.nextRandom()} * 15)) + 1;
    attributes.push_back(shownAttribute(foreground, background));
  }

  // 34 lines went out after the clear: the heading, an empty line, the 30 target lines, an empty
  // line and the prompt. Rows 1 to 24 scroll, so rows 1..23 hold the last 23 of them and the
  // cursor waits on the empty row 24.
  const Screen& screen = rig.console.screen();
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(rowText(screen, 23), "(Press any key to continue)");
  EXPECT_EQ(screen.at(23, 1).attribute, shownAttribute(15, background));
  EXPECT_EQ(rowText(screen, 22), "");
  for (int row = 1; row <= 21; ++row) {
    const std::size_t line = static_cast<std::size_t>(row) + 8;  // target line 10 on row 1
    SCOPED_TRACE(kDemoTarget[line]);
    std::string want = kDemoTarget[line];
    want.erase(want.find_last_not_of(' ') + 1);
    EXPECT_EQ(rowText(screen, row), want);
    if (!want.empty()) {
      EXPECT_EQ(screen.at(row, 1).attribute, attributes[line]);
    }
  }
}

}  // namespace
}  // namespace quorlen::testing
