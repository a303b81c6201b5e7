// The channels on a drive in memory that fails where a test says, and their transfers.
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
