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
#include "support/faulty_drive.h"
#include "support/memory_drive.h"
#include "support/outcomes.h"
#include "support/temp_folder.h"
#include "support/text_files.h"

namespace quorlen {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;
using testing::DriveOp;
using testing::FaultyDrive;

using testing::errorOf;
using testing::raisedBy;

// A fresh folder that stands for the drive root.
class HostTest : public ::testing::Test {
 protected:
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) {
    std::ifstream in(root_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every line of a file until atEnd; then a further read raises 62.
  std::vector<std::string> lines(const std::string& bytes) {
    put("IN.TXT", bytes);
    Channels ch(drive_);
    ch.openInput("C:\\IN.TXT", 1);
    std::vector<std::string> result;
    while (!ch.atEnd(1)) result.push_back(ch.readLine(1));
    EXPECT_EQ(errorOf([&] { ch.readLine(1); }), kInputPastEnd);
    EXPECT_TRUE(ch.atEnd(1));
    return result;
  }

  testing::TempFolder folder_;
  fs::path root_ = folder_.path();
  HostDrive drive_{root_.string()};
};

TEST_F(HostTest, LineEnds) {
  using Lines = std::vector<std::string>;
  const std::vector<std::pair<std::string, Lines>> table = {
      {"a\r\nb\nc\r\n", {"a", "b\nc"}},
      {"x\ry", {"x", "y"}},
      {"", {}},
      {"\r\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"\r\r\n", {"", ""}},
      {"a\n\rb\r\n", {"a\n\rb"}},     // a carriage return right after a lone line feed stays
      {"a\n\r\nb", {"a\n\r\nb"}},     // ... and the line feed after it is again ordinary
      {"\na\r", {"\na"}},             // a leading line feed is ordinary
      {"a\n\0\rb"s, {"a\n", "b"}},    // the dropped byte 0 parts the line feed from the return
      {"a\0b\0\r\n\0"s, {"ab", ""}},  // byte 0 is dropped; a last line of only dropped bytes is ""
      {"a\r\n\x1a more\r\n", {"a"}},  // byte 26 ends the file for good
      {"ab\x1a"
       "cd\r\nef",
       {"ab"}},
      {"\x1a", {}},
      {"last", {"last"}},
      {"\xfc\xc1\xf8\x7f\r\n", {"\xfc\xc1\xf8\x7f"}},
  };
  for (const auto& [bytes, expected] : table) {
    EXPECT_EQ(lines(bytes), expected) << ::testing::PrintToString(bytes);
  }
}

TEST_F(HostTest, LinesAcrossBufferBoundaries) {
  // A CR LF pair, a lone LF followed by CR, and byte 26 each split by the 512-byte refill.
  for (std::size_t at : {510u, 511u, 512u, 513u, 1023u, 1024u}) {
    std::string head(at, 'h');
    EXPECT_EQ(lines(head + "\r\nt"), (std::vector<std::string>{head, "t"})) << at;
    EXPECT_EQ(lines(head + "\n\rt\r\n"), (std::vector<std::string>{head + "\n\rt"})) << at;
    EXPECT_EQ(lines(head + "\x1a\r\nt"), (std::vector<std::string>{head})) << at;
  }
  std::string longLine(32767, 'L');
  EXPECT_EQ(lines(longLine + "\r\nx"), (std::vector<std::string>{longLine, "x"}));
}

// readSourceLine gives readLine's lines cut at every line feed they keep (a carriage return right
// behind such a line feed goes with it; one at the very end starts no further line).
TEST_F(HostTest, SourceLinesAreLinesCutAtTheirLineFeeds) {
  auto sourceLines = [&](const std::string& bytes) {
    put("SRC.TXT", bytes);
    Channels ch(drive_);
    ch.openInput("C:\\SRC.TXT", 1);
    std::vector<std::string> result;
    while (!ch.atEnd(1)) result.push_back(ch.readSourceLine(1));
    EXPECT_EQ(errorOf([&] { ch.readSourceLine(1); }), kInputPastEnd);
    return result;
  };
  std::vector<std::string> table = {
      "A:B\nC\n",  "A:B\r\nC\r\n", "a\r\nb\nc\r\n", "a\n\rb\r\n",    "a\n\r\nb",   "\na\r",
      "a\n\0\rb"s, "a\n\0\r\nb"s,  "a\n\0"s,        "a\n\n\nb",      "a\n\r",      "a\n\x1a b\n",
      "\n",        "\n\r\n\n",     "A\n\r\r\nB",    "A\n\r\0\r\nB"s, "A\n\r\r\r\n"};
  for (std::size_t at : {510u, 511u, 512u}) {
    std::string head(at, 'h');
    table.push_back(head + "\n\rt\n");
    table.push_back(head + "\n\0\r\nt"s);
  }
  for (const std::string& bytes : table) {
    EXPECT_EQ(sourceLines(bytes), testing::cutAtLineFeeds(lines(bytes)))
        << ::testing::PrintToString(bytes);
  }
  // Each piece has the string limit to itself: a long file with Unix line ends reads whole.
  std::string unixFile;
  for (int i = 0; i < 5000; ++i) unixFile += "Disp " + std::to_string(i) + "\n";
  std::vector<std::string> got = sourceLines(unixFile);
  ASSERT_EQ(got.size(), 5000u);
  EXPECT_EQ(got[4999], "Disp 4999");
}

TEST_F(HostTest, LineLongerThanAStringRaises5AndReadingGoesOn) {
  put("IN.TXT", std::string(32767, 'L') + "tail\r\nnext\r\n");
  Channels ch(drive_);
  ch.openInput("in.txt", 1);
  EXPECT_EQ(errorOf([&] { ch.readLine(1); }), kIllegalFunctionCall);
  EXPECT_EQ(ch.readLine(1), "tail");
  EXPECT_EQ(ch.readLine(1), "next");
  EXPECT_TRUE(ch.atEnd(1));
}

TEST_F(HostTest, AtEndAfterEndOfFileMark) {
  put("IN.TXT",
      "a\r\n\x1a"
      "further bytes\r\n");
  Channels ch(drive_);
  ch.openInput("c:\\in.txt", 1);
  EXPECT_FALSE(ch.atEnd(1));
  EXPECT_EQ(ch.readLine(1), "a");
  EXPECT_TRUE(ch.atEnd(1));
  EXPECT_EQ(errorOf([&] { ch.readLine(1); }), kInputPastEnd);
}

TEST_F(HostTest, WritingAndTruncation) {
  put("OUT.TXT", "old contents that must go\r\n");
  {
    Channels ch(drive_);
    ch.openOutput("c:\\out.txt", 2);
    // The cut is pending until the first buffer is written or the close.
    EXPECT_EQ(get("OUT.TXT"), "old contents that must go\r\n");
    ch.closeChannels({2});
  }
  EXPECT_EQ(get("OUT.TXT"), "");

  put("OUT.TXT", std::string(2000, 'o'));
  {
    Channels ch(drive_);
    ch.openOutput("C:\\OUT.TXT", 2);
    ch.writeText(2, "Title ");
    ch.writeQuoted(2, "A\"B");
    ch.writeLine(2, "");
    ch.writeLine(2, "\xfc\0\x1a\n"s);
    ch.closeChannels({1, 2, 3});
    EXPECT_FALSE(ch.isOpen(2));
  }
  EXPECT_EQ(get("OUT.TXT"), "Title \"A\"B\"\r\n\r\n\xfc\0\x1a\n\r\n"s);

  // A new file gets its name as written; the destructor writes out what is buffered.
  {
    Channels ch(drive_);
    ch.openOutput("c:\\New.Txt", 3);
    ch.writeText(3, "x");
  }
  EXPECT_EQ(get("New.Txt"), "x");
}

TEST_F(HostTest, LargeWriteAndReadBack) {
  std::string expected;
  {
    Channels ch(drive_);
    ch.openOutput("big.txt", 1);
    for (int i = 0; i < 20000; ++i) {
      std::string line = "line " + std::to_string(i) + std::string(i % 37, '*');
      ch.writeLine(1, line);
      expected += line + "\r\n";
    }
    ch.closeAll();
  }
  EXPECT_EQ(get("big.txt"), expected);
  Channels ch(drive_);
  ch.openInput("BIG.TXT", 1);
  for (int i = 0; i < 20000; ++i) {
    ASSERT_EQ(ch.readLine(1), "line " + std::to_string(i) + std::string(i % 37, '*'));
  }
  EXPECT_TRUE(ch.atEnd(1));
}

TEST_F(HostTest, ModesAndChannelNumbers) {
  put("IN.TXT", "a\r\n");
  Channels ch(drive_);
  ch.openInput("in.txt", 1);
  ch.openOutput("out.txt", 2);
  EXPECT_EQ(errorOf([&] { ch.atEnd(2); }), kBadFileMode);
  EXPECT_EQ(errorOf([&] { ch.readLine(2); }), kInputPastEnd);
  EXPECT_EQ(errorOf([&] { ch.writeText(1, "x"); }), kBadFileMode);
  EXPECT_EQ(errorOf([&] { ch.writeLine(1, "x"); }), kBadFileMode);
  EXPECT_EQ(errorOf([&] { ch.writeQuoted(1, "x"); }), kBadFileMode);
  for (long n : {0L, 3L, 255L, 256L, -1L}) {
    EXPECT_EQ(errorOf([&] { ch.readLine(n); }), kBadFileNameOrNumber) << n;
    EXPECT_EQ(errorOf([&] { ch.atEnd(n); }), kBadFileNameOrNumber) << n;
    EXPECT_EQ(errorOf([&] { ch.writeText(n, "x"); }), kBadFileNameOrNumber) << n;
    EXPECT_EQ(errorOf([&] { ch.writeLine(n, "x"); }), kBadFileNameOrNumber) << n;
    EXPECT_EQ(errorOf([&] { ch.writeQuoted(n, "x"); }), kBadFileNameOrNumber) << n;
  }
  for (long n : {0L, 256L, -1L, 40000L}) {
    EXPECT_EQ(errorOf([&] { ch.openInput("in.txt", n); }), kBadFileNameOrNumber) << n;
    EXPECT_EQ(errorOf([&] { ch.openOutput("x.txt", n); }), kBadFileNameOrNumber) << n;
  }
  // Channel 255 is usable; a number in use raises 55, before the name is looked at.
  ch.openInput("in.txt", 255);
  EXPECT_EQ(ch.readLine(255), "a");
  EXPECT_EQ(errorOf([&] { ch.openInput("missing.txt", 1); }), kFileAlreadyOpen);
  EXPECT_EQ(errorOf([&] { ch.openOutput("bad|name", 2); }), kFileAlreadyOpen);
  // The empty name comes before the channel number.
  EXPECT_EQ(errorOf([&] { ch.openInput("", 0); }), kBadFileNameOrNumber);
  EXPECT_EQ(errorOf([&] { ch.openOutput("", 2); }), kBadFileNameOrNumber);

  // Closing skips closed and impossible numbers; the channel can then be opened again.
  ch.closeChannels({1, 3, 0, 999});
  EXPECT_FALSE(ch.isOpen(1));
  EXPECT_TRUE(ch.isOpen(2));
  ch.openInput("in.txt", 1);
  EXPECT_EQ(ch.readLine(1), "a");
}

TEST_F(HostTest, AlreadyOpenFiles) {
  put("IN.TXT", "a\r\n");
  Channels ch(drive_);
  ch.openInput("c:\\in.txt", 1);
  // Writing or deleting a file that a channel holds, whatever the case of the name.
  EXPECT_EQ(errorOf([&] { ch.openOutput("C:\\IN.TXT", 2); }), kFileAlreadyOpen);
  EXPECT_EQ(errorOf([&] { ch.deleteFile("c:\\In.Txt"); }), kFileAlreadyOpen);
  EXPECT_FALSE(ch.isOpen(2));
  // A second reader is allowed.
  ch.openInput("IN.TXT", 2);
  EXPECT_EQ(ch.readLine(2), "a");
  ch.closeAll();
  ch.openOutput("new.txt", 1);
  EXPECT_EQ(errorOf([&] { ch.openOutput("NEW.TXT", 2); }), kFileAlreadyOpen);
  ch.closeAll();
  ch.deleteFile("IN.TXT");
  EXPECT_FALSE(fs::exists(root_ / "IN.TXT"));
  EXPECT_TRUE(fs::exists(root_ / "new.txt"));
}

TEST_F(HostTest, MissingFilesAndFolders) {
  fs::create_directory(root_ / "Sub");
  put("Sub/f.txt", "in sub\r\n");
  Channels ch(drive_);
  EXPECT_EQ(errorOf([&] { ch.openInput("c:\\nothere.txt", 1); }), kFileNotFound);
  EXPECT_EQ(errorOf([&] { ch.deleteFile("c:\\nothere.txt"); }), kFileNotFound);
  EXPECT_EQ(errorOf([&] { ch.deleteFile(""); }), kBadFileNameOrNumber);
  EXPECT_EQ(errorOf([&] { ch.openInput("c:\\nodir\\f.txt", 1); }), kPathNotFound);
  EXPECT_EQ(errorOf([&] { ch.openOutput("c:\\nodir\\f.txt", 1); }), kPathNotFound);
  EXPECT_EQ(errorOf([&] { ch.deleteFile("c:\\nodir\\f.txt"); }), kPathNotFound);
  EXPECT_EQ(errorOf([&] { ch.openInput("c:\\sub\\f.txt\\g", 1); }), kPathNotFound);
  EXPECT_FALSE(ch.isOpen(1));
  // A folder is not a file.
  EXPECT_EQ(errorOf([&] { ch.openInput("c:\\sub", 1); }), kPathFileAccessError);
  EXPECT_EQ(errorOf([&] { ch.openOutput("c:\\SUB", 1); }), kPathFileAccessError);
  EXPECT_EQ(errorOf([&] { ch.deleteFile("c:\\sub"); }), kPathFileAccessError);
  EXPECT_EQ(errorOf([&] { ch.openInput(std::string(300, 'n'), 1); }), kBadFileName);
  EXPECT_FALSE(ch.isOpen(1));
  ch.openInput("C:\\SUB\\F.TXT", 1);
  EXPECT_EQ(ch.readLine(1), "in sub");
  ch.openOutput("c:\\sub\\Made.txt", 2);
  ch.closeAll();
  EXPECT_TRUE(fs::exists(root_ / "Sub" / "Made.txt"));
}

TEST_F(HostTest, FifoIsRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo((root_ / "pipe.txt").c_str(), 0600), 0);
  Channels ch(drive_);
  EXPECT_EQ(errorOf([&] { ch.openInput("pipe.txt", 1); }), kPathFileAccessError);
  EXPECT_EQ(errorOf([&] { ch.openOutput("pipe.txt", 1); }), kPathFileAccessError);
  EXPECT_FALSE(ch.isOpen(1));
}

TEST_F(HostTest, NamesMatchWhateverTheirCase) {
  put("AB.TXT", "upper\r\n");
  put("Ab.txt", "mixed\r\n");
  put("ab.txt", "lower\r\n");
  Channels ch(drive_);
  auto firstLine = [&](const std::string& name) {
    ch.openInput(name, 1);
    std::string line = ch.readLine(1);
    ch.closeChannels({1});
    return line;
  };
  EXPECT_EQ(firstLine("c:\\ab.txt"), "lower");  // an exact match wins
  EXPECT_EQ(firstLine("c:\\Ab.txt"), "mixed");
  EXPECT_EQ(firstLine("c:\\AB.TXT"), "upper");
  EXPECT_EQ(firstLine("c:\\aB.tXt"), "upper");  // otherwise the first in byte order

  // Writing an existing name in another case writes that file; no new one appears.
  put("Out.Txt", "old");
  ch.openOutput("c:\\OUT.TXT", 2);
  ch.writeLine(2, "new");
  ch.closeAll();
  EXPECT_EQ(get("Out.Txt"), "new\r\n");
  EXPECT_FALSE(fs::exists(root_ / "OUT.TXT"));
  ch.deleteFile("c:\\out.txt");
  EXPECT_FALSE(fs::exists(root_ / "Out.Txt"));

  // Folders too; a file of the folder's name does not count as the folder.
  put("dir", "a file");
  fs::create_directory(root_ / "DIR");
  put("DIR/x.txt", "deep\r\n");
  EXPECT_EQ(firstLine("c:\\dir\\X.TXT"), "deep");
}

TEST_F(HostTest, NamesThatCannotReachOutsideTheRoot) {
  fs::create_directory(root_ / "sub");
  put("sub/x.txt", "x\r\n");
  // A file beside the root that a bad name would reach.
  std::string outside = root_.string() + "-outside.txt";
  std::ofstream(outside) << "secret\r\n";
  std::string outsideName = fs::path(outside).filename().string();

  Channels ch(drive_);
  const std::vector<std::string> refused = {
      "..\\" + outsideName,
      "c:\\..\\" + outsideName,
      "sub\\..\\..\\" + outsideName,
      "sub\\..\\sub\\x.txt",
      ".\\sub\\x.txt",
      "sub\\.\\x.txt",
      "c:\\",
      "c:\\\\x.txt",
      "sub\\",
      "\\sub\\x.txt",
      outside,
      "/etc/passwd",
      "sub/x.txt",
      "c:\\sub/x.txt",
      "..",
      ".",
  };
  for (const std::string& name : refused) {
    EXPECT_EQ(errorOf([&] { ch.openInput(name, 1); }), kBadFileName) << name;
    EXPECT_EQ(errorOf([&] { ch.openOutput(name, 1); }), kBadFileName) << name;
    EXPECT_EQ(errorOf([&] { ch.deleteFile(name); }), kBadFileName) << name;
  }
  EXPECT_FALSE(ch.isOpen(1));
  EXPECT_TRUE(fs::exists(outside));
  fs::remove(outside);
  // Dots inside a name are ordinary.
  ch.openOutput("a..b...txt", 1);
  ch.closeAll();
  EXPECT_TRUE(fs::exists(root_ / "a..b...txt"));
}

// Nothing is written through a symbolic link, whether it is the file, a dangling one, or a folder
// on the way: error 75, and the files the links lead to stay byte for byte as they were.
// Reading through a link is allowed.
TEST_F(HostTest, NoWriteGoesThroughALink) {
  testing::TempFolder elsewhere;
  const fs::path victim = elsewhere.path() / "a.txt";
  std::ofstream(victim, std::ios::binary) << "someone else's\r\n";
  fs::create_symlink(victim, root_ / "OUT.txt");
  fs::create_symlink(elsewhere.path() / "none.txt", root_ / "dangling.txt");
  fs::create_directory_symlink(elsewhere.path(), root_ / "sub");

  Channels ch(drive_);
  for (const char* name :
       {"c:\\OUT.txt", "c:\\out.txt", "c:\\dangling.txt", "c:\\sub\\a.txt", "c:\\sub\\new.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(errorOf([&] { ch.openOutput(name, 1); }), kPathFileAccessError);
    EXPECT_EQ(errorOf([&] { ch.prepareOutput(name, 1); }), kPathFileAccessError);
    EXPECT_FALSE(ch.isOpen(1));
  }
  EXPECT_EQ(get("OUT.txt"), "someone else's\r\n");
  EXPECT_EQ(testing::namesIn(elsewhere.path()), (std::vector<std::string>{"a.txt"}));
  ch.openInput("c:\\out.txt", 1);
  EXPECT_EQ(ch.readLine(1), "someone else's");
}

TEST_F(HostTest, PrepareOutputCreatesAMissingFileAndKeepsAnExistingOne) {
  put("OLD.TXT", "kept\r\n");
  Channels ch(drive_);
  ch.prepareOutput("c:\\old.txt", 1);
  ch.prepareOutput("c:\\new.txt", 1);
  EXPECT_FALSE(ch.isOpen(1));
  EXPECT_EQ(get("OLD.TXT"), "kept\r\n");
  EXPECT_TRUE(fs::exists(root_ / "new.txt"));
  EXPECT_EQ(get("new.txt"), "");
  // The errors of openOutput.
  fs::create_directory(root_ / "dir.txt");
  EXPECT_EQ(errorOf([&] { ch.prepareOutput("c:\\dir.txt", 1); }), kPathFileAccessError);
  EXPECT_EQ(errorOf([&] { ch.prepareOutput("c:\\none\\x.txt", 1); }), kPathNotFound);
  ch.openInput("c:\\old.txt", 2);
  EXPECT_EQ(errorOf([&] { ch.prepareOutput("c:\\new.txt", 2); }), kFileAlreadyOpen);
}

// Two names are one file when the drive says so: other letters, a hard link, a symbolic link.
TEST_F(HostTest, SameFileByIdentity) {
  put("ONE.TXT", "1");
  put("TWO.TXT", "2");
  fs::create_hard_link(root_ / "ONE.TXT", root_ / "HARD.TXT");
  fs::create_symlink(root_ / "ONE.TXT", root_ / "SOFT.TXT");
  Channels ch(drive_);
  EXPECT_TRUE(ch.sameFile("c:\\one.txt", "C:\\ONE.TXT"));
  EXPECT_TRUE(ch.sameFile("c:\\hard.txt", "c:\\one.txt"));
  EXPECT_TRUE(ch.sameFile("c:\\soft.txt", "c:\\one.txt"));
  EXPECT_FALSE(ch.sameFile("c:\\one.txt", "c:\\two.txt"));
  EXPECT_FALSE(ch.sameFile("c:\\none.txt", "c:\\none.txt"));
}

// The work files are the exact names outsput.txt and outsput2.txt: user files whose names differ
// only in case are never read, written or deleted through them.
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

// A drive in memory, failing where a test says.
class FaultTest : public ::testing::Test {
 protected:
  MemoryDrive memory_;
  FaultyDrive drive_{memory_};
};

TEST_F(FaultTest, HostErrorsOnOpenAndDelete) {
  memory_.files["F.TXT"] = "f\r\n";
  struct Case {
    DriveOp op;
    int error;
    int number;
  };
  const std::vector<Case> table = {
      {DriveOp::kOpenRead, EACCES, 70},       {DriveOp::kOpenRead, EPERM, 70},
      {DriveOp::kOpenRead, EROFS, 75},        {DriveOp::kOpenRead, EIO, 57},
      {DriveOp::kOpenRead, EMFILE, 67},       {DriveOp::kOpenRead, ENFILE, 67},
      {DriveOp::kOpenRead, ENAMETOOLONG, 64}, {DriveOp::kOpenRead, ENOENT, 53},
      {DriveOp::kOpenRead, EINVAL, 53},       {DriveOp::kOpenWrite, EACCES, 70},
      {DriveOp::kOpenWrite, EROFS, 75},       {DriveOp::kOpenWrite, ENOSPC, 61},
      {DriveOp::kOpenWrite, EDQUOT, 61},      {DriveOp::kOpenWrite, EMFILE, 67},
      {DriveOp::kOpenWrite, ENOENT, 76},      {DriveOp::kOpenWrite, EINVAL, 57},
      {DriveOp::kList, EACCES, 70},           {DriveOp::kList, EIO, 57},
      {DriveOp::kKind, EACCES, 70},           {DriveOp::kKind, ENAMETOOLONG, 64},
      {DriveOp::kRemove, EACCES, 75},         {DriveOp::kRemove, EPERM, 75},
      {DriveOp::kRemove, EROFS, 75},          {DriveOp::kRemove, EIO, 57},
  };
  for (const Case& c : table) {
    drive_.clearFaults();
    drive_.failAt(c.op, 0, c.error);
    Channels ch(drive_);
    int got = 0;
    if (c.op == DriveOp::kOpenWrite) {
      got = errorOf([&] { ch.openOutput("f.txt", 1); });
    } else if (c.op == DriveOp::kRemove) {
      got = errorOf([&] { ch.deleteFile("f.txt"); });
    } else {
      // "f.txt" is found through the folder listing, "F.TXT" by its exact name.
      got = errorOf([&] { ch.openInput(c.op == DriveOp::kList ? "f.txt" : "F.TXT", 1); });
    }
    EXPECT_EQ(got, c.number) << static_cast<int>(c.op) << " errno " << c.error;
    EXPECT_FALSE(ch.isOpen(1));
  }
  drive_.clearFaults();
  EXPECT_EQ(memory_.files["F.TXT"], "f\r\n");
}

// A failure that the file system reported names the operation, the file as the program wrote
// its name, and the system's reason; the channels' own refusals carry no such detail.
TEST_F(FaultTest, HostErrorsNameTheFileAndTheReason) {
  memory_.files["IN.TXT"] = std::string(600, 'i');
  struct Case {
    DriveOp op;
    int error;
    std::function<void(Channels&)> call;
    std::string detail;
  };
  const std::vector<Case> table = {
      {DriveOp::kOpenWrite, EACCES, [](Channels& ch) { ch.openOutput("c:\\New.txt", 1); },
       "opening c:\\New.txt: Permission denied"},
      {DriveOp::kOpenRead, EIO, [](Channels& ch) { ch.openInput("C:\\in.txt", 1); },
       "opening C:\\in.txt: Input/output error"},
      {DriveOp::kRead, EIO,
       [](Channels& ch) {
         ch.openInput("c:\\in.txt", 1);
         ch.readLine(1);
       },
       "reading c:\\in.txt: Input/output error"},
      {DriveOp::kWrite, ENOSPC,
       [](Channels& ch) {
         ch.openOutput("c:\\outsput.txt", 2);
         ch.writeText(2, std::string(600, 'o'));
       },
       "writing c:\\outsput.txt: No space left on device"},
      {DriveOp::kWrite, EDQUOT,
       [](Channels& ch) {
         ch.openOutput("c:\\out.txt", 3);
         ch.writeLine(3, "x");
         ch.closeChannels({3});
       },
       "writing c:\\out.txt: Disk quota exceeded"},
      {DriveOp::kClose, EIO,
       [](Channels& ch) {
         ch.openInput("c:\\in.txt", 4);
         ch.closeAll();
       },
       "closing c:\\in.txt: Input/output error"},
      {DriveOp::kRemove, EACCES, [](Channels& ch) { ch.deleteFile("C:\\IN.txt"); },
       "deleting C:\\IN.txt: Permission denied"},
      {DriveOp::kOpenRead, 0, [](Channels& ch) { ch.openInput("c:\\missing.txt", 1); }, ""},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.detail);
    drive_.clearFaults();
    if (c.error != 0) drive_.failAt(c.op, 0, c.error);
    Channels ch(drive_);
    const std::optional<RunTimeError> raised = raisedBy([&] { c.call(ch); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->detail(), c.detail);
  }
}

TEST_F(FaultTest, FailedTransfers) {
  // Disk full on the second buffer: the first stays written, the error is 61 once.
  memory_.files["OUT.TXT"] = "old";
  drive_.failAt(DriveOp::kWrite, 2, ENOSPC);
  Channels ch(drive_);
  ch.openOutput("out.txt", 2);
  ch.writeText(2, std::string(512, 'a'));
  EXPECT_EQ(errorOf([&] { ch.writeText(2, std::string(512, 'b')); }), kDiskFull);
  ch.writeText(2, "c");
  ch.closeChannels({2});
  EXPECT_EQ(memory_.files["OUT.TXT"], std::string(512, 'a') + "c");

  // A failure at the close still closes the channel, the other listed ones too, then raises.
  drive_.clearFaults();
  drive_.failAt(DriveOp::kWrite, 0, EIO, "one");
  ch.openOutput("one.txt", 1);
  ch.openOutput("two.txt", 2);
  ch.writeText(1, "1");
  ch.writeText(2, "2");
  EXPECT_EQ(errorOf([&] { ch.closeChannels({1, 2}); }), kDeviceIoError);
  EXPECT_FALSE(ch.isOpen(1));
  EXPECT_FALSE(ch.isOpen(2));
  EXPECT_EQ(memory_.files["two.txt"], "2");

  // A failed truncation at the close of an untouched file.
  drive_.clearFaults();
  drive_.failAt(DriveOp::kTruncate, 0, EIO);
  ch.openOutput("two.txt", 3);
  EXPECT_EQ(errorOf([&] { ch.closeAll(); }), kDeviceIoError);
  EXPECT_FALSE(ch.isOpen(3));

  // A failing read raises 57 and leaves the channel open.
  drive_.clearFaults();
  memory_.files["IN.TXT"] = "line\r\n";
  drive_.failAt(DriveOp::kRead, 1, EIO);
  ch.openInput("in.txt", 1);
  EXPECT_EQ(errorOf([&] { ch.readLine(1); }), kDeviceIoError);
  EXPECT_TRUE(ch.isOpen(1));
  EXPECT_EQ(ch.readLine(1), "line");
}

TEST(MemoryChannelsTest, TransfersGoInWholeBuffers) {
  MemoryDrive drive;
  Channels ch(drive);
  ch.openOutput("c:\\out.txt", 2);
  const std::string line = "Disp X";  // 8 bytes with its line end
  for (int i = 0; i < 10000; ++i) ch.writeLine(2, line);
  EXPECT_EQ(drive.writes, 80000u / kChannelBufferSize);  // 156 full buffers
  ch.closeChannels({2});
  EXPECT_EQ(drive.writes, 80000u / kChannelBufferSize + 1);  // and the rest at the close
  ASSERT_EQ(drive.files["out.txt"].size(), 80000u);

  ch.openInput("out.txt", 1);
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(ch.readLine(1), line);
  EXPECT_TRUE(ch.atEnd(1));
  // 157 buffers with data and the one read that finds the end.
  EXPECT_EQ(drive.reads, 80000u / kChannelBufferSize + 2);
}

TEST(MemoryChannelsTest, StopRequestEndsAtTheNextTransfer) {
  MemoryDrive drive;
  Channels ch(drive);
  ch.openOutput("out.txt", 2);
  requestStop(kExitFinished);
  ch.writeText(2, "short text stays in the buffer");
  EXPECT_TRUE(stopRequested());
  bool ended = false;
  try {
    ch.writeText(2, std::string(600, 'x'));
  } catch (const ProgramEnd& end) {
    ended = true;
    EXPECT_EQ(end.status, kExitFinished);
  }
  EXPECT_TRUE(ended);
  // Taken once: the close that follows writes everything out.
  EXPECT_FALSE(stopRequested());
  ch.closeAll();
  // The buffer that was full when the request came is written; the rest of the text is not.
  EXPECT_EQ(drive.files["out.txt"], "short text stays in the buffer" + std::string(482, 'x'));
  clearStopRequest();
}

}  // namespace
}  // namespace quorlen
