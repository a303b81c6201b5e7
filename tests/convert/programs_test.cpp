// Typical programs (a game, a menu, lists, graphs, strings, and whole programs as the field
// writes them) converted by the built program: each TI-89 translation as written by hand beside
// its program in programs/ or whole/, the same from the program typed and sent as a .8xp, and
// --exact the interactive run's conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/ti83_encoder.h"

namespace quorlen::e2e {
namespace {

std::string crlf(const std::string& lines) {
  std::string out;
  for (char c : lines) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

HeadlessRun convert(const testing::TempFolder& folder, std::vector<std::string> args) {
  args.insert(args.begin(), {QUORLEN_BINARY, "convert"});
  return runProcess(folder.path(), args, "", std::chrono::seconds(60));
}

// A typical program: its folder under tests/convert, its name, what stands on standard error
// ("SOURCE" for the source's name, one message a line), and the line of the End that --exact and
// the interactive run report as closing no block (0 for none).
struct Typical {
  const char* folder;
  const char* name;
  const char* messages = "";
  int strayEnd = 0;
};

std::string named(std::string messages, const std::string& source) {
  for (std::size_t at = messages.find("SOURCE"); at != std::string::npos;
       at = messages.find("SOURCE", at + source.size())) {
    messages.replace(at, 6, source);
  }
  return messages;
}

class TypicalProgram : public ::testing::TestWithParam<Typical> {
 protected:
  void SetUp() override {
    name = GetParam().name;
    const std::string from = std::string("tests/convert/") + GetParam().folder + "/" + name;
    text = sourceFile(from + ".txt");
    expected = crlf(sourceFile(from + ".ti89"));
    folder.write(name + ".txt", text);
    // A program file indents with spaces where the typed text has tabs.
    std::string spaced = text;
    std::replace(spaced.begin(), spaced.end(), '\t', ' ');
    folder.write(name + ".8xp", quorlen::testing::ti83ProgramFileOf(spaced));
  }

  std::string name;
  std::string text;
  std::string expected;
  testing::TempFolder folder;
};

TEST_P(TypicalProgram, TranslatesAsWrittenByHand) {
  for (const std::string& source : {name + ".txt", name + ".8xp"}) {
    SCOPED_TRACE(source);
    const HeadlessRun run = convert(folder, {source, "OUT.txt"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, named(GetParam().messages, source));
    EXPECT_EQ(folder.read("OUT.txt"), expected);
  }
  // A program file of the TI-89 takes every character of it, from either source.
  ASSERT_EQ(convert(folder, {name + ".txt", "out.89p"}).status, 0);
  const std::optional<std::string> fromText = folder.read("out.89p");
  ASSERT_EQ(convert(folder, {name + ".8xp", "out.89p"}).status, 0);
  EXPECT_EQ(folder.read("out.89p"), fromText);
}

// --exact writes the interactive run's conversion, with its block reports.
TEST_P(TypicalProgram, ExactIsTheInteractiveRunsConversion) {
  const HeadlessRun run = convert(folder, {"--exact", name + ".txt", "EXACT.txt"});
  EXPECT_NE(run.err, "") << "each of these programs holds lines the TI-89 rejects";
  testing::TempFolder typed;
  typed.write(name + ".txt", text);
  const HeadlessRun interactive = runHeadless(typed.path(), "EXACT\r" + name + "\rx\rx");
  if (GetParam().strayEnd == 0) {
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(interactive.status, 0);
    EXPECT_EQ(folder.read("EXACT.txt"), typed.read("EXACT.txt"));
  } else {
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(name + ".txt:" + std::to_string(GetParam().strayEnd) +
                           ": error: End closes no block"),
              std::string::npos)
        << run.err;
    EXPECT_NE(interactive.out.find("There is more End's than For's Then's"), std::string::npos);
  }
}

// Whole programs as the field writes them, in whole/: they jump out of loops, leave an End after
// a Goto and blocks open, are indented with tabs, guard statements that become several lines,
// read letters before they store them and set the calculator's modes.
//
// What the rules of a whole program write, as these programs show it:
// - modes. A program that shows a number (Disp, Output(, Text(, Pause of anything but a
//   string) starts, after the local functions, with
//     setMode("Exact/Approx","APPROXIMATE")→approx83
//     setMode("Display Digits","FLOAT 10")→digits83
//   approx83 and digits83 are Local, named in the prologue's Local line after the functions.
//   Where it ends (before every Stop and Return, and before EndPrgm unless the end cannot be
//   reached) it gives the user's settings back:
//     setMode("Exact/Approx",approx83)
//     setMode("Display Digits",digits83)
//   A program with a Fix or Float of its own keeps its digits set, as the TI-83 Plus does: no
//   digits83, and no start digits when its first statement sets them. The mode commands become
//   setMode( lines and stay set: Fix 2 → setMode("Display Digits","FIX 2"), Float → "FLOAT 10",
//   Normal/Sci/Eng → "Exponential Format" NORMAL/SCIENTIFIC/ENGINEERING, Radian/Degree → "Angle",
//   Real/a+b𝑖/r𝑒^θ𝑖 → "Complex Format" REAL/RECTANGULAR/POLAR, Func/Param/Polar/Seq → "Graph"
//   FUNCTION/PARAMETRIC/POLAR/SEQUENCE.
// - start values. Each letter that some way through the program reads before it stores one
//   gets, after the modes, If getType(b)="NONE":0→b (A-Z, then θ).
// - blocks. A one-line If (or the skip of IS>( and DS<() whose statement becomes several lines
//   guards them all: If c Then … EndIf.
// - repair. An End that closes no block, after an unguarded Goto, Stop or Return with no Lbl
//   between, is dropped: "the End on line 14 closes no block and is never reached after the Goto
//   on line 13: dropped [repair]", on the End's line. A block open at the end is closed there
//   after a Return (the modes' restore in front of it), innermost first, then the end's restore:
//   "the If … Then on line 16 is never closed: closed at the end of the program (line 19) after
//   a Return [repair]", on the block's line. --exact and the interactive run report both as
//   before.
const Typical kTypical[] = {
    {"programs", "catch"},
    {"programs", "quiz"},
    {"programs", "stats"},
    {"programs", "draw"},
    {"programs", "greet"},
    {"programs", "matrix"},
    {"programs", "circle"},
    {"whole", "temp"},
    {"whole", "guess"},
    {"whole", "levels",
     "SOURCE:14: warning: the End on line 14 closes no block and is never reached after the "
     "Goto on line 13: dropped [repair]\n"
     "SOURCE:16: warning: the If … Then on line 16 is never closed: closed at the end of the "
     "program (line 19) after a Return [repair]\n",
     14},
    {"whole", "dice"},
    {"whole", "trig"},
    {"whole", "total"},
    // Draws pixel-exact: its window reaches across the TI-89's screen, pxlTest( stays true or
    // false, and a comparison of lists counts through when(.
    {"whole", "aim"},
    {"whole", "shop",
     "SOURCE:16: warning: the End on line 16 closes no block and is never reached after the "
     "Goto on line 15: dropped [repair]\n",
     16},
    // graph functions from a typed text, the calculus over its X, a menu of jumps
    {"whole", "graph",
     "SOURCE:25: warning: string(y1(x)) gives the function's text only while x holds no value; "
     "the program uses X [functions]\n"},
    // a regression and 1-Var Stats read from their lists, random lists, lists cleared
    {"whole", "regress"},
};

INSTANTIATE_TEST_SUITE_P(Programs, TypicalProgram, ::testing::ValuesIn(kTypical),
                         [](const auto& p) { return std::string(p.param.name); });

// A program typed with tabs and spaces in front of its lines, and its blocks indented: the same
// translation as the program sent as a .8xp (which holds spaces where the text has tabs), and
// nothing left to the user.
TEST(TypicalPrograms, IndentedTextTranslatesAsItsProgramFile) {
  testing::TempFolder folder;
  const std::string text = sourceFile("tests/convert/programs/indented.txt");
  std::string spaced = text;
  std::replace(spaced.begin(), spaced.end(), '\t', ' ');
  folder.write("indented.txt", text);
  folder.write("indented.8xp", quorlen::testing::ti83ProgramFileOf(spaced));
  for (const std::string source : {"indented.txt", "indented.8xp"}) {
    SCOPED_TRACE(source);
    const HeadlessRun run = convert(folder, {source, "OUT.txt"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(folder.read("OUT.txt"), crlf(sourceFile("tests/convert/programs/indented.ti89")));
    for (const char* target : {"out.89p", "out.9xp"}) {
      EXPECT_EQ(convert(folder, {source, target}).status, 0) << target;
    }
  }
  // --exact and the interactive run read the lines as they stand: an indented End closes no
  // block there, and both report the blocks.
  const HeadlessRun exact = convert(folder, {"--exact", "indented.txt", "EXACT.txt"});
  EXPECT_EQ(exact.status, 1);
  EXPECT_NE(exact.err.find("indented.txt:2: error: For( is never closed"), std::string::npos)
      << exact.err;
  testing::TempFolder typed;
  typed.write("indented.txt", text);
  EXPECT_EQ(runHeadless(typed.path(), "EXACT\rindented\rx").status, 1);
}

// Tokens used as pictures in strings (𝑒, ₁₀^(, Y₁, L₁, ˣ√, x̄, and in a menu's texts): each gets
// the TI-89's character or its nearest plain spelling, with a warning for the latter, so that the
// program reaches the calculator; alike from the text and from the .8xp.
TEST(TypicalPrograms, PicturesInStringsReachTheCalculator) {
  testing::TempFolder folder;
  const std::string text = sourceFile("tests/convert/programs/pictures.txt");
  folder.write("pictures.txt", text);
  folder.write("pictures.8xp", quorlen::testing::ti83ProgramFileOf(text));
  const std::string warned[] = {
      "3: \"₁₀^(3)=1000\" holds characters the TI-89 has not: written "
      "\"10^(3)=1000\" [characters]",
      "4: \"Y₁=X²+1\" holds characters the TI-89 has not: written "
      "\"Y1=X²+1\" [characters]",
      "5: \"L₁ AND L₂\" holds characters the TI-89 has not: written "
      "\"L1 AND L2\" [characters]",
      "6: \"ˣ√X IS X^(1/R)\" holds characters the TI-89 has not: "
      "written \"x√X IS X^(1/R)\" [characters]",
      "7: \"x̄ AND σx\" holds characters the TI-89 has not: written "
      "\"x¯ AND σx\" [characters]",
      "9: \"Y₁ OR 𝑒?\" holds characters the TI-89 has not: written "
      "\"Y1 OR ℯ?\" [characters]",
      "9: \"Y₁\" holds characters the TI-89 has not: written \"Y1\" "
      "[characters]"};
  for (const std::string source : {"pictures.txt", "pictures.8xp"}) {
    SCOPED_TRACE(source);
    const HeadlessRun run = convert(folder, {source, "OUT.txt"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(folder.read("OUT.txt"), crlf(sourceFile("tests/convert/programs/pictures.ti89")));
    std::string expected;
    for (const std::string& w : warned)
      expected += source + ":" + w.substr(0, 1) + ": warning:" + w.substr(2) + "\n";
    EXPECT_EQ(run.err, expected);
    for (const char* target : {"out.89p", "out.9xp"}) {
      EXPECT_EQ(convert(folder, {source, target}).status, 0) << target;
    }
  }
}

// --verbose names each translation on its line; the warnings of --exact are on the same lines.
TEST(TypicalPrograms, VerboseNotesAndExactWarningsNameTheSameLines) {
  testing::TempFolder folder;
  folder.write("catch.txt", sourceFile("tests/convert/programs/catch.txt"));
  const HeadlessRun verbose = convert(folder, {"--verbose", "catch.txt", "OUT.txt"});
  EXPECT_EQ(verbose.status, 0);
  const HeadlessRun exact = convert(folder, {"--exact", "catch.txt", "OUT.txt"});
  std::vector<std::string> noted;
  for (const std::string& line : dumpLines(verbose.err)) {
    ASSERT_NE(line.find(": note: "), std::string::npos) << line;
    noted.push_back(line.substr(0, line.find(": note: ")) + line.substr(line.rfind(" [")));
  }
  std::vector<std::string> warned;
  for (const std::string& line : dumpLines(exact.err)) {
    ASSERT_NE(line.find(": warning: "), std::string::npos) << line;
    warned.push_back(line.substr(0, line.find(": warning: ")) + line.substr(line.rfind(" [")));
  }
  EXPECT_EQ(noted, (std::vector<std::string>{"catch.txt:4 [keys]", "catch.txt:4 [repeat]",
                                             "catch.txt:5 [keys]", "catch.txt:6 [keys]",
                                             "catch.txt:8 [keys]", "catch.txt:10 [output]",
                                             "catch.txt:11 [keys]", "catch.txt:13 [repeat]"}));
  EXPECT_EQ(warned, noted);
}

}  // namespace
}  // namespace quorlen::e2e
