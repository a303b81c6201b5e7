/*
 * Exercises the handling of run-time errors in three ways: with a bare error number, with a
 * RunTimeError that carries a detail, and inside a whole runProgram. Each test gives its Rig a
 * script of keys, and the outcome is read from the screen, the channels, the files on the drive or
 * state.endingError. After a missing source the handler returns and the test can go on with the
 * next step; the other errors end the program, and endStatus turns that into a status. A wait that
 * finds the script used up ends with kExitKeysRanOut, so the length of a script is part of what a
 * test checks.
 */
#include "driver/error_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/run.h"
#include "frontend/name_entry.h"
#include "frontend/screen_rig.h"

namespace quorlen {
namespace {

using testing::attr;
using testing::endStatus;
using testing::ExpectedScreen;
using testing::Rig;
using testing::sameScreen;

constexpr std::string_view kNotFound =
    "Error: File Not Found Please retype file name or type exit to quit.";
constexpr std::string_view kFatal = "A Fatal Error has occured and will now end this program";

TEST(FileNotFound, ClearsShowsTheTwoLinesAndLeavesTheKeyForTheNextName) {
  Rig rig("xyz\r");
  // What the splitter leaves before it finds the source missing.
  rig.console.setColor(4, 0);
  rig.console.clearScreen();
  rig.console.printLine("Pre-Rendering Form");

  handleRunTimeError(rig.state, kFileNotFound);

  // The cells outside the two messages are expected in 4 on 0, so the clear has to come before the
  // change to 14 on 5; cleared afterwards, the whole screen would take the message's colours.
  ExpectedScreen expected(attr(4, 0));
  expected.put(1, 1, kNotFound, attr(14, 5)).put(2, 1, "PRESS ANYKEY TO CONTINUE", attr(14, 5));
  EXPECT_TRUE(sameScreen(rig.console.screen(), expected));
  // The handler leaves 10 on 0 set for whatever is printed next, not the colours of its own
  // message.
  EXPECT_EQ(rig.console.screen().foreground(), 10);
  EXPECT_EQ(rig.console.screen().background(), 0);

  // The key that ended the wait is the first key of the new input name.
  askInputName(rig.state);
  // The x that ended the wait was not taken out of the queue, so the name reads as x, y, z and
  // Enter; a handler that took the key would leave "yz".
  EXPECT_EQ(rig.state.inputName, "xyz");
}

TEST(FileNotFound, ClosesEveryOpenChannelWithItsDataWritten) {
  Rig rig("k");
  // Numbers with gaps between them, 1, 7 and 255, show that closing does not stop at the first
  // number that is not open.
  rig.channels.openOutput("c:\\a.txt", 1);
  rig.channels.writeLine(1, "kept");
  rig.channels.openOutput("c:\\b.txt", 7);
  rig.channels.openOutput("c:\\c.txt", 255);
  handleRunTimeError(rig.state, kFileNotFound);
  for (long n : {1L, 7L, 255L}) EXPECT_FALSE(rig.channels.isOpen(n)) << n;
  // The line reaches the drive with its CR LF although the test never closes the channel: the
  // handler's closing has to write what is still held.
  EXPECT_EQ(rig.drive.files["a.txt"], "kept\r\n");
}

TEST(FileNotFound, KeysRunningOutWhileWaitingEndTheProgram) {
  Rig rig("");
  EXPECT_EQ(endStatus([&] { handleRunTimeError(rig.state, kFileNotFound); }), kExitKeysRanOut);
}

class FatalError : public ::testing::TestWithParam<int> {};

TEST_P(FatalError, PrintsInRedWhereTheCursorStandsTakesAKeyAndEnds) {
  Rig rig("qr");
  // Colours unlike those of the handler, so that a changed foreground and a kept background can be
  // told apart.
  rig.console.setColor(13, 1);
  rig.console.clearScreen();
  rig.console.printLine("FIXING IF THEN STATEMENTS");
  rig.console.printText("FIXING MENU...");

  EXPECT_EQ(endStatus([&] { handleRunTimeError(rig.state, GetParam()); }), kExitFailed);

  // Not cleared; foreground 4, the background kept; the message fits behind the text.
  ExpectedScreen expected(attr(13, 1));
  // "FIXING MENU..." fills columns 1 to 14 of row 2, so the message starts in column 15; its 55
  // characters end in column 69 and do not wrap.
  expected.put(1, 1, "FIXING IF THEN STATEMENTS", attr(13, 1))
      .put(2, 1, "FIXING MENU...", attr(13, 1))
      .put(2, 15, kFatal, attr(4, 1));
  EXPECT_TRUE(sameScreen(rig.console.screen(), expected));
  EXPECT_EQ(rig.console.screen().cursorRow(), 3);
  // The script was "qr": q answered the fatal message, and r must still be there for the next
  // reader.
  EXPECT_EQ(rig.console.screen().cursorColumn(), 1);
  // Exactly one key was taken.
  EXPECT_EQ(rig.console.pollKey(), "r");
}

// The missing-source number is left out because the handler returns for it, and endStatus would
// then have no ending to report. The plain 1234 shows that a number given without a named constant
// takes the same path.
INSTANTIATE_TEST_SUITE_P(EveryNumberBut53, FatalError,
                         ::testing::Values(kIllegalFunctionCall, kOverflow, kBadFileNameOrNumber,
                                           kBadFileMode, kFileAlreadyOpen, kDiskFull, kInputPastEnd,
                                           kPathNotFound, 1234),
                         [](const ::testing::TestParamInfo<int>& tested) {
                           // GoogleTest wants each name unique and made of letters, digits and
                           // underscores, so the number is joined on directly; listing two
                           // constants with the same value would clash here.
                           return "Error" + std::to_string(tested.param);
                         });

TEST(FatalErrorNoKey, KeysRunningOutEndTheProgramWithStatus2) {
  Rig rig("");
  // The message is printed before the key is asked for, so it stands on row 1 even though the
  // status is that of the missing key and not kExitFailed.
  EXPECT_EQ(endStatus([&] { handleRunTimeError(rig.state, kInputPastEnd); }), kExitKeysRanOut);
  EXPECT_NE(rig.console.screen().rowBytes(1).find(kFatal), std::string::npos);
}

// The error that takes the fatal-error path is kept, with its detail, for the line on standard
// error; a missing source is not an ending.
TEST(EndingError, KeptForTheFatalPathAndTheUnhandledReport) {
  {
    // Each block has a fresh Rig, because endingError lives in the state and would carry over from
    // one case to the next.
    Rig rig("k");
    handleRunTimeError(rig.state, RunTimeError(kFileNotFound, "opening C:\\nope.txt"));
    EXPECT_FALSE(rig.state.endingError.has_value());
  }
  {
    Rig rig("k");
    endStatus([&] {
      handleRunTimeError(rig.state, RunTimeError(kDiskFull, "writing c:\\outsput.txt: full"));
    });
    ASSERT_TRUE(rig.state.endingError.has_value());
    EXPECT_EQ(rig.state.endingError->number(), kDiskFull);
    EXPECT_EQ(rig.state.endingError->detail(), "writing c:\\outsput.txt: full");
  }
  {
    Rig rig("k");
    endStatus([&] { reportUnhandledError(rig.state, RunTimeError(kDeviceIoError, "closing x")); });
    ASSERT_TRUE(rig.state.endingError.has_value());
    EXPECT_EQ(rig.state.endingError->number(), kDeviceIoError);
    // The unhandled report adds its own words to the detail it was given, so the kept error says
    // where it arose; the fatal path above keeps the detail unchanged.
    EXPECT_EQ(rig.state.endingError->detail(), "closing x in the error handler");
  }
}

TEST(UnhandledError, ReportsTheMessageEmptiesTheQueueAndWaitsForANewKey) {
  Rig rig("ab");
  rig.console.waitKey();  // "a" is now waiting in the queue
  rig.console.setColor(10, 0);
  rig.console.clearScreen();
  rig.console.printText("Pre");

  EXPECT_EQ(endStatus([&] { reportUnhandledError(rig.state, RunTimeError(kDiskFull)); }),
            kExitFailed);

  const Screen& screen = rig.console.screen();
  // The text printed without a line end stays on row 1, and the report moves to row 2 before it
  // writes.
  EXPECT_EQ(screen.rowBytes(1).substr(0, 4), "Pre ");
  EXPECT_EQ(screen.rowBytes(2).substr(0, 10), "Disk full ");
  EXPECT_NE(screen.rowBytes(2).find("in the error handler"), std::string::npos)
      << screen.rowBytes(2);
  // The prompt has 31 characters, and 49 spaces fill the row to its 80 columns, so nothing may
  // stand behind it.
  EXPECT_EQ(screen.rowBytes(3),
            std::string("Hit any key to return to system") + std::string(49, ' '));
  // "a" was dropped and "b" taken: nothing is left.
  EXPECT_EQ(endStatus([&] { rig.console.pollKey(); }), kExitKeysRanOut);
}

// The whole run around the handler: runProgram with a source on the memory drive.

std::string targetFile(const std::string& inputName, const std::string& outputName,
                       const std::vector<std::string>& body) {
  // Builds the target expected from a run: the framing with both names as they were typed, the
  // credit line, then the body just before EndPrgm. A test passes the body lines as converted, not
  // as in the source.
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
  Rig rig("out\raa\rbb\rcc\rdemo\rk");
  rig.drive.files["demo.txt"] = kSource;
  EXPECT_EQ(runProgram(rig.state), kExitFinished);
  EXPECT_TRUE(rig.keys.exhausted());
  EXPECT_EQ(rig.drive.files["out.txt"], targetFile("demo", "out", {"Disp \"     \"&\"HI\""}));
  EXPECT_EQ(rig.drive.files["demo.txt"], kSource);
  EXPECT_EQ(rig.drive.files.size(), 2u) << "the work files are deleted";
}

TEST(RunAfterMissingFiles, TheFileNotFoundScreenIsWhatTheRunShows) {
  Rig rig("out\raa\r");
  EXPECT_EQ(runProgram(rig.state), kExitKeysRanOut);
  EXPECT_EQ(rig.console.screen().rowBytes(1).substr(0, kNotFound.size()), kNotFound);
  EXPECT_EQ(rig.console.screen().at(1, 1).attribute, attr(14, 5));
  // The channel of the failed opening is free again, which the next input name needs.
  EXPECT_FALSE(rig.channels.isOpen(1));
}

TEST(RunAfterMissingFiles, ExitTypedAfterAWrongNameSaysGoodBye) {
  Rig rig("out\raa\rexit\r");
  EXPECT_EQ(runProgram(rig.state), kExitFinished);
  ExpectedScreen expected(attr(4, 0));
  expected.put(1, 1, "Good Bye", attr(12, 0));
  EXPECT_TRUE(sameScreen(rig.console.screen(), expected));
  // The single file is the output, left empty because no program was converted into it; the letter
  // e that ended the wait also began the word exit.
  EXPECT_EQ(rig.drive.files.size(), 1u);
  EXPECT_EQ(rig.drive.files["out.txt"], "");
}

TEST(RunAfterMissingFiles, ExitInCapitalsIsANameLikeAnyOther) {
  Rig rig("out\rEXIT\rk");
  rig.drive.files["exit.txt"] = kSource;
  EXPECT_EQ(runProgram(rig.state), kExitFinished);
  // The drive finds exit.txt for the name EXIT, while \NAME keeps the capitals that were typed.
  EXPECT_EQ(rig.drive.files["out.txt"], targetFile("EXIT", "out", {"Disp \"     \"&\"HI\""}));
}

}  // namespace
}  // namespace quorlen
