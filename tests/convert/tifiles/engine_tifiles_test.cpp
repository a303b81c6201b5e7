// Program files that the convert command writes, read back by the link software's library.
#include <gtest/gtest.h>

#include <string>

#include "convert/engine.h"
#include "support/child_process.h"
#include "support/tifiles_read_back.h"

namespace quorlen {
namespace {

// Both examples are converted to bytes in memory under the same names, so one set of expectations
// serves the two.
TEST(ConvertedProgramFiles, ReadBackWithTheirNameTypeFolderAndChecksum) {
  for (const char* example : {"examples/DEMO.txt", "examples/COUNT.txt"}) {
    SCOPED_TRACE(example);
    const ConvertOutcome c = convertInMemory(e2e::sourceFile(example), "DEMO", "demo89",
                                             TargetKind::kTi89Program, "demo89");
    // A failed conversion ends the whole test here, since its target would be nothing to read
    // back.
    ASSERT_TRUE(c.converted);
    const testing::ReadBack back = testing::readBack(c.target, "demo89.89p");
    EXPECT_EQ(back.status, 0);
    EXPECT_EQ(back.model, CALC_TI89);
    EXPECT_EQ(back.name, "demo89");
    EXPECT_EQ(back.folder, "main");
    EXPECT_EQ(back.type, 0x12u);
    // Two checksums from the same read are compared, so the test holds no fixed value that an edit
    // of an example would upset.
    EXPECT_EQ(back.checksum, back.storedChecksum);
  }
}

}  // namespace
}  // namespace quorlen
