// The drive of a conversion and the files behind it: lines read across the blocks of a file on
// the disk as from memory, the channels' reads and writes through it, and messages spooled past
// memory into a file.
#include "convert/conversion_drive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/channels.h"
#include "convert/engine.h"
#include "convert/spool.h"
#include "support/small_blocks.h"

namespace quorlen {
namespace {

using testing::SmallBlocks;

std::vector<std::string> allLines(ConversionFile& file) {
  FileLines lines(file);
  std::vector<std::string> out;
  for (std::string_view line; lines.next(line);) out.emplace_back(line);
  return out;
}

TEST(FileLines, ReadAlikeFromMemoryAndInBlocksOfAnySize) {
  const std::string text = "one\r\n\r\nthree, longer than a block\r\nA\rB\r\nlast";
  const std::vector<std::string> expected = {"one", "", "three, longer than a block", "A\rB",
                                             "last"};
  EXPECT_EQ(allLines(*fileInMemory(text)), expected);
  for (std::size_t block : {1u, 2u, 3u, 5u, 64u}) {
    SmallBlocks file(text, block);
    EXPECT_EQ(allLines(file), expected) << block;
  }
  EXPECT_TRUE(allLines(*fileInMemory("")).empty());
}

// The passes' channels on the drive: a work file written, cut and read back through blocks,
// the source read, the target made on its first open.
TEST(ConversionDrive, ChannelsReadAndWriteItsFiles) {
  auto target = std::make_shared<SmallBlocks>("", 4);
  std::vector<SmallBlocks*> made;
  ConversionDrive drive(fileInMemory("Disp 1\r\nDisp 2\r\n"), target,
                        [&made](std::unique_ptr<ConversionFile>& file) {
                          auto f = std::make_unique<SmallBlocks>("", 3);
                          made.push_back(f.get());
                          file = std::move(f);
                          return 0;
                        });
  std::vector<std::string> names;
  ASSERT_EQ(drive.list("", names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"source.txt"}));
  {
    Channels channels(drive);
    channels.openOutput("c:\\outsput.txt", 1);
    channels.writeLine(1, "a line longer than the block");
    channels.closeChannels({1});
    channels.openOutput("C:\\OUTSPUT.TXT", 1);  // a work file is made anew each time
    channels.writeLine(1, "again");
    channels.closeChannels({1});
    channels.openInput("c:\\outsput.txt", 2);
    EXPECT_EQ(channels.readLine(2), "again");
    EXPECT_TRUE(channels.atEnd(2));
    channels.openInput(ConversionDrive::kSourceName, 3);
    channels.openOutput(ConversionDrive::kTargetName, 4);
    while (!channels.atEnd(3)) channels.writeLine(4, channels.readLine(3) + "!");
    channels.closeAll();
  }
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[1]->bytes_, "again\r\n");
  EXPECT_EQ(target->bytes_, "Disp 1!\r\nDisp 2!\r\n");
  EXPECT_EQ(&drive.target(), target.get());
  ASSERT_EQ(drive.list("", names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"outsput.txt", "source.txt", "target.txt"}));
  EXPECT_EQ(drive.remove("outsput.txt"), 0);
  EXPECT_EQ(drive.file("outsput.txt"), nullptr);
}

TEST(DiagnosticSpool, GivesBackWhatItTookPastMemoryInOrder) {
  int files = 0;
  DiagnosticSpool spool(
      [&files](std::unique_ptr<ConversionFile>& file) {
        ++files;
        file = std::make_unique<SmallBlocks>("", 5);
        return 0;
      },
      100);
  std::vector<Diagnostic> added;
  for (long i = 0; i < 20000; ++i) {
    added.push_back(
        Diagnostic{i, i % 3 == 0, "text " + std::string(static_cast<std::size_t>(i % 7), 'x'),
                   i % 4 == 0, i % 5 == 0, std::string(static_cast<std::size_t>(i % 6), 'r')});
    spool.add(added.back());
  }
  EXPECT_EQ(files, 1);
  DiagnosticSpool::Reader reader = spool.reader();
  std::size_t n = 0;
  for (Diagnostic d; reader.next(d); ++n) {
    ASSERT_LT(n, added.size());
    EXPECT_EQ(d.line, added[n].line);
    EXPECT_EQ(d.isError, added[n].isError);
    EXPECT_EQ(d.text, added[n].text);
    EXPECT_EQ(d.isNote, added[n].isNote);
    EXPECT_EQ(d.aboutTarget, added[n].aboutTarget);
    EXPECT_EQ(d.rule, added[n].rule);
  }
  EXPECT_EQ(n, added.size());
}

TEST(ConvertOnDrive, WarningsComeInTheOrderOfTheLinesWhateverTheirNumber) {
  // More warnings than memory keeps, on a drive whose files come a few bytes at a time.
  std::string source;
  for (int i = 0; i < 8000; ++i) source += "Disp I\r\ngetKey\r\n";
  source += "Output(1,\"X\")\r\n";
  ConversionDrive drive(fileInMemory(source), nullptr, [](std::unique_ptr<ConversionFile>& file) {
    file = std::make_unique<SmallBlocks>("", 4096);
    return 0;
  });
  std::vector<Diagnostic> got;
  std::size_t bytes = 0;
  const ConversionResult result =
      convertOnDrive(drive, ConversionRequest{"P", "Q", TargetKind::kText, "", nullptr, {}},
                     [&](const Diagnostic& d) {
                       got.push_back(d);
                       bytes += d.text.size();
                     });
  EXPECT_FALSE(result.converted);
  EXPECT_GT(bytes, std::size_t{1} << 20) << "the messages did not outgrow memory";
  ASSERT_GE(got.size(), 16001u);
  for (std::size_t i = 0; i + 1 < got.size(); ++i) {
    ASSERT_LE(got[i].line, got[i + 1].line);
    ASSERT_FALSE(got[i].isError) << got[i].text;
  }
  EXPECT_EQ(got.back().line, 16001);
  EXPECT_TRUE(got.back().isError);
  const std::vector<Diagnostic> memory =
      convertInMemory(source, "P", "Q", TargetKind::kText, "", nullptr, {true, true}).diagnostics;
  ASSERT_EQ(memory.size(), got.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(memory[i].line, got[i].line);
    EXPECT_EQ(memory[i].text, got[i].text);
  }
}

// A name that would break the framing lines is an error, not a target of other lines.
TEST(ConvertOnDrive, NameHoldingALineEndIsAnError) {
  for (const char* name : {"A\rB", "A\nB", "A\x1A"}) {
    const ConvertOutcome c =
        convertInMemory("Disp 1\r\n", name, "Q", TargetKind::kTi89Program, "q");
    EXPECT_FALSE(c.converted);
    ASSERT_EQ(c.diagnostics.size(), 1u);
    EXPECT_TRUE(c.diagnostics[0].isError);
    EXPECT_TRUE(c.diagnostics[0].text.find("the framing lines cannot hold it") !=
                std::string::npos);
  }
}

}  // namespace
}  // namespace quorlen
