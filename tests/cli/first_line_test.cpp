// quorlen convert names line 1 as line 1: the first line of program text or of a program file
// is a line like any other in the warnings and the errors.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/text_files.h"
#include "support/ti83_encoder.h"

namespace quorlen::e2e {
namespace {

using quorlen::testing::textFile;

TEST(ConvertFirstLine, MessagesAboutLineOneNameIt) {
  const std::string arrow = "\xE2\x86\x92";
  struct Case {
    const char* source;
    std::string bytes;
    int status;
    std::string start;  // of a line on standard error
  };
  const Case cases[] = {
      {"WARN.txt", textFile({"getKey" + arrow + "K", "Disp K"}), 0,
       "WARN.txt:1: warning: the TI-89"},
      {"WARN.8xp",
       quorlen::testing::ti83ProgramFileOf(textFile({"getKey" + arrow + "K", "Disp K"})), 0,
       "WARN.8xp:1: warning: the TI-89"},
      {"LATER.8xp", quorlen::testing::ti83ProgramFileOf(textFile({"toString(A)", "Disp 1"})), 0,
       "LATER.8xp:1: warning: toString("},
      {"ERROR.txt", textFile({"Output(1,\"X\")", "Disp 1"}), 1, "ERROR.txt:1: error: Output("},
      {"TOKEN.8xp", quorlen::testing::ti83ProgramFile("\xBB\xFF\x3F\x41"), 1,
       "TOKEN.8xp:1: error: the bytes "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    testing::TempFolder folder;
    folder.write(c.source, c.bytes);
    const HeadlessRun run =
        runProcess(folder.path(), {QUORLEN_BINARY, "convert", "--exact", c.source, "OUT.txt"}, "",
                   std::chrono::seconds(30));
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(run.err.starts_with(c.start) || run.err.find("\n" + c.start) != std::string::npos)
        << run.err;
  }
}

}  // namespace
}  // namespace quorlen::e2e
