// The work files of the channels: only the exact names, one holder at a time, always new.
#include "base/channels.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/drive.h"
#include "base/errors.h"
#include "base/stop.h"
#include "host_channels.h"
#include "support/faulty_drive.h"
#include "support/memory_drive.h"
#include "support/outcomes.h"
#include "support/temp_folder.h"
#include "support/text_files.h"

namespace quorlen {
namespace {

using testing::HostTest;
using namespace std::string_literals;
namespace fs = std::filesystem;
using testing::DriveOp;
using testing::FaultyDrive;

using testing::errorOf;
using testing::raisedBy;

TEST_F(HostTest, WorkFilesAreOnlyTheExactNames) {
  put("OUTSPUT.TXT", "user 1\r\n");
  put("Outsput2.Txt", "user 2\r\n");
  {
    Channels ch(drive_);
    EXPECT_EQ(errorOf([&] { ch.openInput("C:\\outsput2.txt", 1); }), kFileNotFound);
    EXPECT_EQ(errorOf([&] { ch.deleteFile("c:\\outsput.txt"); }), kFileNotFound);
    ch.openOutput("c:\\outsput2.txt", 1);
    ch.openOutput("C:\\OUTSPUT.TXT", 2);
    ch.writeLine(1, "statements");
    ch.writeLine(2, "work");
    ch.closeAll();
    EXPECT_EQ(get("outsput2.txt"), "statements\r\n");
    EXPECT_EQ(get("outsput.txt"), "work\r\n");
    ch.deleteFile("c:\\OUTSPUT.txt");
    ch.deleteFileIfPresent("c:\\outsput2.txt");
    ch.deleteFileIfPresent("c:\\outsput2.txt");
  }
  EXPECT_EQ(testing::namesIn(root_), (std::vector<std::string>{"OUTSPUT.TXT", "Outsput2.Txt"}));
  EXPECT_EQ(get("OUTSPUT.TXT"), "user 1\r\n");
  EXPECT_EQ(get("Outsput2.Txt"), "user 2\r\n");
}

// One holder of a folder's work files at a time, on the disk and in memory: a second set of
// channels (another run) gets 70 and changes nothing for as long as the first one lives, also
// once the first has deleted its work files.
TEST_F(HostTest, WorkFilesHaveOneHolderAtATime) {
  MemoryDrive memory;
  for (Drive* drive : {static_cast<Drive*>(&drive_), static_cast<Drive*>(&memory)}) {
    SCOPED_TRACE(drive == &memory ? "memory" : "disk");
    // Read past the channels, which would need the lock themselves.
    auto content = [&](const std::string& name) -> std::string {
      std::unique_ptr<DriveFile> file;
      if (drive->openRead(name, file) != 0) return "<none>";
      char buffer[64];
      std::size_t got = 0;
      file->read(buffer, sizeof buffer, got);
      return std::string(buffer, got);
    };
    auto first = std::make_unique<Channels>(*drive);
    first->openOutput("c:\\outsput2.txt", 1);
    first->writeLine(1, "first");
    first->closeAll();
    auto refused = [&](const char* when) {
      SCOPED_TRACE(when);
      Channels second(*drive);
      for (const char* name : {"c:\\outsput.txt", "C:\\outsput2.txt"}) {
        EXPECT_EQ(errorOf([&] { second.openOutput(name, 1); }), kPermissionDenied) << name;
        EXPECT_EQ(errorOf([&] { second.openInput(name, 1); }), kPermissionDenied) << name;
        EXPECT_FALSE(second.isOpen(1));
      }
      EXPECT_EQ(errorOf([&] { second.lockWorkFolder(); }), kPermissionDenied);
    };
    refused("while the first writes its work files");
    EXPECT_EQ(content("outsput2.txt"), "first\r\n");
    EXPECT_EQ(content("outsput.txt"), "<none>");

    first->deleteFileIfPresent("c:\\outsput.txt");
    first->deleteFile("c:\\outsput2.txt");
    EXPECT_EQ(content("outsput2.txt"), "<none>");
    refused("once the first has deleted them");
    first.reset();
    Channels third(*drive);
    third.lockWorkFolder();
    third.openOutput("c:\\outsput.txt", 1);
    EXPECT_TRUE(third.isOpen(1));
  }
}

// Whatever is left under a work file's name, it is replaced by a new file of the run's own and
// never written through: a link to another file, a dangling link, another name of a file. A
// folder of that name stops the open with 75 and stays.
TEST_F(HostTest, ALeftOverWorkFileIsReplacedNeverWrittenThrough) {
  testing::TempFolder elsewhere;
  const fs::path victim = elsewhere.path() / "a.txt";
  std::ofstream(victim, std::ios::binary) << "someone else's\r\n";
  put("MINE.txt", "the user's\r\n");
  const std::function<void(const fs::path&)> leftOvers[] = {
      [&](const fs::path& at) { fs::create_symlink(victim, at); },
      [&](const fs::path& at) { fs::create_symlink(elsewhere.path() / "none.txt", at); },
      [&](const fs::path& at) { fs::create_hard_link(root_ / "MINE.txt", at); },
      [&](const fs::path& at) { std::ofstream(at, std::ios::binary) << "an earlier run's\r\n"; },
  };
  for (const char* work : {"outsput.txt", "outsput2.txt"}) {
    for (std::size_t i = 0; i < std::size(leftOvers); ++i) {
      SCOPED_TRACE(std::string(work) + ", left-over " + std::to_string(i));
      leftOvers[i](root_ / work);
      {
        Channels ch(drive_);
        ch.openOutput("c:\\"s + work, 1);
        ch.writeLine(1, "new");
        ch.closeAll();
      }
      EXPECT_FALSE(fs::is_symlink(root_ / work));
      EXPECT_EQ(fs::hard_link_count(root_ / work), 1u);
      EXPECT_EQ(get(work), "new\r\n");
      fs::remove(root_ / work);
    }
  }
  EXPECT_EQ(testing::namesIn(elsewhere.path()), (std::vector<std::string>{"a.txt"}));
  std::ifstream in(victim, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone else's\r\n");
  EXPECT_EQ(get("MINE.txt"), "the user's\r\n");

  fs::create_directory(root_ / "outsput.txt");
  Channels ch(drive_);
  EXPECT_EQ(errorOf([&] { ch.openOutput("c:\\outsput.txt", 1); }), kPathFileAccessError);
  EXPECT_TRUE(fs::is_directory(root_ / "outsput.txt"));
}

// A work file is deleted only while its name stands for the file that the channels made; a file
// put there since stays, and so does a left-over that they never made.
TEST_F(HostTest, OnlyTheWorkFilesMadeHereAreDeleted) {
  put("outsput2.txt", "an earlier run's\r\n");
  Channels ch(drive_);
  ch.deleteFileIfPresent("c:\\outsput2.txt");
  EXPECT_EQ(errorOf([&] { ch.deleteFile("c:\\outsput2.txt"); }), kFileNotFound);
  EXPECT_EQ(get("outsput2.txt"), "an earlier run's\r\n");

  ch.openOutput("c:\\outsput.txt", 1);
  ch.closeAll();
  fs::remove(root_ / "outsput.txt");
  put("outsput.txt", "someone else's\r\n");
  ch.deleteFileIfPresent("c:\\outsput.txt");
  EXPECT_EQ(get("outsput.txt"), "someone else's\r\n");

  ch.openOutput("c:\\outsput2.txt", 1);
  ch.closeAll();
  ch.deleteFile("c:\\outsput2.txt");
  EXPECT_EQ(testing::namesIn(root_), (std::vector<std::string>{"outsput.txt"}));
}

TEST_F(HostTest, BadCharacters) {
  Channels ch(drive_);
  std::vector<std::string> refused;
  for (char c : std::string("\"+,:;<=>[]|*?")) refused.push_back("a"s + c + "b.txt");
  for (int c = 1; c < 32; ++c) refused.push_back("a"s + static_cast<char>(c) + "b.txt");
  refused.push_back("a\0b.txt"s);
  refused.push_back("d:\\x.txt");
  refused.push_back("c:x.txt");
  refused.push_back("c:\\a:b.txt");
  for (const std::string& name : refused) {
    EXPECT_EQ(errorOf([&] { ch.openOutput(name, 1); }), kBadFileName)
        << ::testing::PrintToString(name);
    EXPECT_EQ(errorOf([&] { ch.openInput(name, 1); }), kBadFileName)
        << ::testing::PrintToString(name);
  }
  EXPECT_TRUE(fs::is_empty(root_));
  // Bytes above 127, spaces and the other punctuation are taken.
  for (const std::string& name : {"\xfc\x82.txt"s, "a b.txt"s, "a!#$%&'()-@^_`{}~.txt"s}) {
    ch.openOutput(name, 1);
    ch.closeAll();
    EXPECT_TRUE(fs::exists(root_ / name)) << name;
  }
}

}  // namespace
}  // namespace quorlen
