/*
 * Drives the run-time error handler on a RunRig, whose scripted keys and memory drive make each
 * run repeatable, and compares the resulting screen, channels, files and exit status. The handler
 * has two outcomes: for a missing file it returns so that a new name can be typed, and for the
 * other numbers tested it ends the program, which endStatus turns into a status the test can
 * check. The later tests reach the same handler through runInteractive, where one key script has
 * to feed the name entry, the error waits and the final display in turn.
 */
#include "interactive/error_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interactive/run_order.h"
#include "screens/name_entry.h"
#include "support/expected_screen.h"
#include "support/outcomes.h"
#include "support/run_rig.h"

namespace quorlen {
namespace {

using testing::attr;
using testing::endStatus;
using testing::ExpectedScreen;
using testing::RunRig;
using testing::sameScreen;

constexpr std::string_view kNotFound =
    "Error: File Not Found Please retype file name or type exit to quit.";
constexpr std::string_view kFatal = "A Fatal Error has occured and will now end this program";

TEST(FileNotFound, ClearsShowsTheTwoLinesAndLeavesTheKeyForTheNextName) {
  RunRig rig("xyz\r");
  // What the splitter leaves before it finds the source missing.
  rig.console.setColor(4, 0);
  // Clearing after setColor gives the blank cells 4 on 0. They must still have it afterwards, so
  // the handler has to clear before it switches to 14 on 5 for its text.
  rig.console.clearScreen();
  rig.console.printLine("Pre-Rendering Form");

  handleRunTimeError(rig.state, kFileNotFound);

  ExpectedScreen expected(attr(4, 0));
  expected.put(1, 1, kNotFound, attr(14, 5)).put(2, 1, "PRESS ANYKEY TO CONTINUE", attr(14, 5));
  EXPECT_TRUE(sameScreen(rig.console.screen(), expected));
  EXPECT_EQ(rig.console.screen().foreground(), 10);
  EXPECT_EQ(rig.console.screen().background(), 0);

  // The key that ended the wait is the first key of the new input name.
  askInputName(rig.state);
  // Had the handler consumed the key that ended its wait, the name would come out as "yz".
  EXPECT_EQ(rig.state.inputName, "xyz");
}

TEST(FileNotFound, ClosesEveryOpenChannelWithItsDataWritten) {
  RunRig rig("k");
  rig.channels.openOutput("c:\\a.txt", 1);
  rig.channels.writeLine(1, "kept");
  rig.channels.openOutput("c:\\b.txt", 7);
  // Low, middle and high channel numbers, so closing just the channels a conversion uses would not
  // pass.
  rig.channels.openOutput("c:\\c.txt", 255);
  handleRunTimeError(rig.state, kFileNotFound);
  for (long n : {1L, 7L, 255L}) EXPECT_FALSE(rig.channels.isOpen(n)) << n;
  EXPECT_EQ(rig.memory.files["a.txt"], "kept\r\n");
}

TEST(FileNotFound, KeysRunningOutWhileWaitingEndTheProgram) {
  RunRig rig("");
  EXPECT_EQ(endStatus([&] { handleRunTimeError(rig.state, kFileNotFound); }), kExitKeysRanOut);
}

// The parameter is the error number; every instance must give the same screen and status.
class FatalError : public ::testing::TestWithParam<int> {};

TEST_P(FatalError, PrintsInRedWhereTheCursorStandsTakesAKeyAndEnds) {
  // Two keys, so that the test can tell one key taken from none or both.
  RunRig rig("qr");
  rig.console.setColor(13, 1);
  rig.console.clearScreen();
  rig.console.printLine("FIXING IF THEN STATEMENTS");
  rig.console.printText("FIXING MENU...");

  EXPECT_EQ(endStatus([&] { handleRunTimeError(rig.state, GetParam()); }), kExitFailed);

  // Not cleared; foreground 4, the background kept; the message fits behind the text.
  ExpectedScreen expected(attr(13, 1));
  // "FIXING MENU..." fills columns 1 to 14, so the 55 characters of the message take columns 15 to
  // 69 of the 80 and do not wrap.
  expected.put(1, 1, "FIXING IF THEN STATEMENTS", attr(13, 1))
      .put(2, 1, "FIXING MENU...", attr(13, 1))
      .put(2, 15, kFatal, attr(4, 1));
  EXPECT_TRUE(sameScreen(rig.console.screen(), expected));
  EXPECT_EQ(rig.console.screen().cursorRow(), 3);
  EXPECT_EQ(rig.console.screen().cursorColumn(), 1);
  // Exactly one key was taken.
  EXPECT_EQ(rig.console.pollKey(), "r");
}

// 1234 has no named constant here: the fatal path must be what happens to any number not singled
// out, not a list of known errors.
INSTANTIATE_TEST_SUITE_P(EveryNumberBut53, FatalError,
                         ::testing::Values(kIllegalFunctionCall, kOverflow, kBadFileNameOrNumber,
                                           kBadFileMode, kFileAlreadyOpen, kDiskFull, kInputPastEnd,
                                           kPathNotFound, 1234),
                         [](const ::testing::TestParamInfo<int>& tested) {
                           // GoogleTest needs unique alphanumeric names, so a number may appear
                           // just once in the list above.
                           return "Error" + std::to_string(tested.param);
                         });

TEST(FatalErrorNoKey, KeysRunningOutEndTheProgramWithStatus2) {
  RunRig rig("");
  EXPECT_EQ(endStatus([&] { handleRunTimeError(rig.state, kInputPastEnd); }), kExitKeysRanOut);
  // The message goes out before the wait, so it is on the screen even when no key ever comes.
  EXPECT_NE(rig.console.screen().rowBytes(1).find(kFatal), std::string::npos);
}

// The error that takes the fatal-error path is kept, with its detail, for the line on standard
// error; a missing source is not an ending.
TEST(EndingError, KeptForTheFatalPathAndTheUnhandledReport) {
  {
    RunRig rig("k");
    handleRunTimeError(rig.state, RunTimeError(kFileNotFound, "opening C:\\nope.txt"));
    EXPECT_FALSE(rig.state.endingError.has_value());
  }
  {
    RunRig rig("k");
    // The status is of no interest here; endStatus is needed because the handler does not return,
    // and the state is inspected afterwards.
    endStatus([&] {
      handleRunTimeError(rig.state, RunTimeError(kDiskFull, "writing c:\\outsput.txt: full"));
    });
    ASSERT_TRUE(rig.state.endingError.has_value());
    EXPECT_EQ(rig.state.endingError->number(), kDiskFull);
    EXPECT_EQ(rig.state.endingError->detail(), "writing c:\\outsput.txt: full");
  }
  {
    RunRig rig("k");
    endStatus([&] { reportUnhandledError(rig.state, RunTimeError(kDeviceIoError, "closing x")); });
    ASSERT_TRUE(rig.state.endingError.has_value());
    EXPECT_EQ(rig.state.endingError->number(), kDeviceIoError);
    // The report adds " in the error handler" to the detail it was given, "closing x".
    EXPECT_EQ(rig.state.endingError->detail(), "closing x in the error handler");
  }
}

TEST(UnhandledError, ReportsTheMessageEmptiesTheQueueAndWaitsForANewKey) {
  RunRig rig("ab");
  rig.console.waitKey();  // "a" is now waiting in the queue
  rig.console.setColor(10, 0);
  rig.console.clearScreen();
  rig.console.printText("Pre");

  EXPECT_EQ(endStatus([&] { reportUnhandledError(rig.state, RunTimeError(kDiskFull)); }),
            kExitFailed);

  const Screen& screen = rig.console.screen();
  // The space after "Pre" shows that the report did not continue on the half-filled row but moved
  // to the next one.
  EXPECT_EQ(screen.rowBytes(1).substr(0, 4), "Pre ");
  EXPECT_EQ(screen.rowBytes(2).substr(0, 10), "Disk full ");
  EXPECT_NE(screen.rowBytes(2).find("in the error handler"), std::string::npos)
      << screen.rowBytes(2);
  // rowBytes gives the full 80 columns: 31 characters of text and 49 blanks.
  EXPECT_EQ(screen.rowBytes(3),
            std::string("Hit any key to return to system") + std::string(49, ' '));
  // "a" was dropped and "b" taken: nothing is left.
  EXPECT_EQ(endStatus([&] { rig.console.pollKey(); }), kExitKeysRanOut);
}

// The whole run around the handler: runInteractive with a source on the memory drive.

std::string targetFile(const std::string& inputName, const std::string& outputName,
                       const std::vector<std::string>& body) {
  // Builds the complete expected target around the converted body lines. Both names go in exactly
  // as typed, without the ".txt" of the files on the drive.
  std::string t = "\\START92\\\r\n\\COMMENT=89 code by Orvane\r\n\\NAME=" + inputName +
                  "\r\n\\FILE=" + outputName + ".89P\r\n()\r\nPrgm\r\n" +
                  "Disp \"     \"&\"89 Code By Orvane\"\r\n";
  for (const std::string& line : body) t += line + "\r\n";
  return t + "EndPrgm\r\n\r\n\\STOP92\\\r\n";
}

constexpr const char* kSource = "Disp \"HI\"\r\n";

TEST(RunAfterMissingFiles, WrongNamesInARowThenTheRightOne) {
  // aa, bb and cc are missing; the key that ends each wait is the first letter of the next name,
  // so every key of the script is used and the last one ends the final display.
  RunRig rig("out\raa\rbb\rcc\rdemo\rk");
  rig.memory.files["demo.txt"] = kSource;
  EXPECT_EQ(runInteractive(rig.state), kExitFinished);
  EXPECT_TRUE(rig.keys.exhausted());
  EXPECT_EQ(rig.memory.files["out.txt"], targetFile("demo", "out", {"Disp \"     \"&\"HI\""}));
  EXPECT_EQ(rig.memory.files["demo.txt"], kSource);
  // The two files left are the source and the target.
  EXPECT_EQ(rig.memory.files.size(), 2u) << "the work files are deleted";
}

TEST(RunAfterMissingFiles, TheFileNotFoundScreenIsWhatTheRunShows) {
  // The script stops after the wrong name, so the run ends inside the handler's wait and leaves
  // its screen in place to be examined.
  RunRig rig("out\raa\r");
  EXPECT_EQ(runInteractive(rig.state), kExitKeysRanOut);
  EXPECT_EQ(rig.console.screen().rowBytes(1).substr(0, kNotFound.size()), kNotFound);
  EXPECT_EQ(rig.console.screen().at(1, 1).attribute, attr(14, 5));
  EXPECT_FALSE(rig.channels.isOpen(1));
}

TEST(RunAfterMissingFiles, ExitTypedAfterAWrongNameSaysGoodBye) {
  // The "e" does double duty: it ends the wait and then starts the word "exit".
  RunRig rig("out\raa\rexit\r");
  EXPECT_EQ(runInteractive(rig.state), kExitFinished);
  ExpectedScreen expected(attr(4, 0));
  expected.put(1, 1, "Good Bye", attr(12, 0));
  EXPECT_TRUE(sameScreen(rig.console.screen(), expected));
  EXPECT_EQ(rig.memory.files.size(), 1u);
  // Entering the output name already creates the target, so leaving before a conversion leaves it
  // behind empty.
  EXPECT_EQ(rig.memory.files["out.txt"], "");
}

TEST(RunAfterMissingFiles, ExitInCapitalsIsANameLikeAnyOther) {
  RunRig rig("out\rEXIT\rk");
  // The drive finds "exit.txt" for the typed "EXIT" because file lookup ignores case, while the
  // word that ends the run must be in lower case.
  rig.memory.files["exit.txt"] = kSource;
  EXPECT_EQ(runInteractive(rig.state), kExitFinished);
  EXPECT_EQ(rig.memory.files["out.txt"], targetFile("EXIT", "out", {"Disp \"     \"&\"HI\""}));
}

}  // namespace
}  // namespace quorlen
