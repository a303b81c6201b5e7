/*
 * Runs the second pass over small in-memory work files and checks what it leaves behind. Bodies
 * are wrapped in a fixed header and footer, stored in a fresh rig by prepare(), and converted by
 * runSecondPass(). A balanced program is judged by its target file, the console and the channels;
 * a pass that stops is judged by the exception it throws and, in several tests, by the lines
 * already written. Line numbers appear in two scales, the whole work file and the body alone,
 * which differ by the seven header lines.
 */
#include "passes/second_pass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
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
using testing::errorOf;
using testing::expectCells;
using testing::linesOf;
using testing::raisedBy;
using testing::rowText;
using testing::RunRig;
using testing::textFile;

using Lines = std::vector<std::string>;

const std::string kCredit = "Disp \"89 Code By Orvane\"";
// A Disp argument gets five spaces joined in front of it, and the credit is converted like any
// body line, so expected targets need this form while work files keep kCredit.
const std::string kCreditRewritten = "Disp \"     \"&\"89 Code By Orvane\"";

Lines header(const std::string& inputName, const std::string& credit) {
  return {"\\START92\\",
          "\\COMMENT=89 code by Orvane",
          "\\NAME=" + inputName,
          "\\FILE=OUT.89P",
          "()",
          "Prgm",
          credit};
}

Lines framed(const Lines& head, const Lines& body) {
  Lines all = head;
  all.insert(all.end(), body.begin(), body.end());
  // These three footer lines are what the tests of a stopped pass cut off again with size() - 3.
  for (const char* line : {"EndPrgm", "", "\\STOP92\\"}) all.emplace_back(line);
  return all;
}

// The work file of a body as the first pass leaves it.
Lines workFile(const Lines& body, const std::string& inputName = "DEMO") {
  return framed(header(inputName, kCredit), body);
}

// The target file of a converted body.
Lines targetFile(const Lines& body, const std::string& inputName = "DEMO") {
  return framed(header(inputName, kCreditRewritten), body);
}

// The work file goes in as outsput.txt and the target starts out empty. The output name is given
// without its extension, yet the tests read the result from OUT.txt.
void prepare(RunRig& rig, const Lines& work) {
  rig.memory.files["outsput.txt"] = textFile(work);
  rig.memory.files["OUT.txt"] = "";
  rig.state.outputName = "OUT";
}

// The work-file line of a converted line as the user counts it.
long convertedLine(long n) {
  return n + 7;
}

// How the second pass stopped on unbalanced blocks.
UnbalancedBlocks unbalancedOf(RunRig& rig) {
  try {
    runSecondPass(rig.state);
  } catch (UnbalancedBlocks& blocks) {
    // The exception is caught by non-const reference so that its block list can be moved out; a
    // plain return of the reference would copy it.
    return std::move(blocks);
  }
  // Reached only when the pass returns normally. The failure is recorded without ending the test,
  // and the caller goes on with an empty value. An exception of another type is not caught here.
  ADD_FAILURE() << "the second pass did not stop";
  return {};
}

// A block left open: its kind and its converted line as the user counts it.
struct Open {
  BlockKind kind;
  long line;
  // Equality lets whole vectors be compared in one EXPECT_EQ, and the stream operator makes a
  // mismatch print the block's name and line instead of raw bytes.
  bool operator==(const Open&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Open& open) {
    return out << blockKind(open.kind).reportName << " on line " << open.line;
  }
};

std::vector<Open> openBlocks(const UnbalancedBlocks& blocks) {
  std::vector<Open> open;
  blocks.openBlocks.forEach([&open](BlockKind kind, std::int64_t workLine) {
    open.push_back({kind, static_cast<long>(workLine) - 7});
  });
  return open;
}

// The "Fixing" lines and echoes that appeared on the console, in order.
Lines progressLines(const RunRig& rig) {
  Lines seen;
  for (const auto& e : rig.screenLog.entries()) {
    // The match is case-sensitive, so a heading in capitals such as "FIXING IF THEN STATEMENTS" is
    // passed over. An echo is known by the not-equal byte F8 it still contains.
    if (e.text.starts_with("Fixing ") || e.text.find('\xF8') != std::string::npos) {
      EXPECT_EQ(e.attribute, attr(13)) << e.text;
      seen.push_back(e.text);
    }
  }
  return seen;
}

TEST(BlockMatcherTest, AProgramWithoutBlocksIsRewrittenCopiedBackAndListed) {
  RunRig rig;
  Lines work = workFile({"ClrHome", "Disp A", "Lbl A"});
  prepare(rig, work);
  // Occupies row 1 beforehand, so the row checks below fail if the listing is added under old text
  // instead of replacing it.
  rig.console.printLine("FIXING IF THEN STATEMENTS");
  runSecondPass(rig.state);

  EXPECT_TRUE(rig.channels.isOpen(1));
  EXPECT_TRUE(rig.channels.atEnd(1));
  EXPECT_FALSE(rig.channels.isOpen(2));
  // The colour left set for later output is 14, although the listing itself is drawn in 12.
  EXPECT_EQ(rig.console.screen().foreground(), 14);
  Lines target = targetFile({"ClrIO", "Disp \"     \"&A", "Lbl A"});
  // The listing replaces whatever the screen held, in colour 12.
  for (int row = 1; row <= 13; ++row) {
    SCOPED_TRACE(row);
    std::string line = target[static_cast<std::size_t>(row - 1)];
    EXPECT_EQ(rowText(rig.console.screen(), row), line);
    expectCells(rig.console.screen(), row, 1, line, attr(12));
  }
  EXPECT_EQ(rowText(rig.console.screen(), 14), "");
  EXPECT_EQ(rig.console.screen().cursorRow(), 14);
  EXPECT_EQ(linesOf(rig.file("OUT.txt")), target);
  EXPECT_EQ(linesOf(rig.file("outsput.txt")), target);
}

TEST(BlockMatcherTest, EachEndGetsTheKeywordOfTheBlockItCloses) {
  RunRig rig;
  // The literal is split after \xF8 because B is a hex digit and would otherwise be read as part
  // of the escape.
  prepare(rig, workFile({"If A\xF8"
                         "B",
                         "If A=1 Then", "For(I,1,5)", "Disp I", "End", "End", "While A<5", "End",
                         "Repeat B", "End"}));
  runSecondPass(rig.state);
  // The first End closes the inner For and the second the Then around it, so the innermost open
  // block decides. A Repeat keeps its plain End but is still reported as fixed.
  EXPECT_EQ(linesOf(rig.file("OUT.txt")),
            targetFile({"If A\\!=\\B", "If A=1 Then", "For I,1,5", "Disp \"     \"&I", "EndFor",
                        "EndIf", "While A<5", "EndWhile", "Repeat B", "End"}));
  EXPECT_EQ(progressLines(rig),
            (Lines{"If A\xF8"
                   "B",
                   "Fixing FOR", "Fixing THEN", "Fixing WHILE", "Fixing REPEAT"}));
}

TEST(BlockMatcherTest, BlocksNestAsDeepAsTheProgramGoes) {
  Lines body(150, "For(I,1,2)");
  Lines converted(150, "For I,1,2");
  for (int i = 0; i < 150; ++i) {
    body.emplace_back("End");
    converted.emplace_back("EndFor");
  }
  RunRig rig;
  prepare(rig, workFile(body));
  runSecondPass(rig.state);
  EXPECT_EQ(linesOf(rig.file("OUT.txt")), targetFile(converted));
}

TEST(BlockMatcherTest, TheHeaderOpensNoBlock) {
  // An input name that ends in Then converts like any other.
  RunRig balanced;
  prepare(balanced, workFile({"If A Then", "End"}, "ABThen"));
  runSecondPass(balanced.state);
  EXPECT_EQ(linesOf(balanced.file("OUT.txt")), targetFile({"If A Then", "EndIf"}, "ABThen"));

  RunRig oneEndTooMany;
  prepare(oneEndTooMany, workFile({"End"}, "ABThen"));
  EXPECT_EQ(unbalancedOf(oneEndTooMany).extraEnd, convertedLine(1));
}

TEST(BlockMatcherTest, AnEndWithoutABlockStopsThePass) {
  Lines body;
  for (int i = 1; i <= 11; ++i) body.push_back("Lbl " + std::to_string(i));
  Lines before = body;
  body.emplace_back("End");
  body.emplace_back("Lbl Z");
  RunRig rig;
  prepare(rig, workFile(body));
  rig.console.printLine("left from the first pass");
  const UnbalancedBlocks blocks = unbalancedOf(rig);
  EXPECT_EQ(blocks.extraEnd, convertedLine(12));
  EXPECT_EQ(openBlocks(blocks), (std::vector<Open>{}));
  // The target file holds the lines before the offending End.
  Lines written = targetFile(before);
  written.resize(written.size() - 3);
  EXPECT_EQ(linesOf(rig.file("OUT.txt")), written);
}

TEST(BlockMatcherTest, BlocksLeftOpenAreListedOutermostFirst) {
  RunRig rig;
  Lines body = {"Disp 1",     "If A Then", "Lbl B", "Lbl C",       "For(I,1,2)",
                "For(J,1,2)", "End",       "Lbl D", "While B Then"};
  prepare(rig, workFile(body));
  const UnbalancedBlocks blocks = unbalancedOf(rig);
  // Zero stands for no surplus End; the pass stopped because blocks were still open at the end.
  EXPECT_EQ(blocks.extraEnd, 0);
  EXPECT_EQ(openBlocks(blocks), (std::vector<Open>{{BlockKind::kThen, 2},
                                                   {BlockKind::kFor, 5},
                                                   {BlockKind::kThen, 9},
                                                   {BlockKind::kWhile, 9}}));
  // Every line was written, the footer included.
  EXPECT_EQ(linesOf(rig.file("OUT.txt")),
            targetFile({"Disp \"     \"&1", "If A Then", "Lbl B", "Lbl C", "For I,1,2", "For J,1,2",
                        "EndFor", "Lbl D", "While B Then"}));
}

TEST(BlockMatcherTest, ReportsTheLinesOfBlocksFarApart) {
  Lines body = {"For(I,1,2)"};
  body.resize(399, "Lbl A");
  body.emplace_back("While 1");  // line 400
  body.emplace_back("End");
  body.resize(699, "Lbl B");
  body.emplace_back("Repeat X");  // line 700
  RunRig rig;
  prepare(rig, workFile(body));
  EXPECT_EQ(openBlocks(unbalancedOf(rig)),
            (std::vector<Open>{{BlockKind::kFor, 1}, {BlockKind::kRepeat, 700}}));
}

// Blocks opened 254, 255 and 256 lines after the block below them: the last step that fits the
// short form, the first that does not, and one beyond. Left open they are listed with their
// lines; closed, the blocks opened after them still get theirs.
TEST(BlockMatcherTest, BlocksAroundTheLongestShortStep) {
  for (int distance : {254, 255, 256}) {
    SCOPED_TRACE(distance);
    const long far = 1 + distance;
    const long farther = 1 + 2 * distance;
    {
      SCOPED_TRACE("left open");
      Lines body = {"For(I,1,2)"};
      body.resize(static_cast<std::size_t>(distance), "Lbl A");
      body.emplace_back("While 1");
      body.resize(static_cast<std::size_t>(2 * distance), "Lbl B");
      body.emplace_back("Repeat X");
      RunRig rig;
      prepare(rig, workFile(body));
      EXPECT_EQ(openBlocks(unbalancedOf(rig)), (std::vector<Open>{{BlockKind::kFor, 1},
                                                                  {BlockKind::kWhile, far},
                                                                  {BlockKind::kRepeat, farther}}));
    }
    {
      SCOPED_TRACE("closed");
      Lines body = {"For(I,1,2)"};
      body.resize(static_cast<std::size_t>(distance), "Lbl A");
      body.emplace_back("While 1");
      body.emplace_back("End");
      body.resize(static_cast<std::size_t>(2 * distance + 1), "Lbl B");
      body.emplace_back("Repeat X");
      RunRig rig;
      prepare(rig, workFile(body));
      EXPECT_EQ(openBlocks(unbalancedOf(rig)),
                (std::vector<Open>{{BlockKind::kFor, 1}, {BlockKind::kRepeat, 2 + 2 * distance}}));
      const Lines target = linesOf(rig.file("OUT.txt"));
      // Stops the test before the index below could run past a target that came out too short.
      ASSERT_GT(target.size(), static_cast<std::size_t>(8 + distance));
      // Seven header lines plus the End's zero-based place in the body, distance + 1: for 254 that
      // is index 262.
      EXPECT_EQ(target[static_cast<std::size_t>(8 + distance)], "EndWhile");
    }
    {
      SCOPED_TRACE("all closed");
      Lines body = {"For(I,1,2)"};
      body.resize(static_cast<std::size_t>(distance), "Lbl A");
      body.emplace_back("While 1");
      body.emplace_back("End");
      body.emplace_back("End");
      RunRig rig;
      prepare(rig, workFile(body));
      runSecondPass(rig.state);
      // Starts from the body since the labels and the While pass through unchanged; only the For
      // and the two Ends differ.
      Lines expected = body;
      expected[static_cast<std::size_t>(distance + 1)] = "EndWhile";
      expected[static_cast<std::size_t>(distance + 2)] = "EndFor";
      expected[0] = "For I,1,2";
      EXPECT_EQ(linesOf(rig.file("OUT.txt")), targetFile(expected));
    }
  }
}

TEST(BlockMatcherTest, AnOutputWithOneCommaStopsThePass) {
  RunRig rig;
  prepare(rig, workFile({"Disp 1", "Output(1", "Lbl A"}));
  const std::optional<RunTimeError> raised = raisedBy([&] { runSecondPass(rig.state); });
  ASSERT_TRUE(raised.has_value());
  EXPECT_EQ(raised->number(), kIllegalFunctionCall);
  // The line as the user counts it, and the statement before it was rewritten.
  EXPECT_EQ(raised->detail(), "in the converted line 2: Output(1");
  Lines written = targetFile({"Disp \"     \"&1"});
  written.resize(written.size() - 3);
  EXPECT_EQ(linesOf(rig.file("OUT.txt")), written);
}

}  // namespace
}  // namespace quorlen
