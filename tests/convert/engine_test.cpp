// Conversions without a screen: the text target is the interactive run's file, and every error
// and warning names the line of the source it comes from.
#include "convert/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "calc/ti89_program.h"
#include "support/child_process.h"
#include "support/rig_conversion.h"
#include "support/run_rig.h"
#include "support/text_files.h"

namespace quorlen {
namespace {

using testing::linesOf;
using testing::textFile;

// The arrow in UTF-8, three bytes. A hex escape takes in every hex digit that follows it, so \x92
// written directly before a B, as in the While line of kMixed, would swallow that letter; joining
// a separate constant ends the escape in time.
const std::string kArrow = "\xE2\x86\x92";

// Puts the source on a fresh rig as a .txt file, runs the interactive conversion on it and reads
// the target back. The check on the exit code is an EXPECT because an ASSERT cannot stand in a
// function that returns a value. A target that was not written therefore comes back as
// "<missing>", which the caller's comparison then shows.
std::string interactiveTarget(const std::string& source, const std::string& in,
                              const std::string& out) {
  testing::RunRig rig("x");
  rig.put(in + ".txt", source);
  // convertOn takes the target's name before the source's, the reverse of this helper's own order
  // and of convertInMemory's.
  EXPECT_EQ(convertOn(rig, out, in), kExitFinished);
  return rig.get(out + ".txt").value_or("<missing>");
}

// A program of menus, joined and unjoined Ifs, the three symbols as single bytes and in UTF-8,
// line feeds alone and a byte-order mark.
const std::string kMixed =
    "\xEF\xBB\xBF"
    "ClrHome:0\xFC"
    "A\n"
    "Menu(\"GO\",\"ONE\",A,\"TWO\",B\n"
    "Lbl A:If A\xF8"
    "2:Then\n"
    "Disp \"A:B\"\n"
    "End\n"
    "Lbl B:If A=1\n"
    "Output(1,2,\"\xCE\xB8\")\n"
    "While A" +
    kArrow +
    "B\n"
    "End\n";

TEST(TextTarget, IsTheFileTheInteractiveRunWrites) {
  for (const std::string& source : {e2e::sourceFile("examples/DEMO.txt"),
                                    e2e::sourceFile("examples/COUNT.txt"), kMixed, std::string()}) {
    // The names must equal those given to interactiveTarget below, because both go into the
    // framing lines and the comparison covers the whole file.
    const ConvertOutcome c = convertInMemory(source, "GAME", "GAME89", TargetKind::kText);
    ASSERT_TRUE(c.converted) << source;
    EXPECT_EQ(c.target, interactiveTarget(source, "GAME", "GAME89")) << source;
  }
}

// Random programs of the pieces the passes care about: convert succeeds exactly when the
// interactive run does, with the same bytes.
TEST(TextTarget, AgreesWithTheInteractiveRunOnRandomPrograms) {
  // Loose quotes, brackets, commas and line ends stand beside whole keywords, so a random row of
  // pieces gives both programs that convert and programs that fail.
  const std::vector<std::string> pieces = {
      "Disp ",   "\"",   "A",  ":",    "Menu(", "If ",  "Then",     "End",    "For(",
      "Output(", ",",    "1",  ")",    "\xFC",  kArrow, "L1",       "getKey", "Repeat ",
      "While ",  "\r\n", "\n", "Lbl ", "Goto ", "(",    "\xCE\xB8", "\xF8",   " "};
  // The standard fixes the sequence of minstd_rand for a given seed, so each run tries the same
  // 400 programs and a failure can be repeated.
  std::minstd_rand pick(11);
  int converted = 0;
  for (int i = 0; i < 400; ++i) {
    std::string source;
    // From 0 to 59 pieces, so an empty source can come up too.
    const auto length = pick() % 60;
    for (unsigned k = 0; k < length; ++k) source += pieces[pick() % pieces.size()];
    testing::RunRig rig("x");
    rig.put("P.txt", source);
    // Stays false when convertOn throws RunTimeError as well as when it returns another exit code;
    // both count as a run that did not finish.
    bool finished = false;
    try {
      finished = convertOn(rig, "Q", "P") == kExitFinished;
    } catch (const RunTimeError&) {
    }
    const ConvertOutcome c = convertInMemory(source, "P", "Q", TargetKind::kText);
    ASSERT_EQ(c.converted, finished) << source;
    if (finished) {
      ++converted;
      // rig.get gives an optional, and an empty one equals no string, so a missing file fails here
      // even if c.target is empty.
      ASSERT_EQ(c.target, rig.get("Q.txt")) << source;
    } else {
      // A refused program must say why: warnings alone are not enough, at least one message has to
      // be an error.
      ASSERT_TRUE(std::any_of(c.diagnostics.begin(), c.diagnostics.end(), [](const Diagnostic& d) {
        return d.isError;
      })) << source;
    }
  }
  // Keeps the test from passing on failures alone: at least 41 of the 400 programs must have
  // reached the comparison of bytes.
  EXPECT_GT(converted, 40);
}

TEST(TextTarget, NamesGoOnlyIntoTheFramingLines) {
  // Names the name screens could never take, and one that collides with the work files.
  const ConvertOutcome c =
      convertInMemory("Disp \"HI\"\r\n", "my game", "outsput", TargetKind::kText);
  ASSERT_TRUE(c.converted);
  const std::vector<std::string> lines = linesOf(c.target);
  // Four framing lines, the program from "()" through "EndPrgm", and two framing lines make up the
  // 11. That puts "EndPrgm" at index 8 and the only statement at index 7, just in front of it. The
  // count is asserted first because the indexes below rely on it.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[2], "\\NAME=my game");
  EXPECT_EQ(lines[3], "\\FILE=outsput.89P");
  EXPECT_EQ(lines[7], "Disp \"     \"&\"HI\"");
}

// Converts one source to both targets, cuts the framing lines off the text and encodes the rest
// with ti89ProgramFile. Equal bytes show that the program file holds the same statements and none
// of the framing. The last argument, "game", is the name stored in the program file, so the
// expected file is built with it too.
TEST(ProgramFileTarget, HoldsTheTextTargetsProgramLines) {
  const ConvertOutcome text = convertInMemory(kMixed, "GAME", "GAME", TargetKind::kText);
  const ConvertOutcome file =
      convertInMemory(kMixed, "GAME", "GAME", TargetKind::kTi89Program, "game");
  ASSERT_TRUE(text.converted);
  ASSERT_TRUE(file.converted);
  std::vector<std::string> lines = linesOf(text.target);
  // From "()" through "EndPrgm": without the four lines in front and the two behind.
  lines = std::vector<std::string>(lines.begin() + 4, lines.end() - 2);
  // Checks the cut before the bytes are compared: a change in the number of framing lines shows up
  // here as a wrong first or last line, not as an unreadable difference between two binary files.
  ASSERT_EQ(lines.front(), "()");
  ASSERT_EQ(lines.back(), "EndPrgm");
  EXPECT_EQ(file.target, ti89ProgramFile("game", lines));
}

// Where the messages point: statements of one line, the lines a menu or a joiner writes for
// one statement, the statement after an If.
TEST(Messages, NameTheSourceLineOfTheirStatement) {
  const std::string source = textFile({
      "ClrHome:Disp 1",                        // 1
      "Menu(\"M\",\"A\",A,\"B\",B)",           // 2: ten work lines
      "Lbl A:getKey" + kArrow + "K",           // 3
      "If K=1",                                // 4
      "Disp K",                                // 5: written by the joiner
      "If K:Then:Lbl B:L1(1)" + kArrow + "A",  // 6
      "End:End",                               // 7: the second End closes nothing
  });
  const ConvertOutcome c = convertInMemory(source, "P", "Q", TargetKind::kText);
  EXPECT_FALSE(c.converted);
  std::vector<std::string> got;
  for (const Diagnostic& d : c.diagnostics) {
    got.push_back(std::to_string(d.line) + (d.isError ? " error " : " warning ") +
                  d.text.substr(0, 8));
  }
  // Disp 1, getKey, Disp K, If K and L1(1); the menu's labels are the TI-89's as they are.
  const std::string warning = " warning the TI-8";
  EXPECT_EQ(got, (std::vector<std::string>{"1" + warning, "3" + warning, "5" + warning,
                                           "6" + warning, "6" + warning, "7 error End clos"}));
}

TEST(Messages, FollowLineFeedsAloneAndCarriageReturnsAlone) {
  for (const char* end : {"\n", "\r", "\r\n"}) {
    const std::string source = std::string("ClrHome") + end + "Disp A" + end + end + "getKey";
    const ConvertOutcome c = convertInMemory(source, "P", "Q", TargetKind::kText);
    ASSERT_EQ(c.diagnostics.size(), 2u);
    EXPECT_EQ(c.diagnostics[0].line, 2);
    EXPECT_EQ(c.diagnostics[1].line, 4);
  }
}

struct ErrorCase {
  const char* name;
  std::string source;
  TargetKind kind;
  std::vector<std::pair<long, std::string>> errors;  // line and the start of the text
};

// GoogleTest finds this function through the namespace of ErrorCase, so it has to stay in the same
// one. Without it, a failure would print the struct as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class Errors : public ::testing::TestWithParam<ErrorCase> {};

// Runs one case and compares its errors, leaving warnings out. The target must be empty even when
// the error turns up only at the end of the source, as with a block left open.
TEST_P(Errors, NameTheirLinesAndWriteNothing) {
  const ErrorCase& e = GetParam();
  const ConvertOutcome c = convertInMemory(e.source, "P", "q", e.kind, "q");
  EXPECT_FALSE(c.converted);
  EXPECT_TRUE(c.target.empty());
  std::vector<std::pair<long, std::string>> got;
  for (const Diagnostic& d : c.diagnostics) {
    // Both sides are cut to 12 bytes, so "Menu( is malformed" is compared as "Menu( is mal" and
    // the wording after that is free to change. The lists are compared whole, so an extra error
    // fails the case too.
    if (d.isError) got.emplace_back(d.line, d.text.substr(0, e.errors.empty() ? 0 : 12));
  }
  std::vector<std::pair<long, std::string>> want;
  for (const auto& [line, text] : e.errors) want.emplace_back(line, text.substr(0, 12));
  EXPECT_EQ(got, want);
}

std::string errorName(const ::testing::TestParamInfo<ErrorCase>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, Errors,
    ::testing::Values(ErrorCase{"MenuWithoutLabel",
                                textFile({"ClrHome", "Menu(\"T\",\"A\")"}),
                                TargetKind::kText,
                                {{2, "Menu( is malformed"}}},
                      ErrorCase{"MenuWithOpenQuote",
                                textFile({"Lbl A:Menu(\"T,\"A\",A"}),
                                TargetKind::kText,
                                {{1, "Menu( is malformed"}}},
                      // The statement after a menu is too long for a line of the statement file;
                      // that is no fault of the menu.
                      ErrorCase{"StatementTooLongAfterAMenu",
                                textFile({"Menu(\"A\",\"B\",C)", "\"" + std::string(32766, 'X')}),
                                TargetKind::kText,
                                {{2, "error 5 (Illegal function call)"}}},
                      // The same as the first statement: the line itself fits.
                      ErrorCase{"FirstStatementTooLong",
                                textFile({"\"" + std::string(32766, 'X')}),
                                TargetKind::kText,
                                {{1, "error 5 (Illegal function call)"}}},
                      ErrorCase{"OutputWithOneComma",
                                textFile({"ClrHome", "", "Output(1,\"X\")"}),
                                TargetKind::kText,
                                {{3, "Output( needs a row"}}},
                      ErrorCase{"OutputAfterAnIf",
                                textFile({"If A", "Output(1,\"X\")"}),
                                TargetKind::kText,
                                {{2, "Output( needs a row"}}},
                      ErrorCase{"EndAfterAnIf",
                                textFile({"ClrHome", "If A", "End"}),
                                TargetKind::kText,
                                {{3, "End closes no block"}}},
                      ErrorCase{"LineTooLong",
                                textFile({"ClrHome", "Disp \"" + std::string(40000, 'A')}),
                                TargetKind::kText,
                                {{2, "the line is longer than 32767 bytes"}}},
                      ErrorCase{"OutputWithoutComma",
                                textFile({"Output(1)"}),
                                TargetKind::kText,
                                {{1, "Output( needs a row"}}},
                      ErrorCase{"EndWithoutBlock",
                                textFile({"For(I,1,2):End", "Disp \"X\"", "End"}),
                                TargetKind::kText,
                                {{3, "End closes no block"}}},
                      ErrorCase{"BlocksLeftOpen",
                                textFile({"While 1", "Disp \"X\"", "If A:Then", "For(I,1,2):End"}),
                                TargetKind::kText,
                                {{1, "While is never closed"}, {3, "If … Then is never closed"}}},
                      ErrorCase{"RepeatLeftOpen",
                                textFile({"Repeat 0"}),
                                TargetKind::kText,
                                {{1, "Repeat is never closed"}}},
                      ErrorCase{"CharacterWithoutTi89Byte",
                                textFile({"ClrHome", "Disp \"\xE2\x82\xAC\""}),
                                TargetKind::kTi89Program,
                                {{2, "the character \"\xE2\x82\xAC\" has no"}}},
                      ErrorCase{"TooLargeForATi89File",
                                textFile(std::vector<std::string>(12000, "ClrHome")),
                                TargetKind::kTi89Program,
                                {{0, "the program is too large"}}},
                      ErrorCase{"SingleByteWithoutTi89Byte",
                                textFile({"Disp \"\xE9\""}),
                                TargetKind::kTi89Program,
                                {{1, "the byte 0xE9"}}}),
    errorName);

// The same two characters are errors for a program file in the cases above; here the conversion
// goes through. The euro sign is a complete UTF-8 sequence and is named as a character, while 0xE9
// followed by a quote is not one and is named as a byte.
TEST(Warnings, ACharacterWithoutTi89ByteIsAWarningForTextTargets) {
  const ConvertOutcome c = convertInMemory(
      textFile({"ClrHome", "Disp \"\xE2\x82\xAC\"", "\"\xE9\""}), "P", "Q", TargetKind::kText);
  ASSERT_TRUE(c.converted);
  ASSERT_EQ(c.diagnostics.size(), 2u);
  EXPECT_EQ(c.diagnostics[0].line, 2);
  EXPECT_FALSE(c.diagnostics[0].isError);
  // rfind with position 0 looks only at the start of the text, so a result of 0 means that the
  // message begins with these words.
  EXPECT_EQ(c.diagnostics[0].text.rfind("the character \"\xE2\x82\xAC\" has no TI-89 byte", 0), 0u);
  EXPECT_EQ(c.diagnostics[1].line, 3);
  EXPECT_EQ(c.diagnostics[1].text.rfind("the byte 0xE9", 0), 0u);
}

TEST(Warnings, NeverChangeTheBytes) {
  const std::string source = textFile({"Repeat getKey", "Disp L1(randInt(1,2))", "End", "Lbl 1"});
  const ConvertOutcome c = convertInMemory(source, "P", "Q", TargetKind::kText);
  ASSERT_TRUE(c.converted);
  // A lower bound, so further warnings do not break the test, while a source without warnings
  // could not pass and prove nothing.
  EXPECT_GE(c.diagnostics.size(), 4u);
  EXPECT_EQ(c.target, interactiveTarget(source, "P", "Q"));
}

}  // namespace
}  // namespace quorlen
