// Written calculator files read back with the link software's file library: it checks the
// layout and computes the checksum on its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The library's headers use C's `restrict`.
#define restrict __restrict
#include <tifiles.h>
#undef restrict

#include "calc/ti89_program.h"
#include "support/temp_folder.h"
#include "support/ti83_encoder.h"

namespace quorlen {
namespace {

struct Library {
  Library() { tifiles_library_init(); }
  ~Library() { tifiles_library_exit(); }
};

// What the library reads from one file with a single variable.
struct ReadBack {
  CalcModel model = CALC_NONE;
  int status = -1;
  std::string folder, name;
  unsigned type = 0;
  uint16_t checksum = 0, storedChecksum = 0;
  std::string data;
};

ReadBack readBack(const std::string& bytes, const std::string& fileName) {
  static Library library;
  testing::TempFolder folder;
  std::string path = (folder.path() / fileName).string();
  std::ofstream(path, std::ios::binary) << bytes;
  ReadBack result;
  result.model = tifiles_file_get_model(path.c_str());
  std::unique_ptr<FileContent, decltype(&tifiles_content_delete_regular)> content(
      tifiles_content_create_regular(result.model), &tifiles_content_delete_regular);
  result.status = tifiles_file_read_regular(path.c_str(), content.get());
  if (result.status != 0 || content->num_entries != 1) return result;
  const VarEntry& entry = *content->entries[0];
  result.folder = entry.folder;
  result.name = entry.name;
  result.type = entry.type;
  result.checksum = content->checksum;
  result.storedChecksum = content->stored_checksum;
  result.data.assign(reinterpret_cast<const char*>(entry.data), entry.size);
  return result;
}

TEST(Ti89FileReadBack, TheLibraryReadsNameTypeFolderAndAMatchingChecksum) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
  };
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
    ReadBack back = readBack(file, c.name + ".89p");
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
  file[90] ^= 1;
  ReadBack back = readBack(file, "x.89p");
  ASSERT_EQ(back.status, 0);
  EXPECT_NE(back.checksum, back.storedChecksum);
}

// The test-side encoder writes .8xp files as the link software reads them.
TEST(Ti83FileReadBack, TheLibraryReadsTheTestEncodersFiles) {
  std::string tokens = testing::ti83TokensOf("Disp \"HI\"\r\n5→A");
  ReadBack back = readBack(testing::ti83ProgramFile(tokens, 0x06, "HELLO"), "HELLO.8xp");
  ASSERT_EQ(back.model, CALC_TI83P);
  ASSERT_EQ(back.status, 0);
  EXPECT_EQ(back.type, 0x06u);
  EXPECT_EQ(back.checksum, back.storedChecksum);
  std::string data = {static_cast<char>(tokens.size()), 0};
  EXPECT_EQ(back.data, data + tokens);
}

}  // namespace
}  // namespace quorlen
