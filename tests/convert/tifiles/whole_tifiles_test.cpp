// Whole programs as the field writes them (jumps out of blocks, an End after a Goto, blocks left
// open), sent as a .8xp and converted by the built program into a .89p and a .9xp that the link
// software's library reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/ti83_encoder.h"
#include "support/tifiles_read_back.h"

namespace quorlen {
namespace {

TEST(WholeProgramFiles, BecomeTi89ProgramFilesTheLibraryReadsBack) {
  for (const char* name :
       {"temp", "guess", "levels", "dice", "trig", "total", "shop", "graph", "regress"}) {
    SCOPED_TRACE(name);
    testing::TempFolder folder;
    const std::string text = e2e::sourceFile(std::string("tests/convert/whole/") + name + ".txt");
    std::string spaced = text;  // a program file indents with spaces
    std::replace(spaced.begin(), spaced.end(), '\t', ' ');
    folder.write("GAME.8xp", testing::ti83ProgramFileOf(spaced));
    for (const auto& [file, model] : {std::pair{"game.89p", CALC_TI89}, {"game.9xp", CALC_TI92P}}) {
      SCOPED_TRACE(file);
      const e2e::HeadlessRun run =
          e2e::runProcess(folder.path(), {QUORLEN_BINARY, "convert", "GAME.8xp", file}, "",
                          std::chrono::seconds(60));
      ASSERT_EQ(run.status, 0) << run.err;
      const std::optional<std::string> bytes = folder.read(file);
      ASSERT_TRUE(bytes);
      const testing::ReadBack back = testing::readBack(*bytes, file);
      EXPECT_EQ(back.status, 0);
      EXPECT_EQ(back.model, model);
      EXPECT_EQ(back.name, "game");
      EXPECT_EQ(back.type, 0x12u);
      EXPECT_EQ(back.checksum, back.storedChecksum);
    }
  }
}

}  // namespace
}  // namespace quorlen
