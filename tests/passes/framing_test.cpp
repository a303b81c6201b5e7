// The framing lines and the copy step.
#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "passes/framing.h"
#include "support/run_rig.h"

namespace quorlen::testing {
namespace {

TEST(TargetFile, HeaderAndFooterLines) {
  RunRig rig("x");
  rig.state.inputName = "prog1";
  rig.state.outputName = "Out";
  rig.channels.openOutput(kWorkFile, 2);
  writeHeader(rig.state);
  writeFooter(rig.state);
  rig.channels.closeAll();
  EXPECT_EQ(rig.get("outsput.txt"),
            "\\START92\\\r\n\\COMMENT=89 code by Orvane\r\n\\NAME=prog1\r\n\\FILE=Out.89P\r\n"
            "()\r\nPrgm\r\nDisp \"89 Code By Orvane\"\r\nEndPrgm\r\n\r\n\\STOP92\\\r\n");
  EXPECT_EQ(rig.state.targetFile(), "c:\\Out.txt");
}

// The framing records where it put the parts, as work-file lines before and after each: the
// program text from "()" through "EndPrgm", the statements between the header and the footer.
TEST(TargetFile, FramingRecordsWhereThePartsStand) {
  RunRig rig("x");
  rig.state.inputName = "P";
  rig.state.outputName = "Q";
  rig.channels.openOutput(kWorkFile, 2);
  writeHeader(rig.state);
  rig.channels.writeLine(2, "Disp 1");
  rig.channels.writeLine(2, "Disp 2");
  writeFooter(rig.state);
  const FramingLines& f = rig.state.framing;
  EXPECT_EQ(f.programTextFrom, 4);
  EXPECT_EQ(f.statementsFrom, 7);
  EXPECT_EQ(f.statementsTo, 9);
  EXPECT_EQ(f.programTextTo, 10);
}

TEST(TargetFile, CopyRewritesTheTargetFromTheWorkFile) {
  struct Case {
    const char* work;
    const char* target;
  };
  const Case cases[] = {
      {"A\r\n\r\nB\r\n", "A\r\n\r\nB\r\n"},
      {"last line without an end", "last line without an end\r\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.work);
    RunRig rig("x");
    rig.state.outputName = "T1";
    rig.put("outsput.txt", c.work);
    rig.put("T1.txt", "an older and much longer target file\r\nwith two lines\r\n");
    // As the second pass leaves it: #1 on the work file, read to its end; #2 closed.
    rig.channels.openInput(kWorkFile, 1);
    while (!rig.channels.atEnd(1)) rig.channels.readLine(1);

    copyToTarget(rig.state);

    // #1 writes the target file, #2 reads the work file and is at its end.
    ASSERT_TRUE(rig.channels.isOpen(1));
    ASSERT_TRUE(rig.channels.isOpen(2));
    EXPECT_TRUE(rig.channels.atEnd(2));
    try {
      rig.channels.atEnd(1);
      ADD_FAILURE() << "#1 is not open for writing";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), kBadFileMode);
    }
    rig.channels.closeAll();
    EXPECT_EQ(rig.get("T1.txt"), c.target);
    EXPECT_EQ(rig.get("outsput.txt"), c.work);
  }
}

}  // namespace
}  // namespace quorlen::testing
