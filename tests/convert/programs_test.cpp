// Typical programs (a game, a menu, lists, graphs, strings) converted by the built program: each
// TI-89 translation as written by hand beside its program in programs/, the same from the
// program typed and sent as a .8xp, and --exact the interactive run's conversion.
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

class TypicalProgram : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    name = GetParam();
    text = sourceFile("tests/convert/programs/" + name + ".txt");
    expected = crlf(sourceFile("tests/convert/programs/" + name + ".ti89"));
    folder.write(name + ".txt", text);
    folder.write(name + ".8xp", quorlen::testing::ti83ProgramFileOf(text));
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
    EXPECT_EQ(run.err, "") << "the translation leaves nothing to the user here";
    EXPECT_EQ(folder.read("OUT.txt"), expected);
  }
  // A program file of the TI-89 takes every character of it, from either source.
  ASSERT_EQ(convert(folder, {name + ".txt", "out.89p"}).status, 0);
  const std::optional<std::string> fromText = folder.read("out.89p");
  ASSERT_EQ(convert(folder, {name + ".8xp", "out.89p"}).status, 0);
  EXPECT_EQ(folder.read("out.89p"), fromText);
}

TEST_P(TypicalProgram, ExactIsTheInteractiveRunsConversion) {
  const HeadlessRun run = convert(folder, {"--exact", name + ".txt", "EXACT.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err, "") << "each of these programs holds lines the TI-89 rejects";
  testing::TempFolder typed;
  typed.write(name + ".txt", text);
  ASSERT_EQ(runHeadless(typed.path(), "EXACT\r" + name + "\rx").status, 0);
  EXPECT_EQ(folder.read("EXACT.txt"), typed.read("EXACT.txt"));
}

INSTANTIATE_TEST_SUITE_P(Programs, TypicalProgram,
                         ::testing::Values("catch", "quiz", "stats", "draw", "greet", "matrix"),
                         [](const auto& p) { return std::string(p.param); });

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
