// Program files that the convert command writes, read back by the link software's library.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "convert/engine.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/ti83_encoder.h"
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

// Real programs that use tokens as pictures in strings, or are indented, become program files
// of the TI-89 and of the TI-92 Plus that the library reads, from their text and their .8xp.
TEST(ConvertedProgramFiles, TranslatedProgramsOfTheFieldReadBack) {
  testing::TempFolder folder;
  for (const std::string name : {"pictures", "matrix", "indented", "circle"}) {
    const std::string text = e2e::sourceFile("tests/convert/programs/" + name + ".txt");
    std::string spaced = text;  // a program file holds no tabs
    std::replace(spaced.begin(), spaced.end(), '\t', ' ');
    folder.write(name + ".txt", text);
    folder.write(name + ".8xp", testing::ti83ProgramFileOf(spaced));
    for (const std::string& source : {name + ".txt", name + ".8xp"}) {
      for (const auto& [target, model] :
           {std::pair{"out.89p", CALC_TI89}, {"out.9xp", CALC_TI92P}}) {
        SCOPED_TRACE(source + " -> " + target);
        const e2e::HeadlessRun run =
            e2e::runProcess(folder.path(), {QUORLEN_BINARY, "convert", source, target}, "",
                            std::chrono::seconds(60));
        ASSERT_EQ(run.status, 0) << run.err;
        const testing::ReadBack back = testing::readBack(*folder.read(target), target);
        EXPECT_EQ(back.status, 0);
        EXPECT_EQ(back.model, model);
        EXPECT_EQ(back.name, "out");
        EXPECT_EQ(back.checksum, back.storedChecksum);
      }
    }
  }
}

}  // namespace
}  // namespace quorlen
