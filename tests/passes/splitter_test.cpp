#include "passes/splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "pass_fixture.h"

namespace quorlen {
namespace {

using testing::errorOf;
using testing::linesOf;
using testing::PassRig;

using Lines = std::vector<std::string>;

struct SplitCase {
  std::string source;  // the bytes of the source file
  Lines statements;
};

Lines split(PassRig& rig, const std::string& source) {
  rig.drive.files["PROG.txt"] = source;
  rig.state.inputName = "prog";
  splitStatements(rig.state);
  return linesOf(rig.file("outsput2.txt"));
}

TEST(SplitterTest, CutsLinesAtColonsOutsideStrings) {
  const std::vector<SplitCase> cases = {
      {"", {}},
      {"\r\n", {""}},
      {"ClrHome\r\n", {"ClrHome"}},
      {":ClrHome\r\n", {"", "ClrHome"}},
      {"A::B:\r\n", {"A", "", "B", ""}},
      {"  A : B  \r\n", {"  A ", " B  "}},
      {"Disp \"A:B\":Pause\r\n", {"Disp \"A:B\"", "Pause"}},
      // A string left open is closed, and a colon inside it separates nothing.
      {"Disp \"HELLO\r\n", {"Disp \"HELLO\""}},
      {"Disp \"A:B\r\n", {"Disp \"A:B\""}},
      {"\"A\":\"B\r\n", {"\"A\"", "\"B\""}},
      {"\"A\"\"B\"\r\n", {"\"A\"\"B\""}},
      // Each line starts outside a string.
      {"Disp \"A\r\nB:C\r\n", {"Disp \"A\"", "B", "C"}},
      {"A\r\n\r\nB", {"A", "", "B"}},
      {"5\xFC"
       "A:If A\xF8"
       "B:\xC1\x80\r\n",
       {"5\xFC"
        "A",
        "If A\xF8"
        "B",
        "\xC1\x80"}},
      // Line feeds without a carriage return end lines too.
      {"A:B\nC\n", {"A", "B", "C"}},
      {"A:B\r\nC\r\n", {"A", "B", "C"}},
      {"A\n\nB", {"A", "", "B"}},
      {"A\n\rB\r\n", {"A", "B"}},
      {"\n", {""}},
      {"A\n\r", {"A"}},
      {"Disp \"X\nB:C\"\n", {"Disp \"X\"", "B", "C\"\""}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.source));
    PassRig rig;
    EXPECT_EQ(split(rig, c.source), c.statements);
    EXPECT_FALSE(rig.channels.isOpen(1));
    EXPECT_FALSE(rig.channels.isOpen(2));
  }
}

TEST(SplitterTest, DropsAByteOrderMarkAtTheStartOfTheFile) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::vector<SplitCase> cases = {
      {bom + "ClrHome\r\nA\r\n", {"ClrHome", "A"}},
      {bom + ":A\r\n", {"", "A"}},
      {bom + "\"A:B\r\n", {"\"A:B\""}},
      {bom + "A\nB\n", {"A", "B"}},
      // Only the one mark at the very start.
      {bom + bom + "A\r\n", {bom + "A"}},
      {"A\r\n" + bom + "B\r\n", {"A", bom + "B"}},
      {"\xEF\xBB"
       "A\r\n",
       {"\xEF\xBB"
        "A"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.source));
    PassRig rig;
    EXPECT_EQ(split(rig, c.source), c.statements);
  }
}

TEST(SplitterTest, ALongProgramWithUnixLineEndsSplitsWhole) {
  // Far more than one string's worth of bytes, none of them a carriage return.
  std::string source;
  Lines expected;
  for (int i = 0; i < 4000; ++i) {
    source.append("A").append(std::to_string(i)).append(":Disp \"X:Y\"\n");
    expected.push_back(std::string("A").append(std::to_string(i)));
    expected.push_back("Disp \"X:Y\"");
  }
  ASSERT_GT(source.size(), 32767u);
  PassRig rig;
  EXPECT_EQ(split(rig, source), expected);
}

TEST(SplitterTest, ClearsTheScreenAndAnnouncesItself) {
  PassRig rig;
  rig.console.printLine("left from before");
  rig.console.setColor(10);
  split(rig, "A\r\n");
  EXPECT_EQ(testing::rowText(rig.console.screen(), 1), "Pre-Rendering Form");
  EXPECT_EQ(rig.console.screen().at(1, 1).attribute, testing::attr(10));
  EXPECT_EQ(testing::rowText(rig.console.screen(), 2), "");
}

TEST(SplitterTest, AMissingSourceRaises53BeforeTheStatementFileIsMade) {
  PassRig rig;
  rig.state.inputName = "none";
  EXPECT_EQ(errorOf([&] { splitStatements(rig.state); }), kFileNotFound);
  EXPECT_EQ(rig.drive.files.count("outsput2.txt"), 0u);
}

}  // namespace
}  // namespace quorlen
