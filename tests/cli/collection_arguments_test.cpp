// The arguments of convert and check: options anywhere, values after them or after "=", "-" a
// file, "--" the end of the options.
#include "cli/collection_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/progress.h"

namespace quorlen {
namespace {

using Args = std::vector<std::string>;

TEST(CollectionArguments, OptionsAndFiles) {
  CollectionArguments a =
      parseCollectionArguments({"-", "--to", "89p", "A.txt", "-j4", "--name=GAME", "out"}, true);
  EXPECT_EQ(a.error, "");
  EXPECT_EQ(a.files, (Args{"-", "A.txt", "out"}));
  EXPECT_EQ(a.to, "89p");
  EXPECT_EQ(a.name, "GAME");
  EXPECT_EQ(a.jobs, 4u);
  EXPECT_FALSE(a.help);

  a = parseCollectionArguments({"-j", "12", "--to=txt", "--", "--to", "-j"}, true);
  EXPECT_EQ(a.error, "");
  EXPECT_EQ(a.files, (Args{"--to", "-j"}));
  EXPECT_EQ(a.jobs, 12u);
  EXPECT_EQ(a.to, "txt");
  EXPECT_TRUE(parseCollectionArguments({"A.txt", "-h"}, false).help);
}

TEST(CollectionArguments, UsageErrors) {
  const std::vector<std::pair<Args, std::string>> cases = {
      {{"--fast"}, "unknown option --fast"},
      {{"--to", "txt"}, "unknown option --to"},  // check has no --to
      {{"-j"}, "-j needs a value"},
      {{"-j", "0"}, "-j takes a number of jobs from 1 to 1024"},
      {{"-j5x"}, "-j takes a number of jobs from 1 to 1024"},
      {{"-j", "2000"}, "-j takes a number of jobs from 1 to 1024"},
      {{"--name", ""}, "--name needs a name without / or control characters"},
      {{"--name=a/b"}, "--name needs a name without / or control characters"},
  };
  for (const auto& [args, error] : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_EQ(parseCollectionArguments(args, false).error, error);
  }
  EXPECT_EQ(parseCollectionArguments({"--to", "doc"}, true).error,
            "--to takes 89p, 9xp, v2p or txt, not doc");
}

TEST(ProgressText, NumberPaddedToTheTotalAndCutToTheTerminal) {
  EXPECT_EQ(progressText(812, 2000, "GAME.8xp", 80), "[ 812/2000] GAME.8xp");
  EXPECT_EQ(progressText(2000, 2000, "GAME.8xp", 80), "[2000/2000] GAME.8xp");
  const std::string more = "\xE2\x80\xA6";
  const struct {
    std::string name;
    std::size_t columns;
    std::string shown;
  } cut[] = {
      // Fits with the last column free.
      {"src/GAME.8xp", 21, "[ 1/60] src/GAME.8xp"},
      // The folders in front go, each whole; the file name stays.
      {"src/GAME.8xp", 20, "[ 1/60] " + more + "/GAME.8xp"},
      {"src_0001/b/GAME.8xp", 21, "[ 1/60] " + more + "/b/GAME.8xp"},
      {"src_0001/b/GAME.8xp", 20, "[ 1/60] " + more + "/GAME.8xp"},
      {"a/backup.8xg(GAME)", 26, "[ 1/60] " + more + "backup.8xg(GAME)"},
      // A file name too long keeps its end, cut at a character, not inside one.
      {"ABCDEFGHIJ", 15, "[ 1/60] " + more + "FGHIJ"},
      {"\xCE\xB8\xCE\xB8\xCE\xB8", 12, "[ 1/60] \xCE\xB8\xCE\xB8\xCE\xB8"},
      {"\xCE\xB8\xCE\xB8\xCE\xB8", 11, "[ 1/60] " + more + "\xCE\xB8"},
      // No room for a name.
      {"GAME.8xp", 9, "[ 1/60] "},
      {"GAME.8xp", 5, "[ 1/"},
  };
  for (const auto& c : cut) {
    EXPECT_EQ(progressText(1, 60, c.name, c.columns), c.shown) << c.name << " " << c.columns;
  }
}

}  // namespace
}  // namespace quorlen
