// The programs of a source: text, a program file of one variable, a group of several, and the
// names each program goes by in messages, framing and targets.
#include "convert/program_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text_files.h"
#include "support/ti83_encoder.h"

namespace quorlen {
namespace {

using testing::textFile;
using testing::ti83Entry;
using testing::ti83FileOf;
using testing::ti83ProgramData;
using testing::ti83TokensOf;

// The first name is the path shown in messages, the second the program name used for framing. The
// tests below tell from these two which name was taken from the file and which from a variable
// inside it.
const SourceName kFile{"dir/BACKUP.8xg", "BACKUP"};

// Turns text into tokens, wraps them as program data and makes an entry of type 0x05. In this file
// entries of types 0x05 and 0x06 come out as programs, those of 0x00 and 0x01 do not.
std::string program(const std::string& text, const std::string& name) {
  return ti83Entry(ti83ProgramData(ti83TokensOf(text)), 0x05, name);
}

TEST(ProgramsOf, TextIsOneProgramNamedAfterItsFile) {
  const SourcePrograms got = programsOf("Disp 1\r\n", SourceName{"a/GAME.txt", "GAME"});
  ASSERT_EQ(got.programs.size(), 1u);
  const ProgramSource& p = got.programs[0];
  EXPECT_EQ(p.displayName, "a/GAME.txt");
  EXPECT_EQ(p.programName, "GAME");
  EXPECT_EQ(p.targetName, "GAME");
  EXPECT_FALSE(p.fromProgramFile);
  EXPECT_EQ(p.text, "Disp 1\r\n");
  EXPECT_TRUE(got.notes.empty());
  EXPECT_FALSE(got.error);
}

// A file of one program keeps the source's names in messages and framing, and its target is
// named after the variable.
TEST(ProgramsOf, ProgramFileOfOneProgram) {
  // The second line gives a token warning, whose line number counts in the text made from the
  // tokens.
  const std::string text = textFile({"ClrHome", "toString(A)"});
  const SourcePrograms got = programsOf(ti83FileOf({program(text, "PLAY")}), kFile);
  ASSERT_EQ(got.programs.size(), 1u);
  const ProgramSource& p = got.programs[0];
  EXPECT_EQ(p.displayName, "dir/BACKUP.8xg");
  EXPECT_EQ(p.programName, "BACKUP");
  EXPECT_EQ(p.targetName, "PLAY");
  EXPECT_TRUE(p.fromProgramFile);
  EXPECT_EQ(p.text, "ClrHome\r\ntoString(A)\r\n");
  ASSERT_EQ(p.tokenWarnings.size(), 1u);
  EXPECT_EQ(p.tokenWarnings[0].line, 2);
}

TEST(ProgramsOf, GroupGivesEveryProgramInOrderAndNotesTheRest) {
  // The lengths are given because a string made from a literal alone would stop at the zero byte.
  // The list is a count of 1 and one number of nine bytes.
  const std::string list = std::string("\x01\x00", 2) + std::string(9, '\0');
  // Mixes two good programs with a list and a program that cannot be read. The list leaves only a
  // note; BAD keeps its place between ONE and TWO and carries its own error, so the error of the
  // whole file stays unset and TWO is still read.
  const SourcePrograms got = programsOf(
      ti83FileOf({program("Disp 1", "ONE"), ti83Entry(list, 0x01, std::string("\x5D\x00", 2)),
                  ti83Entry(ti83ProgramData("\x2A\x41\x3F\xBB\xFF"), 0x06, "BAD"),
                  program("Disp 2", "TWO")}),
      kFile);
  EXPECT_FALSE(got.error);
  EXPECT_EQ(got.notes, std::vector<std::string>{"L\xE2\x82\x81 (list) is not a program: skipped"});
  ASSERT_EQ(got.programs.size(), 3u);
  const std::vector<std::string> names = {"ONE", "BAD", "TWO"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    // In a group the variable's name serves for framing and target alike, and messages add it to
    // the path, as in "dir/BACKUP.8xg(ONE)". A file of one program keeps the source's names there
    // instead.
    EXPECT_EQ(got.programs[i].displayName, "dir/BACKUP.8xg(" + names[i] + ")");
    EXPECT_EQ(got.programs[i].programName, names[i]);
    EXPECT_EQ(got.programs[i].targetName, names[i]);
  }
  EXPECT_EQ(got.programs[2].text, "Disp 2");
  // A program that is no BASIC program is an error of its own, with its line.
  ASSERT_TRUE(got.programs[1].error);
  EXPECT_EQ(got.programs[1].error->line, 2);
  EXPECT_TRUE(got.programs[1].error->isError);
  EXPECT_FALSE(got.programs[0].error);
}

TEST(ProgramsOf, FilesWithoutAProgramAndDamagedFilesAreErrors) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;
    std::size_t notes;
  };
  std::string damaged = ti83FileOf({program("Disp 1", "ONE"), program("Disp 2", "TWO")});
  // Flipping the lowest bit changes the byte by exactly one whatever it holds, so the stored
  // checksum no longer matches.
  damaged[60] = static_cast<char>(damaged[60] ^ 1);
  const std::string real(9, '\0');
  // A lone variable that is no program is named in the error itself and leaves no note. With two,
  // the error gives only their number and each has a note of its own.
  const std::vector<Case> cases = {
      {"OneNumber", ti83FileOf({ti83Entry(real, 0x00, "A")}),
       "the variable A (real number) is not a program", 0},
      {"TwoNumbers", ti83FileOf({ti83Entry(real, 0x00, "A"), ti83Entry(real, 0x00, "B")}),
       "none of its 2 variables is a program", 2},
      {"Damaged", damaged, "checksum does not match: the file is damaged", 0},
      // Every calculator file begins so, and is never taken for text.
      {"OtherCalculator", "**TI89**\x01\x00main", "no **TI83F* signature", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SourcePrograms got = programsOf(c.bytes, kFile);
    EXPECT_TRUE(got.programs.empty());
    ASSERT_TRUE(got.error);
    EXPECT_TRUE(got.error->text.starts_with(c.error)) << got.error->text;
    EXPECT_EQ(got.error->line, 0);
    EXPECT_EQ(got.notes.size(), c.notes);
  }
}

// Only the last dot of the file name counts: "GAME.v2.txt" loses ".txt" alone, and the dot in the
// folder "a.b" is ignored. A name that starts with its only dot stays whole, as cutting there
// would leave it empty.
TEST(ProgramNameOfPath, TheFileNameWithoutItsExtension) {
  EXPECT_EQ(programNameOfPath("GAME.8xp"), "GAME");
  EXPECT_EQ(programNameOfPath("a.b/c/GAME.v2.txt"), "GAME.v2");
  EXPECT_EQ(programNameOfPath("dir/NOEXT"), "NOEXT");
  EXPECT_EQ(programNameOfPath(".hidden"), ".hidden");
}

}  // namespace
}  // namespace quorlen
