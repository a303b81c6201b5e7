/*
 * Checks the two screens that ask for a file name, using scripted keys and files held in memory.
 * readName() is tested alone first: which keys it takes, how the field is redrawn and when Enter
 * ends it. The tests of askOutputName() and askInputName() then compare the whole screen with one
 * built by the helpers at the top, and look at the name kept in rig.state. The input screen shows
 * the output name and refuses it as input, so a test asks for that name first or sets it by hand.
 * A script without a final Enter ends the program and leaves the screen to be examined half way.
 */
#include "screens/name_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "support/expected_screen.h"
#include "support/outcomes.h"
#include "support/run_rig.h"
#include "support/test_names.h"

namespace quorlen {
namespace {

using testing::attr;
using testing::endStatus;
using testing::ExpectedScreen;
using testing::extendedKey;
using testing::kBoxRow;
using testing::RunRig;
using testing::sameScreen;
using testing::testNameOf;

constexpr std::string_view kOutputPrompt =
    "WHAT IS THE PROGRAM NAME TO BE OUTPUTTED TO?:(C:\\*.TXT) Enter= Continue";
constexpr std::string_view kInputPrompt =
    "WHAT IS THE PROGRAM NAME TO BE CONVERTED?:(C:\\*.TXT) Enter= Continue";

// The output-name screen as drawn on a console whose colours were `blank` before it.
ExpectedScreen outputNameScreen(unsigned char blank, std::string_view field) {
  // Later calls of put() draw over earlier ones, so the order matters: row 8 is laid down with
  // blanks in columns 23 to 35, then the field is written there in colour 4.
  ExpectedScreen s(blank);
  s.put(1, 1, "Quorlen By Orvane!", attr(14, 0))
      .put(2, 1, kOutputPrompt, attr(10, 0))
      .put(3, 1, "File Name:  ", attr(2, 0))
      .put(7, 10, kBoxRow, attr(2, 0))
      .put(8, 10, "*Output File:             *", attr(2, 0))
      .put(8, 23, field, attr(4, 0))
      .put(9, 10, kBoxRow, attr(2, 0))
      .put(11, 10, kBoxRow, attr(2, 0))
      .put(12, 10, "*Input File: C:\\?.TXT     *", attr(2, 0))
      .put(13, 10, kBoxRow, attr(2, 0));
  return s;
}

// The output name starts at column 24 and the box closes with a separate star at column 36: with
// "game" the text ends at column 31 and columns 32 to 35 stay blank.
ExpectedScreen inputNameScreen(unsigned char blank, std::string_view outputName,
                               std::string_view field) {
  ExpectedScreen s(blank);
  s.put(1, 1, kInputPrompt, attr(7, 0))
      .put(2, 1, "File Name:  ", attr(2, 0))
      .put(7, 10, kBoxRow, attr(2, 0))
      .put(8, 10, "*Input File:              *", attr(2, 0))
      .put(8, 23, field, attr(4, 0))
      .put(9, 10, kBoxRow, attr(2, 0))
      .put(11, 10, kBoxRow, attr(2, 0))
      .put(12, 10, "*OutPut File: " + std::string(outputName) + ".txt", attr(2, 0))
      .put(12, 36, "*", attr(2, 0))
      .put(13, 10, kBoxRow, attr(2, 0));
  return s;
}

struct NameCase {
  const char* what;
  std::string keys;
  std::string name;
};

class ReadNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ReadNameTest, GivesTheNameAsTyped) {
  SCOPED_TRACE(GetParam().what);
  RunRig rig(GetParam().keys);
  EXPECT_EQ(readName(rig.console), GetParam().name);
  EXPECT_TRUE(rig.keys.exhausted()) << "Enter must end the entry on the last key of the script";
  EXPECT_EQ(rig.console.screen().foreground(), 4);
}

// Includes the ASCII neighbours of the accepted ranges: / and : around the digits, @ and [ around
// the capitals, ` and { around the small letters. A range test that is off by one would let one of
// them through.
const std::string kIgnored = std::string(" .-_,:*\\/@[`{\x1b\t") + extendedKey(72) +
                             extendedKey(71) + extendedKey(13) + extendedKey(59) + "\xe9\xfc\x7f";

// In "abcdefghi\bxy" the i is dropped because eight characters are in, Backspace removes the h, x
// takes its place and y is dropped again: abcdefgx. Enter on an empty name is ignored, so
// "ab\b\b\r\bc\r" goes on to c.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReadNameTest,
    ::testing::Values(
        NameCase{"small letters stay small", "game\r", "game"},
        NameCase{"capitals stay capitals", "EXIT\r", "EXIT"},
        NameCase{"exit in small letters", "exit\r", "exit"},
        NameCase{"a digit first, mixed", "1A2b\r", "1A2b"},
        NameCase{"eight characters at most", "abcdefghij\r", "abcdefgh"},
        NameCase{"a Backspace makes room again", "abcdefghi\bxy\r", "abcdefgx"},
        NameCase{"Backspace and Enter on an empty name do nothing", "\b\r\b\rok\r", "ok"},
        NameCase{"Backspace down to empty, then Enter waits", "ab\b\b\r\bc\r", "c"},
        // Home is 0 + 'G', Up 0 + 'H', and an extended key with scan code 13 is not Enter.
        NameCase{"space, punctuation, control and extended keys ignored", "a" + kIgnored + "b\r",
                 "ab"}),
    [](const ::testing::TestParamInfo<NameCase>& tested) { return testNameOf(tested.param.what); });

TEST(ReadName, EnterReturnsAtOnceAndLeavesTheNextKeys) {
  RunRig rig("ab\rcd");
  EXPECT_EQ(readName(rig.console), "ab");
  EXPECT_EQ(rig.console.pollKey(), "c");
}

TEST(ReadName, KeysRunningOutEndTheProgram) {
  RunRig rig("ab");
  EXPECT_EQ(endStatus([&] { readName(rig.console); }), kExitKeysRanOut);
}

TEST(ReadName, FieldShowsCapitalsInColourFourAndBlanksOnBackspace) {
  // Without Enter the keys run out and endStatus catches the end, so the field can be examined in
  // the middle of an entry.
  RunRig rig("abc\b");
  endStatus([&] { readName(rig.console); });
  const Screen& screen = rig.console.screen();
  // Index 22 is column 23. ABC.txt is one character longer than AB.txt, so the redraw has to blank
  // what the longer name left.
  EXPECT_EQ(screen.rowBytes(8).substr(22, 13), "AB.txt       ");
  // The blanked cells were printed in colour 4, like the field.
  for (int column = 23; column <= 35; ++column) {
    EXPECT_EQ(screen.at(8, column).attribute, attr(4, 0)) << column;
  }
}

TEST(ReadName, FieldShowsStarDotTxtOnceAKeyIsIgnored) {
  RunRig rig(".");
  endStatus([&] { readName(rig.console); });
  EXPECT_EQ(rig.console.screen().rowBytes(8).substr(22, 6), "*.txt ");
  EXPECT_EQ(rig.console.screen().at(8, 23).attribute, attr(4, 0));
}

TEST(ReadName, BackspaceToEmptyShowsStarDotTxtAgain) {
  // The field shrinks from the twelve characters of ABCDEFGH.txt to the five of *.txt, and the
  // rest has to be blanked.
  RunRig rig("abcdefgh\b\b\b\b\b\b\b\b");
  endStatus([&] { readName(rig.console); });
  EXPECT_EQ(rig.console.screen().rowBytes(8).substr(22, 13), "*.txt        ");
}

TEST(AskOutputName, DrawsTheScreenStoresTheNameAndCreatesTheTarget) {
  RunRig rig("game\r");
  askOutputName(rig.state);
  EXPECT_EQ(rig.state.outputName, "game");
  EXPECT_TRUE(sameScreen(rig.console.screen(), outputNameScreen(attr(7, 0), "GAME.txt")));
  // The state and the file name keep the case as typed; the capitals belong to the screen.
  ASSERT_EQ(rig.memory.files.count("game.txt"), 1u);
  EXPECT_EQ(rig.memory.files["game.txt"], "");
  EXPECT_FALSE(rig.channels.isOpen(1));
  EXPECT_EQ(rig.console.screen().foreground(), 4);
  EXPECT_EQ(rig.console.screen().background(), 0);
}

TEST(AskOutputName, ScreenStandsBeforeTheFirstKey) {
  RunRig rig(extendedKey(80));
  EXPECT_EQ(endStatus([&] { askOutputName(rig.state); }), kExitKeysRanOut);
  EXPECT_TRUE(sameScreen(rig.console.screen(), outputNameScreen(attr(7, 0), "*.txt")));
  EXPECT_TRUE(rig.memory.files.empty()) << "no target file before Enter";
}

TEST(AskOutputName, LeavesAnExistingTargetAsItIsWhateverTheCaseOfItsName) {
  RunRig rig("Game\r");
  // The target is found although its letters differ in case, so no second file may appear and its
  // text may not be emptied.
  rig.memory.files["GAME.TXT"] = "old program\r\n";
  askOutputName(rig.state);
  EXPECT_EQ(rig.state.outputName, "Game");
  EXPECT_EQ(rig.memory.files.size(), 1u);
  EXPECT_EQ(rig.memory.files["GAME.TXT"], "old program\r\n");
  EXPECT_FALSE(rig.channels.isOpen(1));
}

TEST(AskOutputName, FailingToCreateTheTargetIsARunTimeError) {
  RunRig rig("game\r");
  // A folder of that name makes the creation fail; the channel must be closed even when an
  // exception leaves askOutputName().
  rig.memory.folders.push_back("game.txt");
  EXPECT_THROW(askOutputName(rig.state), RunTimeError);
  EXPECT_FALSE(rig.channels.isOpen(1));
}

TEST(AskInputName, ShowsTheOutputNameAsTypedWithTheBoxClosedAtColumn36) {
  RunRig rig("game\rDemo\r");
  askOutputName(rig.state);
  askInputName(rig.state);
  EXPECT_EQ(rig.state.outputName, "game");
  EXPECT_EQ(rig.state.inputName, "Demo");
  // The screen was cleared in the colours the output-name screen left: 4 on 0.
  EXPECT_TRUE(sameScreen(rig.console.screen(), inputNameScreen(attr(4, 0), "game", "DEMO.txt")));
  EXPECT_EQ(rig.console.screen().foreground(), 4);
}

TEST(AskInputName, EightCharacterOutputNameFillsTheBox) {
  RunRig rig("x\r");
  // The longest name: its text runs from column 24 to column 35, so the star at 36 follows
  // directly.
  rig.state.outputName = "abcdefgh";
  askInputName(rig.state);
  EXPECT_TRUE(sameScreen(rig.console.screen(), inputNameScreen(attr(7, 0), "abcdefgh", "X.txt")));
  EXPECT_EQ(rig.console.screen().rowBytes(12).substr(9, 27), "*OutPut File: abcdefgh.txt*");
}

TEST(AskInputName, ASecondCallStartsFromAnEmptyName) {
  RunRig rig("out\rab\rc\r");
  askOutputName(rig.state);
  askInputName(rig.state);
  EXPECT_EQ(rig.state.inputName, "ab");
  // Had the first name been kept, this would give "abc".
  askInputName(rig.state);
  EXPECT_EQ(rig.state.inputName, "c");
  EXPECT_EQ(rig.state.outputName, "out");
  EXPECT_EQ(rig.memory.files.size(), 1u) << "only the output-name screen creates a file";
}

constexpr std::string_view kWorkFilesReason =
    "OUTSPUT and OUTSPUT2 are work files. Type another name.";
constexpr std::string_view kOutputFileReason =
    "That is the output file. Type another name, or exit.";

// A name that a screen does not take: the reason on row 15 in colour 12, the name kept in the
// field, and the keys after it go on editing it.
TEST(NameScreens, RefuseTheWorkFilesAndTheOutputFileAsInput) {
  struct Case {
    const char* what;
    bool inputScreen;
    std::string keys;
    std::string name;
    std::string_view reason;  // the last reason shown
  };
  // OutSput2 is refused, two Backspaces leave OutSpu, and 3 makes OutSpu3, which is taken. In the
  // last row the first reason has 55 characters and the second 52, so the second must also clear
  // the three cells left over.
  const Case cases[] = {
      {"output: outsput", false, "outsput\rx\r", "outsputx", kWorkFilesReason},
      {"output: OutSput2", false, "OutSput2\r\b\b3\r", "OutSpu3", kWorkFilesReason},
      {"input: OUTSPUT2", true, "OUTSPUT2\r\bX\r", "OUTSPUTX", kWorkFilesReason},
      {"input: the output name in other letters", true, "GAME\rs\r", "GAMEs", kOutputFileReason},
      {"input: a longer reason, then a shorter one", true, "outsput\r\b\b\b\b\b\b\bgame\rx\r",
       "gamex", kOutputFileReason},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunRig rig(c.keys);
    rig.state.outputName = "game";
    rig.memory.files["game.txt"] = "the program to keep\r\n";
    if (c.inputScreen) {
      askInputName(rig.state);
      EXPECT_EQ(rig.state.inputName, c.name);
    } else {
      askOutputName(rig.state);
      EXPECT_EQ(rig.state.outputName, c.name);
    }
    const Screen& screen = rig.console.screen();
    std::string row15 = screen.rowBytes(15);
    // The blanks at the end of the row go, those at the start stay: the reason starts at column
    // 10, behind nine blanks.
    row15.erase(row15.find_last_not_of(' ') + 1);
    EXPECT_EQ(row15, std::string(9, ' ') + std::string(c.reason));
    EXPECT_EQ(screen.at(15, 10).attribute, attr(12, 0));
    EXPECT_EQ(screen.foreground(), 4);
    EXPECT_EQ(rig.memory.files["game.txt"], "the program to keep\r\n");
    // The output screen creates its target after Enter, so a work-file name must be refused before
    // that step.
    EXPECT_EQ(rig.memory.files.count("outsput.txt") + rig.memory.files.count("OUTSPUT.txt") +
                  rig.memory.files.count("outsput2.txt") + rig.memory.files.count("OutSput2.txt"),
              0u);
  }
}

TEST(NameScreens, ExitIsAlwaysTakenAsTheInputName) {
  RunRig rig("exit\r");
  // The output file has the same name, which the input screen refuses for a name such as "game";
  // "exit" passes, and row 15 stays blank because no reason is shown.
  rig.state.outputName = "exit";
  rig.memory.files["exit.txt"] = "";
  askInputName(rig.state);
  EXPECT_EQ(rig.state.inputName, "exit");
  EXPECT_EQ(rig.console.screen().rowBytes(15), std::string(80, ' '));
}

}  // namespace
}  // namespace quorlen
