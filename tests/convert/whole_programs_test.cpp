// Whole programs as the field writes them, converted by the built program, against their TI-89
// programs written by hand (whole/NAME.txt and whole/NAME.ti89), typed and sent as a .8xp.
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
#include <gtest/gtest.h>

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

struct WholeProgram {
  const char* name;
  // What stands on standard error, "SOURCE" for the source's name, one message a line.
  const char* messages;
  // The line of the End that --exact and the interactive run report as closing no block, or 0.
  int strayEnd = 0;
};

const WholeProgram kPrograms[] = {
    {"temp", ""},
    {"guess", ""},
    {"levels",
     "SOURCE:14: warning: the End on line 14 closes no block and is never reached after the "
     "Goto on line 13: dropped [repair]\n"
     "SOURCE:16: warning: the If … Then on line 16 is never closed: closed at the end of the "
     "program (line 19) after a Return [repair]\n",
     14},
    {"dice", ""},
    {"trig", ""},
    {"total", ""},
    {"shop",
     "SOURCE:16: warning: the End on line 16 closes no block and is never reached after the "
     "Goto on line 15: dropped [repair]\n",
     16},
};

std::string named(std::string messages, const std::string& source) {
  for (std::size_t at = messages.find("SOURCE"); at != std::string::npos;
       at = messages.find("SOURCE", at + source.size())) {
    messages.replace(at, 6, source);
  }
  return messages;
}

class Whole : public ::testing::TestWithParam<WholeProgram> {
 protected:
  void SetUp() override {
    name = GetParam().name;
    text = sourceFile("tests/convert/whole/" + name + ".txt");
    expected = crlf(sourceFile("tests/convert/whole/" + name + ".ti89"));
    folder.write(name + ".txt", text);
    folder.write(name + ".8xp", quorlen::testing::ti83ProgramFileOf(text));
  }

  std::string name;
  std::string text;
  std::string expected;
  testing::TempFolder folder;
};

TEST_P(Whole, TranslatesAsWrittenByHand) {
  for (const std::string& source : {name + ".txt", name + ".8xp"}) {
    SCOPED_TRACE(source);
    const HeadlessRun run = convert(folder, {source, "OUT.txt"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, named(GetParam().messages, source));
    EXPECT_EQ(folder.read("OUT.txt"), expected);
  }
  // A TI-89 program file takes every character, the same from either source.
  ASSERT_EQ(convert(folder, {name + ".txt", "out.89p"}).status, 0);
  const std::optional<std::string> fromText = folder.read("out.89p");
  ASSERT_EQ(convert(folder, {name + ".8xp", "out.89p"}).status, 0);
  EXPECT_EQ(folder.read("out.89p"), fromText);
}

// --exact writes the interactive run's conversion, with its block reports.
TEST_P(Whole, ExactIsTheInteractiveRunsConversion) {
  const HeadlessRun run = convert(folder, {"--exact", name + ".txt", "EXACT.txt"});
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

INSTANTIATE_TEST_SUITE_P(Programs, Whole, ::testing::ValuesIn(kPrograms),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace quorlen::e2e
