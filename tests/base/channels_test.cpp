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
}  // namespace
}  // namespace quorlen
