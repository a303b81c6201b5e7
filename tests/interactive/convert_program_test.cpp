// Whole small programs through the conversion, with the names set directly.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/errors.h"
#include "support/rig_conversion.h"
#include "support/run_rig.h"
#include "support/target_files.h"

namespace quorlen::testing {
namespace {

using testing::header;

std::vector<std::string> targetLines(const std::string& in, const std::string& out,
                                     const std::vector<std::string>& body) {
  std::vector<std::string> lines = header(in, out);
  lines.insert(lines.end(), body.begin(), body.end());
  lines.insert(lines.end(), testing::kFooter.begin(), testing::kFooter.end());
  return lines;
}

TEST(ConvertProgram, EmptySourceGivesTheTenFramingLines) {
  RunRig rig("x");
  rig.put("EMPTY.txt", "");
  EXPECT_EQ(convertOn(rig, "OUT1", "EMPTY"), kExitFinished);
  const std::vector<std::string> want = targetLines("EMPTY", "OUT1", {});
  ASSERT_EQ(want.size(), 10u);
  EXPECT_EQ(rig.get("OUT1.txt"), textFile(want));
  EXPECT_FALSE(rig.exists("outsput.txt"));
  EXPECT_FALSE(rig.exists("outsput2.txt"));
}

TEST(ConvertProgram, FinalDisplayColoursComeFromRandomForegroundFirst) {
  RunRig rig("x");
  rig.put("EMPTY.txt", "");
  ASSERT_EQ(convertOn(rig, "OUT1", "EMPTY"), kExitFinished);

  Random expected(fixedTime);
  expected.seedRandom();
  const std::vector<std::string> lines = targetLines("EMPTY", "OUT1", {});
  const Screen& screen = rig.console.screen();
  EXPECT_EQ(rowText(screen, 1), "FINISHED PROGRAM (PRESS ANY KEY)");
  EXPECT_EQ(screen.at(1, 1).attribute, 0x0F);
  EXPECT_EQ(rowText(screen, 2), "");
  long background = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = static_cast<int>(i) + 3;
    const auto foreground = static_cast<long>(std::floor(double{expected.nextRandom()} * 15)) + 1;
    background = static_cast<long>(std::floor(double{expected.nextRandom()} * 15)) + 1;
    ASSERT_GE(foreground, 1);
    ASSERT_LE(background, 15);
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(rowText(screen, row), lines[i]);
    if (!lines[i].empty()) {
      EXPECT_EQ(screen.at(row, 1).attribute, (background % 8) * 16 + foreground);
    }
  }
  EXPECT_EQ(rowText(screen, 13), "");
  EXPECT_EQ(rowText(screen, 14), "(Press any key to continue)");
  // White on the background drawn for the last line.
  EXPECT_EQ(screen.at(14, 1).attribute, (background % 8) * 16 + 15);
  EXPECT_EQ(screen.cursorRow(), 15);
}

// A "Text(" statement that no menu or If took goes to the work file like any other statement,
// and the run goes on to its normal end.
TEST(ConvertProgram, TextStatementsAreKeptAndRewritten) {
  RunRig rig("x");
  rig.put("TXT.txt", textFile({"Text(10,20,\"HI\"):Disp \"Text(\"", "ClrHome", "Pt-On(1,Text(2"}));
  EXPECT_EQ(convertOn(rig, "OUT2", "TXT"), kExitFinished);
  EXPECT_EQ(rig.get("OUT2.txt"),
            textFile(targetLines(
                "TXT", "OUT2",
                {"PxlText 10,20,\"HI\"", "Disp \"     \"&\"Text(\"", "ClrIO", "PtOn 1,Text(2"})));
  EXPECT_FALSE(rig.exists("outsput.txt"));
}

// A menu whose texts hold "If" becomes its dialog and nothing more; the "Then" after it is a
// statement of its own, and it opens a block like any other line that ends in Then.
TEST(ConvertProgram, MenuHoldingIfIsConvertedOnce) {
  RunRig rig("x");
  rig.put("MI.txt", textFile({"Menu(\"If\",\"A\",B", "Then", "Lbl B", "End"}));
  EXPECT_EQ(convertOn(rig, "OUT3", "MI"), kExitFinished);
  EXPECT_EQ(rig.get("OUT3.txt"),
            textFile(targetLines(
                "MI", "OUT3",
                {"Dialog", "Title \"If\"", "Text \"\"", "DropDown \"Please Select:\",{\"A\"},MS",
                 "Text \"\"", "EndDlog", "If MS= 1 ", "Goto B", "Then", "Lbl B", "EndIf"})));
  EXPECT_EQ(rig.screenLog.indexOf("FIXING IF THEN STATEMENTS"), -1);
  EXPECT_NE(rig.screenLog.indexOf("FIXED MENU"), -1);
}

// Forms the TI-83 Plus accepts and programs use: a string closed by its store arrow, a menu
// after an If, string variables in a menu, and a For( whose last parenthesis is left out.
TEST(ConvertProgram, ConvertsTheShortFormsOfTheCalculator) {
  RunRig rig("x");
  rig.put("FORMS.txt",
          textFile({"\"Quitter\xFCStr7:\"GO\xFCStr8", "If K=105", "Menu(Str8,\"A\",A,Str7,Q",
                    "For(I,1,dim(L1)", "End", "If A", "If B", "Then", "End", "Lbl A:Lbl Q"}));
  EXPECT_EQ(convertOn(rig, "OUT5", "FORMS"), kExitFinished);
  EXPECT_EQ(rig.get("OUT5.txt"),
            textFile(targetLines("FORMS", "OUT5",
                                 {"\"Quitter\"\\->\\Str7",
                                  "\"GO\"\\->\\Str8",
                                  "If K=105",
                                  "Dialog",
                                  "Title Str8",
                                  "Text \"\"",
                                  "DropDown \"Please Select:\",{\"A\",Str7},MS",
                                  "Text \"\"",
                                  "EndDlog",
                                  "If MS= 1 ",
                                  "Goto A",
                                  "If MS= 2 ",
                                  "Goto Q",
                                  "For I,1,dim(L1)",
                                  "EndFor",
                                  "If A",
                                  "If B Then",
                                  "EndIf",
                                  "Lbl A",
                                  "Lbl Q"})));
}

// A run-time error ends the conversion where it happened; nothing is deleted.
TEST(ConvertProgram, FatalErrorKeepsTheWorkFiles) {
  struct Case {
    const char* what;
    std::vector<std::string> source;
    int error;
    std::vector<std::string> workBody;    // the work file's body lines, without the footer
    bool footer;                          // whether the footer reached the work file
    std::vector<std::string> targetBody;  // target lines written before the error
  };
  const Case cases[] = {
      {"Output( with one comma, in the second pass",
       {"Disp 1", "Output(1,A)", "Disp 2"},
       kIllegalFunctionCall,
       {"Disp 1", "Output(1,A)", "Disp 2"},
       true,
       {"Disp \"     \"&1"}},
      {"a menu without a label, in the first pass",
       {"Disp 1", "Menu(\"T\",\"A\")", "Disp 2"},
       kIllegalFunctionCall,
       {"Disp 1"},
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunRig rig("x");
    rig.put("BAD.txt", textFile(c.source));
    try {
      convertOn(rig, "OUT4", "BAD");
      ADD_FAILURE() << "the conversion ended normally";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), c.error);
    }
    rig.channels.closeAll();  // as the end of the program does

    EXPECT_EQ(rig.get("outsput2.txt"), textFile(c.source));
    std::vector<std::string> work = header("BAD", "OUT4");
    work.back() = "Disp \"89 Code By Orvane\"";
    work.insert(work.end(), c.workBody.begin(), c.workBody.end());
    if (c.footer) work.insert(work.end(), {"EndPrgm", "", "\\STOP92\\"});
    EXPECT_EQ(rig.get("outsput.txt"), textFile(work));
    if (c.footer) {
      std::vector<std::string> target = header("BAD", "OUT4");
      target.insert(target.end(), c.targetBody.begin(), c.targetBody.end());
      EXPECT_EQ(rig.get("OUT4.txt"), textFile(target));
    } else {
      EXPECT_FALSE(rig.exists("OUT4.txt"));
    }
  }
}

}  // namespace
}  // namespace quorlen::testing
