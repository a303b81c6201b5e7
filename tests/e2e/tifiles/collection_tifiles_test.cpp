// The group file that convert writes for a collection, read back and split by the link
// software's file library: one entry for each program converted, each the program's .89p data.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/text_files.h"
#include "support/ti83_encoder.h"
#include "support/tifiles_read_back.h"

namespace quorlen::e2e {
namespace {

using quorlen::testing::textFile;

// The conversion the interactive run makes, not translated.
HeadlessRun convert(const testing::TempFolder& folder, std::vector<std::string> args) {
  // Callers pass only the inputs and, last, the output file; the program path, subcommand and flag
  // go in front of them.
  args.insert(args.begin(), {QUORLEN_BINARY, "convert", "--exact"});
  return runProcess(folder.path(), args, "", std::chrono::seconds(60));
}

std::string programEntry(const std::string& text, const std::string& name) {
  return testing::ti83Entry(testing::ti83ProgramData(testing::ti83TokensOf(text)), 0x05, name);
}

TEST(CollectionGroupFile, ReadBackByTheLinkSoftwaresLibrary) {
  testing::TempFolder folder;
  const std::string game = textFile({"ClrHome", "For(I,1,9)", "Output(1,I,\"*\")", "End"});
  const std::string hello = textFile({"Disp \"HELLO\""});
  // The explicit length 2 keeps the zero byte, at which a plain C string would end; with the nine
  // zeros the data is 11 bytes.
  const std::string list = std::string("\x01\x00", 2) + std::string(9, '\0');
  folder.write("GAME.txt", game);
  // This program fails to convert, and it stands between two good inputs so that the run must
  // carry on past it.
  folder.write("BAD.txt", textFile({"Output(1)"}));
  folder.write("backup.8xg",
               testing::ti83FileOf({programEntry(hello, "HELLO"),
                                    testing::ti83Entry(list, 0x01, std::string("\x5D\x00", 2)),
                                    programEntry(game, "GAME2")}));
  // Four programs are counted: GAME, BAD, and HELLO and GAME2 from the backup. The list entry is
  // neither converted nor counted as a failure. One failure makes the status 1, yet the group is
  // still written.
  const HeadlessRun run = convert(folder, {"GAME.txt", "BAD.txt", "backup.8xg", "ALL.89g"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(run.err.ends_with("\n4 programs: 3 converted, 1 failed\n")) << run.err;

  const testing::GroupReadBack back =
      testing::readBackGroup(folder.read("ALL.89g").value_or(""), "ALL.89g");
  ASSERT_EQ(back.model, CALC_TI89);
  EXPECT_TRUE(back.isGroup);
  ASSERT_EQ(back.status, 0);
  EXPECT_EQ(back.checksum, back.storedChecksum);
  ASSERT_EQ(back.ungroupStatus, 0);
  // Entries follow the argument order, then the order inside the backup, with names in lower case.
  const std::vector<std::string> names = {"game", "hello", "game2"};
  const std::vector<std::string> sources = {"GAME.txt", "backup.8xg", "backup.8xg"};
  // Both sizes must match before the loop indexes the two vectors with the same i.
  ASSERT_EQ(back.entries.size(), names.size());
  ASSERT_EQ(back.ungrouped.size(), names.size());
  // These two programs existed only inside the backup, so each needs a text file before it can be
  // converted alone.
  folder.write("HELLO.txt", hello);
  folder.write("GAME2.txt", game);
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    // Each entry holds what the program's own .89p holds.
    const std::string text = names[i] == "hello"  ? "HELLO.txt"
                             : names[i] == "game" ? "GAME.txt"
                                                  : "GAME2.txt";
    ASSERT_EQ(convert(folder, {text, names[i] + ".89p"}).status, 0);
    const testing::ReadBack single =
        testing::readBack(folder.read(names[i] + ".89p").value(), names[i] + ".89p");
    ASSERT_EQ(single.status, 0);
    // The entry is checked twice, as listed in the group and as the first entry of its ungrouped
    // file.
    for (const testing::GroupEntry& entry : {back.entries[i], back.ungrouped[i].at(0)}) {
      EXPECT_EQ(entry.folder, "main");
      EXPECT_EQ(entry.name, names[i]);
      EXPECT_EQ(entry.type, 0x12u);
      EXPECT_EQ(entry.data, single.data);
    }
  }
}

// The model comes from TARGET's extension, --model or --to, and every file of each model is one
// the library reads as that model's, holding the same program text.
TEST(ModelFiles, EachTargetOfEachModelIsReadBackAsThatModels) {
  testing::TempFolder folder;
  folder.write("GAME.txt", textFile({"ClrHome", "Disp \"HI\"", "5→A"}));
  folder.write("backup.8xg",
               testing::ti83FileOf({programEntry("Disp 1", "ONE"), programEntry("Disp 2", "TWO")}));
  ASSERT_EQ(convert(folder, {"GAME.txt", "game.89p"}).status, 0);
  const std::string ti89 = testing::readBack(folder.read("game.89p").value(), "game.89p").data;
  ASSERT_FALSE(ti89.empty());
  struct Case {
    std::vector<std::string> args;
    std::string file;  // what the library reads
    CalcModel model;
  };
  const std::vector<Case> cases = {
      {{"GAME.txt", "GAME.9XP"}, "GAME.9XP", CALC_TI92P},
      {{"GAME.txt", "game.v2p"}, "game.v2p", CALC_V200},
      {{"--model", "v200", "GAME.txt", "v200"}, "v200/game.v2p", CALC_V200},
      {{"--to", "9xp", "GAME.txt", "92p"}, "92p/game.9xp", CALC_TI92P},
      {{"--model", "v200", "--to", "v2p", "GAME.txt", "-"}, "-.v2p", CALC_V200},
  };
  std::filesystem::create_directory(folder.path() / "v200");
  std::filesystem::create_directory(folder.path() / "92p");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const HeadlessRun run = convert(folder, c.args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bytes = c.file == "-.v2p" ? run.out : folder.read(c.file).value_or("");
    const testing::ReadBack back = testing::readBack(bytes, "x" + c.file.substr(c.file.rfind('.')));
    EXPECT_EQ(back.model, c.model);
    ASSERT_EQ(back.status, 0);
    EXPECT_EQ(back.name, "game");
    EXPECT_EQ(back.checksum, back.storedChecksum);
    EXPECT_EQ(back.data, ti89);
    EXPECT_EQ(bytes.substr(0, 8), "**TI92P*");
  }
  ASSERT_EQ(convert(folder, {"backup.8xg", "GAME.txt", "ALL.9xg"}).status, 0);
  const testing::GroupReadBack group =
      testing::readBackGroup(folder.read("ALL.9xg").value_or(""), "ALL.9xg");
  EXPECT_EQ(group.model, CALC_TI92P);
  ASSERT_EQ(group.status, 0);
  ASSERT_EQ(group.entries.size(), 3u);
  EXPECT_EQ(group.entries[2].data, ti89);
}

// The program text of a program file's data object (its length, the text, 00, the cursor and
// the 7 bytes of its kind), with the lines broken by line feeds.
std::string programText(const std::string& data) {
  if (data.size() < 12) return "";
  const std::size_t length =
      static_cast<unsigned char>(data[0]) << 8 | static_cast<unsigned char>(data[1]);
  std::string text = data.substr(2, length - 10);
  std::replace(text.begin(), text.end(), '\r', '\n');
  return text;
}

// One program, translated for each model and read back: the arrows, Disp's pad and Output's
// columns are the model's, the rest is the same text.
TEST(ModelFiles, TheTranslationUsesEachModelsScreenAndKeys) {
  testing::TempFolder folder;
  folder.write("MOVE.txt", textFile({"ClrHome", "Disp \"ARROWS\"", "Output(4,5,\"X\")",
                                     "Repeat K=105", "getKey→K", "If K=24:Disp \"LEFT\"",
                                     "If K=34:Output(8,1,\"DOWN\")", "End"}));
  const std::string body =
      "Disp \"PAD*ARROWS\"\nOutput 24,X*,\"X\"\nLoop\ngetKey()\x16k\nIf k=LEFT\nDisp "
      "\"PAD*LEFT\"\nIf k=DOWN\nOutput 56,Y*,\"DOWN\"\nIf k=13\nExit\nEndLoop\n";
  std::filesystem::create_directory(folder.path() / "v200");
  struct Case {
    std::vector<std::string> args;
    std::string file;  // what the library reads
    CalcModel model;
    std::string pad, x, y, left, down;
  };
  const std::string wide = "            ";
  // A single target reads its source as it converts; a folder and a group convert in memory.
  const std::vector<Case> cases = {
      {{"MOVE.txt", "move.89p"}, "move.89p", CALC_TI89, "     ", "54", "30", "338", "340"},
      {{"MOVE.txt", "move.9xp"}, "move.9xp", CALC_TI92P, wide, "96", "72", "337", "344"},
      {{"MOVE.txt", "move.v2p"}, "move.v2p", CALC_V200, wide, "96", "72", "337", "344"},
      {{"--model", "v200", "MOVE.txt", "v200"},
       "v200/move.v2p",
       CALC_V200,
       wide,
       "96",
       "72",
       "337",
       "344"},
      {{"MOVE.txt", "ALL.9xg"}, "ALL.9xg", CALC_TI92P, wide, "96", "72", "337", "344"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> argv = {QUORLEN_BINARY, "convert"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const HeadlessRun run = runProcess(folder.path(), argv, "", std::chrono::seconds(60));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bytes = folder.read(c.file).value_or("");
    const std::string fileName = c.file.substr(c.file.rfind('/') + 1);
    std::string data;
    if (c.file.ends_with('g')) {
      const testing::GroupReadBack group = testing::readBackGroup(bytes, fileName);
      EXPECT_EQ(group.model, c.model);
      ASSERT_EQ(group.status, 0);
      EXPECT_EQ(group.checksum, group.storedChecksum);
      ASSERT_EQ(group.entries.size(), 1u);
      data = group.entries[0].data;
    } else {
      const testing::ReadBack back = testing::readBack(bytes, fileName);
      EXPECT_EQ(back.model, c.model);
      ASSERT_EQ(back.status, 0);
      EXPECT_EQ(back.checksum, back.storedChecksum);
      data = back.data;
    }
    std::string expected = body;
    for (const auto& [mark, value] : {std::pair{"PAD*", c.pad},
                                      {"X*", c.x},
                                      {"Y*", c.y},
                                      {"LEFT\n", c.left + "\n"},
                                      {"DOWN\n", c.down + "\n"}}) {
      for (std::size_t at = expected.find(mark); at != std::string::npos;
           at = expected.find(mark, at + value.size())) {
        expected.replace(at, std::string_view(mark).size(), value);
      }
    }
    const std::string text = programText(data);
    EXPECT_NE(text.find(expected), std::string::npos) << text;
  }
}

// A backup of real programs (names the TI-89 keeps, a Goto out of a loop back to its label)
// into the group file of another model: every program is in it under its free name, and the
// program that calls the renamed ones calls them by those names.
TEST(ModelFiles, ABackupWithReservedNamesIntoAVoyage200Group) {
  testing::TempFolder folder;
  folder.write("BACKUP.8xg",
               testing::ti83FileOf(
                   {programEntry("Disp \"LCM\"", "LCM"), programEntry("Disp \"F\"", "FACTOR"),
                    programEntry("Lbl A\ngetKey→K\nIf K=25:Goto B\nprgmLCM\nGoto A\nLbl "
                                 "B\nprgmFACTOR",
                                 "GAME")}));
  const HeadlessRun run =
      runProcess(folder.path(), {QUORLEN_BINARY, "convert", "BACKUP.8xg", "ALL.v2g"}, "",
                 std::chrono::seconds(60));
  EXPECT_EQ(run.status, 0) << run.err;
  const testing::GroupReadBack group =
      testing::readBackGroup(folder.read("ALL.v2g").value_or(""), "ALL.v2g");
  EXPECT_EQ(group.model, CALC_V200);
  ASSERT_EQ(group.status, 0);
  EXPECT_EQ(group.checksum, group.storedChecksum);
  ASSERT_EQ(group.ungroupStatus, 0);
  ASSERT_EQ(group.entries.size(), 3u);
  EXPECT_EQ(group.entries[0].name, "lcm83");
  EXPECT_EQ(group.entries[1].name, "factor83");
  EXPECT_EQ(group.entries[2].name, "game");
  const std::string game = programText(group.entries[2].data);
  // The up arrow of the Voyage 200, and the calls by the free names.
  EXPECT_NE(game.find("If k=338\nGoto b\nlcm83()\nGoto a\nLbl b\nfactor83()\n"), std::string::npos)
      << game;
}

}  // namespace
}  // namespace quorlen::e2e
