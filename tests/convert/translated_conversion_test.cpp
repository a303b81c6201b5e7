// The translating conversion in memory: its framing, its errors by source line, and the
// warnings of the exact conversion that the same translation gives.
#include "convert/translated_conversion.h"
#include "convert/engine.h"
#include "convert/exact_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/conversion_drive.h"
#include "support/small_blocks.h"
#include "support/text_files.h"

namespace quorlen {
namespace {

using testing::textFile;

const std::string kArrow = "\xE2\x86\x92";

std::vector<std::string> messages(const ConvertOutcome& c) {
  std::vector<std::string> out;
  for (const Diagnostic& d : c.diagnostics) {
    out.push_back(std::to_string(d.line) +
                  (d.isError  ? " error: "
                   : d.isNote ? " note: "
                              : " warning: ") +
                  shownText(d));
  }
  return out;
}

TEST(TranslatedConversion, KeepsTheFramingWithTheCreditAsAComment) {
  const ConvertOutcome c = convertTranslated(textFile({"Disp \"HI\""}), "GAME", "OUT",
                                             TargetKind::kText, "", nullptr, false);
  ASSERT_TRUE(c.converted);
  EXPECT_EQ(
      c.target,
      "\\START92\\\r\n\\COMMENT=89 code by Orvane\r\n\\NAME=GAME\r\n\\FILE=OUT.89P\r\n()\r\n"
      "Prgm\r\n\xC2\xA9 89 code by Orvane\r\nDisp \"     HI\"\r\nEndPrgm\r\n\r\n\\STOP92\\\r\n");
  EXPECT_TRUE(c.diagnostics.empty());
  // The program file holds the lines from () through EndPrgm.
  const ConvertOutcome file = convertTranslated(textFile({"Disp \"HI\""}), "GAME", "OUT",
                                                TargetKind::kTi89Program, "game", nullptr, false);
  ASSERT_TRUE(file.converted);
  EXPECT_EQ(file.programLines, (std::vector<std::string>{"()", "Prgm", "\xC2\xA9 89 code by Orvane",
                                                         "Disp \"     HI\"", "EndPrgm"}));
}

// Blocks that do not balance are errors on the lines the user wrote in the exact conversion; the
// first End that closes nothing is the only error then. The translation mends what the TI-83 Plus
// runs (an End it never reaches, blocks left open at the end), each with a warning, and keeps the
// error for an End that can be reached.
TEST(TranslatedConversion, UnbalancedBlocksAreErrorsOnTheirLinesOrMended) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> exactErrors;
    std::vector<std::string> translated;  // its errors, else its warnings
  };
  const std::string strayEnd =
      "error: End closes no block: there are more End's than For('s, If … Then's, While's and "
      "Repeat's; remove it or open its block";
  const Case cases[] = {
      {{"ClrHome", "If A=1:Then", "Disp 1", "For(I,1,2)", "Repeat K"},
       {"2 error: If … Then is never closed: add an End",
        "4 error: For( is never closed: add an End", "5 error: Repeat is never closed: add an End"},
       {"2 warning: the If … Then on line 2 is never closed: closed at the end of the program "
        "(line 5) after a Return [repair]",
        "4 warning: the For( on line 4 is never closed: closed at the end of the program (line 5) "
        "after a Return [repair]",
        "5 warning: the Repeat on line 5 is never closed: closed at the end of the program (line "
        "5) after a Return [repair]"}},
      {{"While 1", "End", "End:End"}, {"3 " + strayEnd}, {"3 " + strayEnd}},
      {{"Lbl A", "Goto A", "End"},
       {"3 " + strayEnd},
       {"3 warning: the End on line 3 closes no block and is never reached after the Goto on line "
        "2: dropped [repair]"}},
      // A guarded Goto, and a Lbl between: the End can be reached.
      {{"Lbl A", "If B:Goto A", "End"}, {"3 " + strayEnd}, {"3 " + strayEnd}},
      {{"Stop", "Lbl A", "End"}, {"3 " + strayEnd}, {"3 " + strayEnd}},
      // A Then of its own and a For( that cannot be read still open their blocks.
      {{"Then", "For(", "End", "End"}, {}, {}},
  };
  for (const Case& c : cases) {
    const std::string source = textFile(c.lines);
    SCOPED_TRACE(source);
    for (TargetKind kind : {TargetKind::kText, TargetKind::kTi89Program}) {
      const ConvertOutcome t = convertTranslated(source, "P", "Q", kind, "q", nullptr, false);
      std::vector<std::string> errors;
      std::vector<std::string> repairs;
      for (const Diagnostic& d : t.diagnostics) {
        if (d.isError) errors.push_back(std::to_string(d.line) + " error: " + d.text);
        if (d.rule == "repair") {
          repairs.push_back(std::to_string(d.line) + " warning: " + shownText(d));
        }
      }
      EXPECT_EQ(errors.empty() ? repairs : errors, c.translated);
      EXPECT_EQ(t.converted, errors.empty());
      // The exact conversion finds the blocks as they are.
      const ConvertOutcome exact = convertInMemory(source, "P", "Q", kind, "q");
      std::vector<std::string> exactErrors;
      for (const Diagnostic& d : exact.diagnostics) {
        if (d.isError) exactErrors.push_back(std::to_string(d.line) + " error: " + d.text);
      }
      EXPECT_EQ(exactErrors, c.exactErrors);
    }
  }
}

// A .89p reports every character without a TI-89 byte, each on its line; a .txt warns of them.
TEST(TranslatedConversion, EveryCharacterWithoutATi89ByteIsNamed) {
  const std::string source =
      textFile({"Disp \"5\xE2\x82\xAC\"", "ClrHome", "Disp \"\xE2\x98\x83\""});
  const ConvertOutcome file =
      convertTranslated(source, "P", "Q", TargetKind::kTi89Program, "q", nullptr, false);
  EXPECT_FALSE(file.converted);
  EXPECT_EQ(messages(file),
            (std::vector<std::string>{"1 error: the character \"\xE2\x82\xAC\" has no TI-89 byte: "
                                      "it cannot reach the calculator; write it another way",
                                      "3 error: the character \"\xE2\x98\x83\" has no TI-89 byte: "
                                      "it cannot reach the calculator; write it another way"}));
  const ConvertOutcome text =
      convertTranslated(source, "P", "Q", TargetKind::kText, "", nullptr, false);
  EXPECT_TRUE(text.converted);
  ASSERT_EQ(text.diagnostics.size(), 2u);
  EXPECT_FALSE(text.diagnostics[0].isError);
  EXPECT_EQ(text.diagnostics[1].line, 3);
  // The exact conversion names every one of them too, where today's named the first.
  const ConvertOutcome exact = convertInMemory(source, "P", "Q", TargetKind::kTi89Program, "q");
  std::vector<long> lines;
  for (const Diagnostic& d : exact.diagnostics) {
    if (d.isError) lines.push_back(d.line);
  }
  EXPECT_EQ(lines, (std::vector<long>{1, 3}));
}

// A line the translation holds back until the next statement (an If that waits for its Then,
// the test after IS>(, a Repeat's test that its End writes) is about its own statement: a character
// without a TI-89 byte in it is named on that statement's line, into either target.
TEST(TranslatedConversion, LinesHeldBackKeepTheirStatementsLine) {
  const struct {
    std::vector<std::string> program;
    long line;  // of the 𝑛 ([recursiven] typed)
  } cases[] = {
      {{"IS>(A,[recursiven])", "Disp A"}, 1},
      {{"ClrHome", "DS<(A,[recursiven])", "Disp A", "Disp B"}, 2},
      {{"If A=[recursiven]", "Then", "Disp 1", "End"}, 1},
      {{"If A=[recursiven]", "Disp 1"}, 1},
      {{"ClrHome", "If A=[recursiven]"}, 2},
      {{"If A=[recursiven]", "Menu(\"T\",\"X\",A", "Lbl A"}, 1},
      {{"If A=[recursiven]", "DelVar BDelVar C"}, 1},
      {{"Disp 1", "If A=[recursiven]:Disp 2"}, 2},
      {{"Repeat K=[recursiven]", "Disp 1", "End"}, 1},  // its End writes the test
      {{"If A=1", "Repeat K=[recursiven]", "End"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program.front() + " / " + c.program.back());
    for (const TargetKind kind : {TargetKind::kTi89Program, TargetKind::kText}) {
      const ConvertOutcome out =
          convertTranslated(textFile(c.program), "P", "Q", kind, "q", nullptr, false);
      std::vector<long> lines;
      for (const Diagnostic& d : out.diagnostics) {
        if (d.text.find("has no TI-89 byte") != std::string::npos) lines.push_back(d.line);
      }
      EXPECT_EQ(lines, std::vector<long>{c.line});
    }
  }
}

// What the TI-83 Plus writes with characters the TI-89 has not reaches a .89p translated.
TEST(TranslatedConversion, ProgramFileTakesWhatTheExactConversionCannot) {
  const std::string source = textFile({"{1,2}" + kArrow + "L\xE2\x82\x81",
                                       "3\xCB\xA3\xE2\x88\x9A"
                                       "8" +
                                           kArrow + "A",
                                       "A\xE2\x96\xBA"
                                       "Frac",
                                       "\xE2\x82\x81\xE2\x82\x80^(2)"});
  const ConvertOutcome exact = convertInMemory(source, "P", "Q", TargetKind::kTi89Program, "q");
  EXPECT_FALSE(exact.converted);
  const ConvertOutcome t =
      convertTranslated(source, "P", "Q", TargetKind::kTi89Program, "q", nullptr, false);
  EXPECT_TRUE(t.converted) << ::testing::PrintToString(messages(t));
  EXPECT_EQ(t.programLines,
            (std::vector<std::string>{"()", "Prgm", "\xC2\xA9 89 code by Orvane", "{1,2}\\->\\l1",
                                      "8^(1/3)\\->\\a", "exact(a)", "10^(2)", "EndPrgm"}));
}

// Notes, when asked for, come after the warnings of their line; the exact conversion's warnings
// stand exactly on the lines a rule changes, one for each rule.
TEST(TranslatedConversion, NotesAndTheExactWarnings) {
  const std::string source =
      textFile({"ClrHome", "Disp \"HI\"", "getKey" + kArrow + "K", "Pt-On(1,2,3)", "Pt-On(1,2)",
                "{1}" + kArrow + "L1", "L1(1)" + kArrow + "A", "For(I,1,3):End"});
  const ConvertOutcome t =
      convertTranslated(source, "P", "Q", TargetKind::kText, "", nullptr, true);
  std::vector<std::string> lines;
  for (const std::string& m : messages(t))
    lines.push_back(m.substr(0, m.find(':') + 2) + m.substr(m.rfind('[')));
  EXPECT_EQ(lines,
            (std::vector<std::string>{"3 note: [keys]", "4 warning: [graph]", "4 note: [graph]",
                                      "5 note: [graph]", "6 note: [lists]", "7 note: [lists]"}));
  const ConvertOutcome exact = convertInMemory(source, "P", "Q", TargetKind::kText);
  lines.clear();
  for (const std::string& m : messages(exact))
    lines.push_back(m.substr(0, m.find(':') + 2) + m.substr(m.rfind('[')));
  // Pt-On( and a typed L1 the exact conversion writes as the TI-89 takes them; the mark is lost.
  EXPECT_EQ(lines, (std::vector<std::string>{"3 warning: [keys]", "4 warning: [graph]",
                                             "7 warning: [lists]"}));
  EXPECT_EQ(statementsToTranslate(
                "ClrHome\r\ngetKey" + kArrow + "K\r\nPt-On(1,2)\r\nL1(1)" + kArrow + "A\r\n", true),
            2);
}

// On a drive whose files come a few bytes at a time, the translation writes the same target and
// gives the same messages, in the same order, as in memory.
TEST(TranslatedConversion, OnADriveAgreesWithMemory) {
  const std::vector<std::string> programs[] = {
      {"ClrHome", "Disp \"HI\":getKey" + kArrow + "K", "If K=1", "Then", "Disp K", "End",
       "Pt-On(1,2)", "L1(2)" + kArrow + "A"},
      {"Menu(\"TITLE\",\"ONE\",A,\"TWO\",B)", "Lbl A", "Disp 1", "Lbl B", "IS>(A,3)", "Disp 2",
       "Menu(\"BAD\",\"ONE\")", "Output(1,1,\"X\")"},
      {"While 1", "End", "End:End", "For(I,1,2)"},
      {"Disp \"\xE2\x82\x81\xE2\x96\xA1\"", "If A:Disp 3", "DS<(B,1):Disp 4", "Repeat getKey",
       "End", "Input \"N\",N"},
  };
  auto line = [](const Diagnostic& d) {
    return std::to_string(d.line) +
           (d.isError  ? "e"
            : d.isNote ? "n"
                       : "w") +
           (d.aboutTarget ? "t " : " ") + shownText(d);
  };
  for (const std::vector<std::string>& lines : programs) {
    for (const TargetKind kind : {TargetKind::kText, TargetKind::kTi89Program}) {
      for (const bool notes : {false, true}) {
        SCOPED_TRACE(lines.front() + (kind == TargetKind::kText ? " text" : " 89p") +
                     (notes ? " notes" : ""));
        const std::string source = textFile(lines);
        const ConvertOutcome memory =
            convertTranslated(source, "GAME", "OUT", kind, "game", nullptr, notes);
        auto target = std::make_shared<testing::SmallBlocks>("", 7);
        ConversionDrive drive(std::make_unique<testing::SmallBlocks>(source, 5),
                              kind == TargetKind::kText ? target : nullptr,
                              [](std::unique_ptr<ConversionFile>& file) {
                                file = std::make_unique<testing::SmallBlocks>("", 3);
                                return 0;
                              });
        ConversionRequest request{"GAME", "OUT", kind, "game", nullptr, {}};
        request.options.notes = notes;
        std::vector<std::string> got;
        const ConversionResult result = convertTranslatedOnDrive(
            drive, request, [&](const Diagnostic& d) { got.push_back(line(d)); });
        std::vector<std::string> expected;
        for (const Diagnostic& d : memory.diagnostics) expected.push_back(line(d));
        EXPECT_EQ(got, expected);
        EXPECT_EQ(result.remarks, !expected.empty());
        ASSERT_EQ(result.converted, memory.converted);
        EXPECT_EQ(result.targetError, memory.targetError);
        if (!memory.converted) continue;
        if (kind == TargetKind::kText) {
          EXPECT_EQ(target->bytes_, memory.target);
        } else {
          EXPECT_EQ(result.programFile, memory.target);
          EXPECT_EQ(result.programLines, memory.programLines);
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorlen
