#include "passes/splitter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/errors.h"
#include "support/expected_screen.h"
#include "support/outcomes.h"
#include "support/run_rig.h"

namespace quorlen {
namespace {

using testing::errorOf;
using testing::linesOf;
using testing::RunRig;

using Lines = std::vector<std::string>;

struct SplitCase {
  std::string source;  // the bytes of the source file
  Lines statements;
};

Lines split(RunRig& rig, const std::string& source) {
  rig.memory.files["PROG.txt"] = source;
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
      // A store arrow ends an open string: the quote goes in front of it, and a colon after it
      // separates again.
      {"\"Quitter\xFCStr7\r\n", {"\"Quitter\"\xFCStr7"}},
      {"\"A:B\xFCStr1:Disp Str1\r\n", {"\"A:B\"\xFCStr1", "Disp Str1"}},
      {"\"A\xE2\x86\x92Str1:B\n", {"\"A\"\xE2\x86\x92Str1", "B"}},
      {"\"A\xFC\xFC\"B:C\r\n", {"\"A\"\xFC\xFC\"B:C\""}},
      {"\"A\"\xFCStr1:\"B\xFCStr2\r\n", {"\"A\"\xFCStr1", "\"B\"\xFCStr2"}},
      // Outside a string, or cut short, an arrow changes nothing.
      {"5\xFC\"A\r\n", {"5\xFC\"A\""}},
      {"\"A\xE2\x86:B\r\n", {"\"A\xE2\x86:B\""}},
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
      // readLine keeps LF CR in its line "A" LF CR, and the CR LF after them end it.
      {"A\n\r\r\nB", {"A", "B"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.source));
    RunRig rig;
    EXPECT_EQ(split(rig, c.source), c.statements);
    EXPECT_FALSE(rig.channels.isOpen(1));
    EXPECT_FALSE(rig.channels.isOpen(2));
  }
}

// The statements of one piece of a line: cut at every colon outside a string, an open string
// closed at the end.
void splitPiece(const std::string& piece, Lines& out) {
  std::string statement;
  bool inString = false;
  for (char c : piece) {
    if (c == ':' && !inString) {
      out.push_back(statement);
      statement.clear();
      continue;
    }
    if (c == '"') inString = !inString;
    statement += c;
  }
  out.push_back(inString ? statement + '"' : statement);
}

// Random short files over the bytes that have a meaning for the reading or the splitting: the
// splitter gives exactly the statements of readLine's lines cut at their line feeds.
TEST(SplitterTest, AgreesWithReadLineCutAtLineFeedsOnRandomBytes) {
  const char alphabet[] = {'\r', '\n', '\0', '\x1a', '"', ':', 'A'};
  std::mt19937 random(20261223);
  RunRig rig;
  int failures = 0;
  for (int i = 0; i < 100'000 && failures < 5; ++i) {
    std::string source;
    const std::size_t size = random() % 13;
    for (std::size_t k = 0; k < size; ++k) source += alphabet[random() % sizeof alphabet];

    rig.memory.files["REF.txt"] = source;
    rig.channels.openInput("REF.txt", 3);
    Lines lines;
    while (!rig.channels.atEnd(3)) lines.push_back(rig.channels.readLine(3));
    rig.channels.closeChannels({3});
    Lines expected;
    for (const std::string& piece : testing::cutAtLineFeeds(lines)) splitPiece(piece, expected);

    const Lines got = split(rig, source);
    if (got != expected) ++failures;
    EXPECT_EQ(got, expected) << ::testing::PrintToString(source);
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
    RunRig rig;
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
  RunRig rig;
  EXPECT_EQ(split(rig, source), expected);
}

TEST(SplitterTest, ClearsTheScreenAndAnnouncesItself) {
  RunRig rig;
  rig.console.printLine("left from before");
  rig.console.setColor(10);
  split(rig, "A\r\n");
  EXPECT_EQ(testing::rowText(rig.console.screen(), 1), "Pre-Rendering Form");
  EXPECT_EQ(rig.console.screen().at(1, 1).attribute, testing::attr(10));
  EXPECT_EQ(testing::rowText(rig.console.screen(), 2), "");
}

TEST(SplitterTest, AMissingSourceRaises53BeforeTheStatementFileIsMade) {
  RunRig rig;
  rig.state.inputName = "none";
  EXPECT_EQ(errorOf([&] { splitStatements(rig.state); }), kFileNotFound);
  EXPECT_EQ(rig.memory.files.count("outsput2.txt"), 0u);
}

}  // namespace
}  // namespace quorlen
