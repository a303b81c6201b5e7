// Whole collections on the built program: many sources into a folder or a group file, group
// files in, names, targets that are sources, standard input and output, and the threads.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/collection_runs.h"
#include "support/child_process.h"
#include "support/text_files.h"
#include "support/ti83_encoder.h"

namespace quorlen::e2e {
namespace {

using namespace std::chrono_literals;
using quorlen::testing::ti83Entry;
using quorlen::testing::ti83FileOf;
using quorlen::testing::ti83ProgramData;

// Two of the four sources fail, one on its Output( statement and one because the file does not
// exist. The run has to carry on to the last source and still end with status 1.
TEST(Collection, FailingProgramsInTheMiddleLeaveTheOthersWritten) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder.path() / "out");
  folder.write("GAME.txt", kGame);
  folder.write("BAD.txt", kBad);
  folder.write("HELLO.8xp", programFile(kHello, "HI"));
  // A target of the failing program that is already there before the run. BAD.txt would go to
  // out/bad.89p, so these bytes show whether a failure touches an older result.
  folder.write("out/bad.89p", "kept\r\n");
  const HeadlessRun run =
      quorlen(folder, {"convert", "GAME.txt", "BAD.txt", "NONE.txt", "HELLO.8xp", "out"});
  EXPECT_EQ(run.status, 1);
  // 24 characters reach just past the severity, as in "GAME.txt:2: warning: the", so the wording
  // of a message can change without breaking this test. The order is that of the sources on the
  // command line.
  EXPECT_EQ(heads(run.err, 24), (std::vector<std::string>{
                                    "GAME.txt:2: warning: the",
                                    "GAME.txt:3: warning: the",
                                    "BAD.txt:2: warning: Outp",
                                    "BAD.txt:2: error: Output",
                                    "NONE.txt: error: No such",
                                    "4 programs: 2 converted,",
                                }));
  // The heads above cut the summary off after "2 converted,", so the failed count is checked here.
  // The leading line break makes sure that the summary stands on a line of its own.
  EXPECT_TRUE(run.err.ends_with("\n4 programs: 2 converted, 2 failed\n")) << run.err;
  // The program file's variable names its target; the text file's name names its own.
  EXPECT_EQ(namesIn(folder, "out"), (std::vector<std::string>{"bad.89p", "game.89p", "hi.89p"}));
  EXPECT_EQ(folder.read("out/bad.89p"), "kept\r\n");

  // Each is what a conversion of that program alone writes.
  ASSERT_EQ(quorlen(folder, {"convert", "GAME.txt", "game.89p"}).status, 0);
  ASSERT_EQ(quorlen(folder, {"convert", "HELLO.8xp", "hi.89p"}).status, 0);
  EXPECT_EQ(folder.read("out/game.89p"), folder.read("game.89p"));
  EXPECT_EQ(folder.read("out/hi.89p"), folder.read("hi.89p"));
}

// Many programs on many threads: the same files and the same messages, in the same order, as one
// thread and as one command for each program.
TEST(Collection, ParallelConversionWritesWhatOneAtATimeWrites) {
  testing::TempFolder folder;
  std::vector<std::string> args = {"convert"};
  // Program i has 7 * i + 1 lines, from 1 line for P0 to 330 for P47. The work per program is
  // therefore very uneven, and threads that start together finish at different times, which would
  // show messages written in order of completion.
  for (int i = 0; i < 48; ++i) {
    std::string text;
    for (int line = 0; line <= i * 7; ++line) {
      text += line % 5 == 0 ? "Repeat K:getKey" + kArrow + "K:End\r\n"
                            : "For(I,1," + std::to_string(line) + "):Disp I:End\r\n";
    }
    // True for i = 4, 13, 22, 31 and 40, which gives the 5 failures and 43 conversions expected
    // below. Both even and odd numbers are among them, so text sources and program files both
    // fail.
    if (i % 9 == 4) text += "Output(1)\r\n";  // fails
    const std::string name = "P" + std::to_string(i);
    if (i % 2 == 0) {
      folder.write(name + ".txt", text);
      args.push_back(name + ".txt");
    } else {
      // The variable gets the same name as the file, because a program file's target is named by
      // its variable. Otherwise the names in the output folders would not follow the numbering.
      folder.write(name + ".8xp", programFile(text, name));
      args.push_back(name + ".8xp");
    }
  }
  for (const char* sub : {"one", "many", "each"})
    std::filesystem::create_directory(folder.path() / sub);
  for (const char* form : {"89p", "txt"}) {
    SCOPED_TRACE(form);
    std::vector<std::string> one = args, many = args;
    // The thread count is given as two arguments here and as one, -j8, in the next command, so
    // both spellings are covered. The target folder has to come last.
    one.insert(one.end(), {"--to", form, "-j", "1", "one"});
    many.insert(many.end(), {"--to", form, "-j8", "many"});
    const HeadlessRun first = quorlen(folder, one);
    const HeadlessRun second = quorlen(folder, many);
    EXPECT_EQ(first.status, 1);
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(first.err, second.err);
    EXPECT_TRUE(first.err.ends_with("\n48 programs: 43 converted, 5 failed\n")) << first.err;
    // Collects the messages of one command per program, in the order of the sources. The loop
    // starts at 1 because args[0] is the word convert.
    std::string each;
    for (std::size_t i = 1; i < args.size(); ++i) {
      each += quorlen(folder, {"convert", "--to", form, args[i], "each"}).err;
    }
    // A run on a single program prints no summary, so the summary of the large run is added by
    // hand before the two texts are compared.
    EXPECT_EQ(each + "48 programs: 43 converted, 5 failed\n", first.err);
    const std::vector<std::string> names = namesIn(folder, "one");
    // Stops here if files are missing, since the loop below compares only the names in this list
    // and would pass on an empty one.
    ASSERT_EQ(names.size(), 43u);
    EXPECT_EQ(namesIn(folder, "many"), names);
    EXPECT_EQ(namesIn(folder, "each"), names);
    // ASSERT rather than EXPECT, so that a difference ends the test at the first file instead of
    // printing the contents of up to 43 of them.
    for (const std::string& name : names) {
      ASSERT_EQ(folder.read("many/" + name), folder.read("one/" + name)) << name;
      ASSERT_EQ(folder.read("each/" + name), folder.read("one/" + name)) << name;
    }
    // The folders are emptied for the second form. Without this the 43 files of the first form
    // would still be there and the count would come to 86.
    for (const char* sub : {"one", "many", "each"}) {
      std::filesystem::remove_all(folder.path() / sub);
      std::filesystem::create_directory(folder.path() / sub);
    }
  }
}

TEST(Collection, GroupFileGivesEveryProgramAndNotesTheOtherVariables) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder.path() / "ti89");
  // The lengths are given because a zero byte would end a plain literal: the first string has to
  // hold 2 bytes, and the list data 11 in all.
  const std::string list = std::string("\x01\x00", 2) + std::string(9, '\0');
  // Two BASIC programs, a list and an assembly program. The list is only noted and not counted,
  // while the assembly program counts as a failed one, which makes 3 programs and status 1.
  folder.write("backup.8xg", ti83FileOf({programEntry(kGame, "GAME"),
                                         ti83Entry(list, 0x01, std::string("\x5D\x00", 2)),
                                         programEntry(kHello, "HELLO"),
                                         ti83Entry(ti83ProgramData("\xBB\x6D\xC9"), 0x06, "ASM")}));
  const HeadlessRun run = quorlen(folder, {"convert", "backup.8xg", "ti89/"});
  EXPECT_EQ(run.status, 1);
  // The program's own warnings, under its name in the group.
  folder.write("GAME.txt", kGame);
  // The expected warnings are taken from a conversion of the same text alone, so the test does not
  // repeat their wording.
  const HeadlessRun alone = quorlen(folder, {"convert", "GAME.txt", "game.89p"});
  ASSERT_EQ(alone.status, 0);
  // The note about the list comes first although GAME stands before it in the group: the notes on
  // skipped variables precede the messages of the programs.
  std::vector<std::string> expected = {
      "backup.8xg: note: L\xE2\x82\x81 (list) is not a program: skipped"};
  for (const std::string& line : linesOf(alone.err)) {
    ASSERT_TRUE(line.starts_with("GAME.txt:")) << line;
    // Drops the 8 characters of "GAME.txt" and puts the group and program name in their place:
    // "GAME.txt:2: warning" becomes "backup.8xg(GAME):2: warning".
    expected.push_back("backup.8xg(GAME)" + line.substr(8));
  }
  // The note and the two warnings of kGame. This keeps the comparison from passing with no
  // warnings at all, should the run on GAME.txt print none.
  ASSERT_EQ(expected.size(), 3u);
  expected.push_back("backup.8xg(ASM): error: an assembly program, not a BASIC program");
  expected.push_back("3 programs: 2 converted, 1 failed");
  EXPECT_EQ(linesOf(run.err), expected);
  EXPECT_EQ(namesIn(folder, "ti89"), (std::vector<std::string>{"game.89p", "hello.89p"}));
  EXPECT_EQ(folder.read("ti89/game.89p"), folder.read("game.89p"));

  // Into a .txt, a group's program is named by its variable.
  ASSERT_EQ(quorlen(folder, {"convert", "--to", "txt", "backup.8xg", "ti89"}).status, 1);
  // A file that was not written reads as an empty text here, so the check below fails in the
  // ordinary way.
  const std::string text = folder.read("ti89/HELLO.txt").value_or("");
  EXPECT_TRUE(
      text.starts_with("\\START92\\\r\n\\COMMENT=89 code by Orvane\r\n\\NAME=HELLO\r\n"
                       "\\FILE=HELLO.89P\r\n"))
      << text;

  // One file cannot hold several programs; a group of one program with other variables can.
  const HeadlessRun one = quorlen(folder, {"convert", "backup.8xg", "ONE.89p"});
  EXPECT_EQ(one.status, 1);
  // Only the last line is compared, so notes may come before it. The 3 includes the assembly
  // program, which could not be converted anyway.
  EXPECT_EQ(linesOf(one.err).back(),
            "backup.8xg: error: it holds 3 programs: give a folder or a .89g group file as TARGET");
  // The refusal comes without any of the programs being written under the target's name.
  EXPECT_FALSE(folder.exists("ONE.89p"));
  folder.write("solo.8xg", ti83FileOf({ti83Entry(list, 0x01, std::string("\x5D\x00", 2)),
                                       programEntry(kHello, "HELLO")}));
  const HeadlessRun solo = quorlen(folder, {"convert", "solo.8xg", "ONE.89p"});
  // A skipped variable is no failure: the note is printed and the status stays 0.
  EXPECT_EQ(solo.status, 0) << solo.err;
  EXPECT_EQ(solo.err, "solo.8xg: note: L\xE2\x82\x81 (list) is not a program: skipped\n");
  EXPECT_TRUE(folder.exists("ONE.89p"));
}

TEST(Collection, DamagedGroupIsAnErrorAndTheOtherSourcesGoOn) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder.path() / "out");
  std::string damaged = ti83FileOf({programEntry(kGame, "GAME"), programEntry(kHello, "HELLO")});
  // Flips one bit and leaves the length alone, so the checksum stored in the file no longer fits
  // its contents.
  damaged[70] = static_cast<char>(damaged[70] ^ 1);
  folder.write("damaged.8xg", damaged);
  folder.write("HELLO.txt", kHello);
  // An intact group without a single program, as opposed to the damaged one. It fails too, after a
  // note for each of its variables.
  folder.write("NUMBERS.8xg", ti83FileOf({ti83Entry(std::string(9, '\0'), 0x00, "A"),
                                          ti83Entry(std::string(9, '\0'), 0x00, "B")}));
  const HeadlessRun run =
      quorlen(folder, {"convert", "damaged.8xg", "NUMBERS.8xg", "HELLO.txt", "out"});
  EXPECT_EQ(run.status, 1);
  // The damaged group gives one error and no word on the programs in it. In the summary each of
  // the two groups counts as one failed program, which with HELLO.txt makes 3.
  EXPECT_EQ(linesOf(run.err),
            (std::vector<std::string>{
                "damaged.8xg: error: checksum does not match: the file is damaged",
                "NUMBERS.8xg: note: A (real number) is not a program: skipped",
                "NUMBERS.8xg: note: B (real number) is not a program: skipped",
                "NUMBERS.8xg: error: none of its 2 variables is a program",
                "3 programs: 1 converted, 2 failed",
            }));
  // The damaged group also held a program HELLO, yet HELLO.txt gets hello.89p without a clash: a
  // group that is refused claims no targets.
  EXPECT_EQ(namesIn(folder, "out"), std::vector<std::string>{"hello.89p"});
}

TEST(Collection, TwoProgramsWithOneNameAreAnErrorForTheSecond) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder.path() / "out");
  std::filesystem::create_directory(folder.path() / "more");
  folder.write("GAME.txt", kGame);
  folder.write("more/game.txt", kHello);
  folder.write("G.8xp", programFile(kHello, "GAME"));
  const HeadlessRun run = quorlen(folder, {"convert", "GAME.txt", "more/game.txt", "G.8xp", "out"});
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> lines = linesOf(run.err);
  // Two warnings from GAME.txt, one error for each of the two later programs and the summary. The
  // indexes below rely on this count.
  ASSERT_EQ(lines.size(), 5u) << run.err;
  EXPECT_EQ(lines[2],
            "more/game.txt: error: out/game.89p is already the target of GAME.txt: this program is "
            "not written");
  EXPECT_EQ(lines[3],
            "G.8xp: error: out/game.89p is already the target of GAME.txt: this program is not "
            "written");
  EXPECT_EQ(lines[4], "3 programs: 1 converted, 2 failed");
  ASSERT_EQ(quorlen(folder, {"convert", "GAME.txt", "game.89p"}).status, 0);
  // The first source keeps the target. The later ones hold kHello, a different program, so an
  // overwritten file would show.
  EXPECT_EQ(folder.read("out/game.89p"), folder.read("game.89p"));

  // As text the names keep their letters, so only the same letters clash.
  const HeadlessRun text =
      quorlen(folder, {"convert", "--to", "txt", "GAME.txt", "more/game.txt", "G.8xp", "out"});
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.err.find("G.8xp: error: out/GAME.txt is already the target of GAME.txt"),
            std::string::npos)
      << text.err;
  EXPECT_TRUE(folder.exists("out/game.txt"));

  // In a group file the second is left out.
  const HeadlessRun group = quorlen(folder, {"convert", "GAME.txt", "G.8xp", "ALL.89g"});
  EXPECT_EQ(group.status, 1);
  EXPECT_NE(group.err.find("G.8xp: error: the group already holds a program game, from GAME.txt"),
            std::string::npos)
      << group.err;
  // The clash gives status 1, but the group file is still written with the program that came
  // first.
  EXPECT_TRUE(folder.exists("ALL.89g"));
}

// A target that is one of the sources is never replaced, whatever path leads to it.
TEST(Collection, TargetsThatAreSourcesAreLeftAlone) {
  testing::TempFolder folder;
  folder.write("GAME.txt", kGame);
  folder.write("HELLO.txt", kHello);
  // With "." as target and text as the form, each program would land on its own source. The error
  // names ./GAME.txt for the source GAME.txt, so the two are recognised as one file although they
  // are spelled differently.
  const HeadlessRun run =
      quorlen(folder, {"convert", "--to", "txt", "GAME.txt", "./HELLO.txt", "."});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("GAME.txt: error: ./GAME.txt is one of the sources: it is not replaced"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(folder.read("GAME.txt"), kGame);
  EXPECT_EQ(folder.read("HELLO.txt"), kHello);
  // Nor does a program become a work file of the interactive run.
  std::filesystem::create_directory(folder.path() / "out");
  folder.write("OUTSPUT.txt", kHello);
  // The name is refused in capitals too. With one program there is no summary, so the whole of
  // standard error can be compared.
  const HeadlessRun work = quorlen(folder, {"convert", "--to", "txt", "OUTSPUT.txt", "out"});
  EXPECT_EQ(work.status, 1);
  EXPECT_EQ(work.err,
            "OUTSPUT.txt: error: out/OUTSPUT.txt would be a work file of the interactive run: this "
            "program is not written\n");
  EXPECT_TRUE(testing::namesIn(folder.path() / "out").empty());
  // Clears away what this part added, so that the list of names at the end shows the two sources
  // and anything a run left behind by mistake.
  std::filesystem::remove(folder.path() / "OUTSPUT.txt");
  std::filesystem::remove(folder.path() / "out");
  // A single source named as its own target is refused with 64, the status of a usage error, and
  // not with the 1 of a failed program.
  const HeadlessRun group = quorlen(folder, {"convert", "GAME.txt", "GAME.txt"});
  EXPECT_EQ(group.status, 64);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"GAME.txt", "HELLO.txt"}));
}

TEST(Collection, StandardInputAndOutput) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder.path() / "out");
  folder.write("GAME.txt", kGame);
  folder.write("GAME.8xp", programFile(kGame, "GAME"));
  // Conversions from file to file serve as the reference: what goes through standard input and
  // output below must give the same bytes.
  ASSERT_EQ(quorlen(folder, {"convert", "GAME.8xp", "out/GAME.txt"}).status, 0);
  ASSERT_EQ(quorlen(folder, {"convert", "GAME.8xp", "out/game.89p"}).status, 0);
  const std::string text = folder.read("out/GAME.txt").value();
  const std::string program = folder.read("out/game.89p").value();

  // A program file on standard input, by its signature; text on standard output by default.
  HeadlessRun run =
      quorlen(folder, {"convert", "-", "-", "--to", "txt"}, programFile(kGame, "GAME"));
  EXPECT_EQ(run.status, 0);
  // The program keeps its variable's name; text has none.
  EXPECT_EQ(run.out, text);
  EXPECT_EQ(heads(run.err, 16), (std::vector<std::string>{"STDIN:2: warning", "STDIN:3: warning"}));
  // No form is given here, and text comes out. The input is plain text and carries no name, so the
  // messages say STDIN and the framing says prgm.
  run = quorlen(folder, {"convert", "-", "-"}, kGame);
  EXPECT_EQ(run.status, 0);
  std::string expected = text;
  // The name and file fields are the only places where the two outputs may differ. The lengths 10
  // and 14 are those of the replaced strings, "\NAME=GAME" and "\FILE=GAME.89P".
  expected.replace(expected.find("\\NAME=GAME"), 10, "\\NAME=prgm");
  expected.replace(expected.find("\\FILE=GAME.89P"), 14, "\\FILE=prgm.89P");
  EXPECT_EQ(run.out, expected);

  // --name names it in the messages, the framing and as a TI-89 variable.
  run = quorlen(folder, {"convert", "--name", "GAME", "-", "-"}, kGame);
  EXPECT_EQ(run.out, text);
  EXPECT_EQ(heads(run.err, 15), (std::vector<std::string>{"GAME:2: warning", "GAME:3: warning"}));
  // The options are joined to their values by = here and stand apart from them in the run above;
  // both forms have to work.
  run = quorlen(folder, {"convert", "--to=89p", "--name=GAME", "-", "-"}, kGame);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, program);
  // An option may also stand between the two dashes. No --name is needed, since the program file
  // brings its variable's name along.
  run = quorlen(folder, {"convert", "-", "--to", "89p", "-"}, programFile(kGame, "GAME"));
  EXPECT_EQ(run.out, program);

  // Standard input beside files, into a folder; text needs a name there.
  run = quorlen(folder, {"convert", "GAME.txt", "-", "out"}, kHello);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("STDIN: error: a program from standard input needs a TI-89 name: give it "
                         "with --name NAME"),
            std::string::npos)
      << run.err;
  // The same command with a name succeeds. --name applies to the program from standard input,
  // while GAME.txt keeps its own.
  run = quorlen(folder, {"convert", "GAME.txt", "-", "--name", "hello", "out"}, kHello);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(folder.exists("out/hello.89p"));

  // A failed program writes nothing on standard output.
  run = quorlen(folder, {"convert", "-", "-"}, kBad);
  EXPECT_EQ(run.status, 1);
  // Whoever reads the pipe gets no part of a program that failed; the error goes to standard error
  // with the line number in the input.
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("STDIN:2: error: Output( "), std::string::npos) << run.err;
}

}  // namespace
}  // namespace quorlen::e2e
