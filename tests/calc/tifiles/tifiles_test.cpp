// Written calculator files read back with the link software's file library: it checks the
// layout and computes the checksum on its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/ti83_program.h"
#include "calc/ti89_program.h"
#include "support/ti83_encoder.h"
#include "support/tifiles_read_back.h"

namespace quorlen {
namespace {

using testing::readBack;

// Each case goes through ti89ProgramFile and back through the library, so the expected values come
// from the case itself and from the library's own sum, not from bytes typed into the test.
TEST(Ti89FileReadBack, TheLibraryReadsNameTypeFolderAndAMatchingChecksum) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
  };
  // The loop adds 3498 lines that take 16 bytes each once their symbols are converted, plus a
  // 0x0D. With the other lines the text is 59481 bytes, under the writer's limit of 65525, and the
  // object length of 59491 needs the top bit of its two bytes.
  std::vector<std::string> large = {"()", "Prgm"};
  while (large.size() < 3500) large.push_back("Disp \"\\theta\\ \\!=\\ π ≤ é\"");
  large.push_back("EndPrgm");
  const std::vector<Case> cases = {
      {"empty", {"()", "Prgm", "", "", "EndPrgm"}},
      {"a",
       {"()", "Prgm", "5\\->\\a:If a\\!=\\\\theta\\ Then", "Disp \"≥ ¿ ∫\"", "EndIf", "EndPrgm"}},
      {"game_v2", large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = ti89ProgramFile(c.name, c.lines);
    testing::ReadBack back = readBack(file, c.name + ".89p");
    // The fields below mean something only after a successful read. A failed ASSERT leaves the
    // whole test, so later cases do not run.
    ASSERT_EQ(back.model, CALC_TI89);
    ASSERT_EQ(back.status, 0);
    EXPECT_EQ(back.name, c.name);
    EXPECT_EQ(back.folder, "main");
    EXPECT_EQ(back.type, 0x12u);
    EXPECT_EQ(back.checksum, back.storedChecksum);
    // The variable's data is the object between the 86-byte header and the checksum.
    EXPECT_EQ(back.data, file.substr(86, file.size() - 88));
  }
}

TEST(Ti89FileReadBack, TheLibraryNoticesAWrongChecksum) {
  std::string file = ti89ProgramFile("x", {"()", "Prgm", "Disp 1", "EndPrgm"});
  // Byte 90 is the 0x0D after "()": 86 bytes of header, 2 of length, 2 characters. Changing it to
  // 0x0C moves the sum by one and leaves every length intact, so the file still parses.
  file[90] ^= 1;
  testing::ReadBack back = readBack(file, "x.89p");
  // A wrong checksum does not make the read fail, which is why the other tests compare the two
  // sums themselves.
  ASSERT_EQ(back.status, 0);
  EXPECT_NE(back.checksum, back.storedChecksum);
}

TEST(Ti89GroupReadBack, TheLibraryReadsTheGroupAndSplitsItIntoItsPrograms) {
  std::vector<Ti89Program> programs = {
      {"first", {"()", "Prgm", "Disp \"≥ ¿\"", "EndPrgm"}},
      {"second", {"()", "Prgm", "", "", "EndPrgm"}},
      {"third_3", {"()", "Prgm", "5\\->\\a", "EndPrgm"}},
  };
  std::vector<std::string> large = {"()", "Prgm"};
  while (large.size() < 3500) large.push_back("Disp \"\\theta\\ \\!=\\ π ≤ é\"");
  large.push_back("EndPrgm");
  programs.push_back({"large", large});
  const std::string file = ti89GroupFile(programs);
  const testing::GroupReadBack back = testing::readBackGroup(file, "all.89g");
  ASSERT_EQ(back.model, CALC_TI89);
  EXPECT_TRUE(back.isGroup);
  ASSERT_EQ(back.status, 0);
  EXPECT_EQ(back.checksum, back.storedChecksum);
  // The file's own table also counts the folder, five entries for these four programs, but the
  // library lists the programs alone.
  ASSERT_EQ(back.entries.size(), programs.size());
  ASSERT_EQ(back.ungroupStatus, 0);
  ASSERT_EQ(back.ungrouped.size(), programs.size());
  for (std::size_t i = 0; i < programs.size(); ++i) {
    SCOPED_TRACE(programs[i].name);
    // The object as a program file of its own holds it.
    const std::string single = ti89ProgramFile(programs[i].name, programs[i].lines);
    // Drops the 86 bytes before the object and the 2 checksum bytes after it, 88 in all.
    const std::string object = single.substr(86, single.size() - 88);
    // The same checks run on the entry inside the group and on the one split out of it; at(0)
    // throws if a split file came back empty.
    for (const testing::GroupEntry& entry : {back.entries[i], back.ungrouped[i].at(0)}) {
      EXPECT_EQ(entry.folder, "main");
      EXPECT_EQ(entry.name, programs[i].name);
      EXPECT_EQ(entry.type, 0x12u);
      EXPECT_EQ(entry.attr, 0u);
      EXPECT_EQ(entry.data, object);
    }
    EXPECT_EQ(back.ungrouped[i].size(), 1u);
  }
}

// The library groups two program files as the writer does, but for the comment.
TEST(Ti89GroupReadBack, TheLibraryGroupsTwoProgramFilesIntoTheSameBytes) {
  const std::vector<Ti89Program> programs = {{"prog", {"()", "Prgm", "", "", "EndPrgm"}},
                                             {"ab", {"()", "Prgm", "Disp 1", "EndPrgm"}}};
  std::string library =
      testing::libraryGroupOf({{"prog.89p", ti89ProgramFile("prog", programs[0].lines)},
                               {"ab.89p", ti89ProgramFile("ab", programs[1].lines)}});
  std::string ours = ti89GroupFile(programs);
  ASSERT_EQ(library.size(), ours.size());
  // The comment field starts after 8 signature bytes, 2 fixed bytes and the 8-byte folder name.
  // Zeroing it in place keeps the length, so every other byte is still compared.
  library.replace(18, 40, 40, '\0');
  EXPECT_EQ(library, ours);
}

// The TI-92 Plus and Voyage 200 files are the TI-89's under their signature; the library tells
// the two by the extension.
TEST(OtherModelsReadBack, TheLibraryReadsEachModelsProgramAndGroupFiles) {
  struct Case {
    Model model;
    CalcModel library;
    std::string program, group, signature;
  };
  const std::vector<Case> cases = {
      {Model::kTi89, CALC_TI89, "game.89p", "all.89g", "**TI89**"},
      {Model::kTi92Plus, CALC_TI92P, "game.9xp", "all.9xg", "**TI92P*"},
      {Model::kVoyage200, CALC_V200, "game.v2p", "all.v2g", "**TI92P*"}};
  const std::vector<std::string> lines = {"()", "Prgm", "Disp \"≥ π\":5\\->\\a", "EndPrgm"};
  const std::vector<Ti89Program> programs = {{"game", lines}, {"other", {"()", "Prgm", "EndPrgm"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string file = ti89ProgramFile("game", lines, c.model);
    const testing::ReadBack back = readBack(file, c.program);
    EXPECT_EQ(back.model, c.library);
    ASSERT_EQ(back.status, 0);
    EXPECT_EQ(back.name, "game");
    EXPECT_EQ(back.folder, "main");
    EXPECT_EQ(back.type, 0x12u);
    EXPECT_EQ(back.checksum, back.storedChecksum);
    // Only the signature differs from the TI-89's file (the library reads any signature).
    EXPECT_EQ(file.substr(0, 8), c.signature);
    const std::string ti89 = ti89ProgramFile("game", lines);
    EXPECT_EQ(back.data, ti89.substr(86, ti89.size() - 88));
    EXPECT_EQ(file.substr(8), ti89.substr(8));

    // The library writes what it read, as a file of the model, in the same bytes but for the
    // comment.
    std::string rewritten = testing::libraryRewriteOf(file, c.program);
    ASSERT_EQ(rewritten.size(), file.size());
    rewritten.replace(18, 40, 40, '\0');
    EXPECT_EQ(rewritten, file);

    const std::string groupFile = ti89GroupFile(programs, c.model);
    EXPECT_EQ(groupFile.substr(0, 8), c.signature);
    const testing::GroupReadBack group = testing::readBackGroup(groupFile, c.group);
    EXPECT_EQ(group.model, c.library);
    EXPECT_TRUE(group.isGroup);
    ASSERT_EQ(group.status, 0);
    EXPECT_EQ(group.checksum, group.storedChecksum);
    ASSERT_EQ(group.entries.size(), 2u);
    EXPECT_EQ(group.entries[1].name, "other");
    ASSERT_EQ(group.ungroupStatus, 0);
    EXPECT_EQ(group.ungrouped.size(), 2u);
  }
}

// The test-side encoder writes .8xp files as the link software reads them.
TEST(Ti83FileReadBack, TheLibraryReadsTheTestEncodersFiles) {
  std::string tokens = testing::ti83TokensOf("Disp \"HI\"\r\n5→A");
  testing::ReadBack back = readBack(testing::ti83ProgramFile(tokens, 0x06, "HELLO"), "HELLO.8xp");
  ASSERT_EQ(back.model, CALC_TI83P);
  ASSERT_EQ(back.status, 0);
  EXPECT_EQ(back.type, 0x06u);
  EXPECT_EQ(back.checksum, back.storedChecksum);
  // The data starts with the token count, low byte first. The fixed zero high byte holds only
  // while the tokens stay under 256 bytes.
  std::string data = {static_cast<char>(tokens.size()), 0};
  EXPECT_EQ(back.data, data + tokens);
}

// The group files the tests build are files the link software reads as groups.
TEST(Ti83GroupReadBack, TheLibraryReadsTheTestEncodersGroups) {
  using namespace std::string_literals;
  const std::string game = testing::ti83ProgramData(testing::ti83TokensOf("Disp \"HI\""));
  // One list element: a two-byte count of 1, then nine zero bytes. The s suffix keeps the zero
  // byte that would otherwise end the literal.
  const std::string list = "\x01\x00"s + std::string(9, '\0');
  const std::string file = testing::ti83FileOf({testing::ti83Entry(game, 0x05, "GAME"),
                                                testing::ti83Entry(list, 0x01, "\x5D\x00"s),
                                                testing::ti83Entry(game, 0x06, "LOCKED", true)});
  const testing::GroupReadBack back = testing::readBackGroup(file, "BACKUP.8xg");
  ASSERT_EQ(back.model, CALC_TI83P);
  EXPECT_TRUE(back.isGroup);
  ASSERT_EQ(back.status, 0);
  EXPECT_EQ(back.checksum, back.storedChecksum);
  ASSERT_EQ(back.entries.size(), 3u);
  EXPECT_EQ(back.entries[0].type, 0x05u);
  EXPECT_EQ(back.entries[0].data, game);
  EXPECT_EQ(back.entries[1].type, 0x01u);
  EXPECT_EQ(back.entries[1].data, list);
  EXPECT_EQ(back.entries[2].type, 0x06u);
  EXPECT_NE(back.entries[2].attr, 0u);  // archived
  // What the library read, the reader reads alike.
  const std::vector<Ti83Variable> variables = ti83Variables(file);
  ASSERT_EQ(variables.size(), 3u);
  EXPECT_EQ(variables[0].name, "GAME");
  // The list was stored under the two bytes 5D 00, which the reader turns into a readable name.
  EXPECT_EQ(variables[1].name, "L₁");
  EXPECT_EQ(variables[2].name, "LOCKED");
  EXPECT_TRUE(variables[2].archived);
  EXPECT_EQ(variables[0].text, "Disp \"HI\"");
}

}  // namespace
}  // namespace quorlen
