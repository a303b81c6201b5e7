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
  // The last column stays free; a name is cut at a character, not inside one.
  EXPECT_EQ(progressText(1, 9, "ABCDEFGH", 12), "[1/9] ABCDE");
  EXPECT_EQ(progressText(1, 9, "\xCE\xB8\xCE\xB8\xCE\xB8", 9), "[1/9] \xCE\xB8\xCE\xB8");
}

}  // namespace
}  // namespace quorlen
