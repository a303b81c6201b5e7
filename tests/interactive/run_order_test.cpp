// The whole program: name entry, conversion, error handling, exit status.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "base/errors.h"
#include "interactive/run_order.h"
#include "support/faulty_drive.h"
#include "support/memory_drive.h"
#include "support/outcomes.h"
#include "support/rig_conversion.h"
#include "support/run_rig.h"

namespace quorlen::testing {
namespace {

const char* const kFatal = "A Fatal Error has occured and will now end this program";

TEST(RunProgram, ExitTypedAsInputNameSaysGoodBye) {
  RunRig rig("OUT\rexit\r");
  EXPECT_EQ(runInteractive(rig.state), kExitFinished);
  EXPECT_EQ(rowText(rig.console.screen(), 1), "Good Bye");
  EXPECT_EQ(rig.console.screen().at(1, 1).attribute, 0x0C);
  EXPECT_EQ(rig.get("OUT.txt"), "");
  EXPECT_FALSE(rig.exists("outsput.txt"));
  EXPECT_FALSE(rig.exists("outsput2.txt"));
}

// After the file-not-found screen the run asks for the input name again and keeps the output
// name: a second output-name screen would take DEMO as the output name and run out of keys.
TEST(RunProgram, MissingSourceLeadsBackToTheInputName) {
  RunRig rig("OUT\rNOPE\rDEMO\rx");
  rig.put("DEMO.txt", "Disp 1\r\n");
  EXPECT_EQ(runInteractive(rig.state), kExitFinished);
  EXPECT_EQ(rig.get("OUT.txt"),
            textFile({"\\START92\\", "\\COMMENT=89 code by Orvane", "\\NAME=DEMO", "\\FILE=OUT.89P",
                      "()", "Prgm", "Disp \"     \"&\"89 Code By Orvane\"", "Disp \"     \"&1",
                      "EndPrgm", "", "\\STOP92\\"}));
  EXPECT_FALSE(rig.exists("outsput.txt"));
  EXPECT_FALSE(rig.exists("outsput2.txt"));
}

TEST(RunProgram, ExitAfterAMissingSource) {
  // EXIT in capitals is a file name like any other.
  RunRig rig("OUT\rEXIT\rexit\r");
  EXPECT_EQ(runInteractive(rig.state), kExitFinished);
  EXPECT_EQ(rowText(rig.console.screen(), 1), "Good Bye");
}

TEST(RunProgram, FatalErrorEndsWithStatusOneAndTheBuffersWrittenOut) {
  RunRig rig("OUT\rBAD\rx");
  rig.put("BAD.txt", "Disp 1\r\nMenu(\"T\",\"A\")\r\n");
  EXPECT_EQ(runInteractive(rig.state), kExitFailed);
  for (long n : {1, 2, 3}) EXPECT_FALSE(rig.channels.isOpen(n)) << n;
  EXPECT_GE(rig.screenLog.indexOf(kFatal), 0);
  // The work file was still open with its lines in the buffer when the error struck.
  EXPECT_EQ(rig.get("outsput.txt"),
            textFile({"\\START92\\", "\\COMMENT=89 code by Orvane", "\\NAME=BAD", "\\FILE=OUT.89P",
                      "()", "Prgm", "Disp \"89 Code By Orvane\"", "Disp 1"}));
  EXPECT_TRUE(rig.exists("outsput2.txt"));
  EXPECT_EQ(rig.get("OUT.txt"), "");
}

// Malformed sources end on the fatal-error path, whichever step meets them.
TEST(RunProgram, MalformedSourcesEndOnTheFatalPath) {
  const std::pair<const char*, std::string> cases[] = {
      {"menu option without a label", "Menu(\"T\",\"A\")\r\n"},
      {"menu option without a comma after it", "Menu(\"T\",A)\r\n"},
      {"menu title without its closing quote", "Menu(\"T,\"A\",B)\r\n"},
      {"Output( with one comma", "Output(1,A)\r\n"},
      {"a source line over 32,767 bytes", std::string(40000, 'A') + "\r\n"},
      {"a statement over 32,767 bytes", "Disp \"" + std::string(40000, 'A') + "\r\n"},
  };
  for (const auto& [what, source] : cases) {
    SCOPED_TRACE(what);
    RunRig rig("OUT\rBAD\rx");
    rig.put("BAD.txt", source);
    EXPECT_EQ(runInteractive(rig.state), kExitFailed);
    EXPECT_GE(rig.screenLog.indexOf(kFatal), 0);
    EXPECT_TRUE(rig.keys.exhausted());
    EXPECT_TRUE(rig.exists("outsput2.txt"));
    for (long n : {1, 2, 3}) EXPECT_FALSE(rig.channels.isOpen(n)) << n;
  }
}

TEST(RunProgram, KeysRunningOutBeforeTheLastKeyKeepTheWorkFiles) {
  RunRig rig("OUT\rDEMO\r");
  rig.put("DEMO.txt", "Disp 1\r\n");
  EXPECT_EQ(runInteractive(rig.state), kExitKeysRanOut);
  EXPECT_TRUE(rig.exists("outsput.txt"));
  EXPECT_TRUE(rig.exists("outsput2.txt"));
  for (long n : {1, 2, 3}) EXPECT_FALSE(rig.channels.isOpen(n)) << n;
}

// Running out of memory is the run-time error 14 and takes the fatal-error path.
class AllocFailingDrive : public MemoryDrive {
 public:
  int openRead(const std::string& path, std::unique_ptr<DriveFile>& file) override {
    if (path == "HUGE.txt") throw std::bad_alloc();
    return MemoryDrive::openRead(path, file);
  }
};

TEST(RunProgram, OutOfMemoryTakesTheFatalPath) {
  RunRig rig(std::make_unique<AllocFailingDrive>(), "OUT\rHUGE\rx");
  rig.put("HUGE.txt", "Disp 1\r\n");
  EXPECT_EQ(runInteractive(rig.state), kExitFailed);
  EXPECT_GE(rig.screenLog.indexOf(kFatal), 0);
  for (long n : {1, 2, 3}) EXPECT_FALSE(rig.channels.isOpen(n)) << n;
}

// A run-time error raised while the handler runs is not handled again: the work file vanishes
// before the copy step (53, with the target file open and its emptying pending), and writing the
// target out fails when the handler closes the channels.
// A memory drive behind the fault injector, owned as one drive.
struct MemoryHolder {
  MemoryDrive memory;
};
struct FaultyMemoryDrive : MemoryHolder, quorlen::testing::FaultyDrive {
  FaultyMemoryDrive() : FaultyDrive(memory) {}
};

TEST(RunProgram, ErrorInsideTheHandlerGivesTheUnhandledErrorReport) {
  using quorlen::testing::DriveOp;
  auto drive = std::make_unique<FaultyMemoryDrive>();
  FaultyMemoryDrive& faults = *drive;
  int workOpens = 0;
  faults.beforeCall = [&](DriveOp op, const std::string& path) {
    // Opened by the second pass, by its listing, then by the copy step.
    if (op == DriveOp::kOpenRead && path == "outsput.txt" && ++workOpens == 3) {
      faults.failAt(DriveOp::kOpenRead, 0, ENOENT, "outsput.txt");
      faults.failAt(DriveOp::kTruncate, 0, EIO, "OUT.txt");
      faults.failAt(DriveOp::kWrite, 0, EIO, "OUT.txt");
      faults.failAt(DriveOp::kClose, 0, EIO, "OUT.txt");
    }
  };
  RunRig rig(std::move(drive), "OUT\rDEMO\rab");
  rig.put("DEMO.txt", "Disp 1\r\n");

  EXPECT_EQ(runInteractive(rig.state), kExitFailed);
  EXPECT_EQ(workOpens, 3);
  const int notFound =
      rig.screenLog.indexOf("Error: File Not Found Please retype file name or type exit to quit.");
  const int report = rig.screenLog.indexOf("Hit any key to return to system");
  ASSERT_GE(notFound, 0);
  EXPECT_GT(report, notFound);
  // The run did not go back to the input name, and both keys were used.
  EXPECT_TRUE(rig.keys.exhausted());
  for (long n : {1, 2, 3}) EXPECT_FALSE(rig.channels.isOpen(n)) << n;
}

// Two runs on one drive: the one that holds the work files (here stopped at its last key, its
// channels still open as in a running process) makes the other end on the fatal path with error
// 70 and every file as it was; once the first has ended, a run goes through.
TEST(RunProgram, ASecondRunInTheFolderEndsOnTheFatalPathAndChangesNothing) {
  using quorlen::testing::FaultyDrive;
  MemoryDrive shared;
  auto first = std::make_unique<RunRig>(std::make_unique<FaultyDrive>(shared), "OUT\rDEMO\r");
  first->put("DEMO.txt", "Disp 1\r\n");
  first->put("SECOND.txt", "the second run's old target\r\n");
  EXPECT_EQ(runInteractive(first->state), kExitKeysRanOut);
  const std::map<std::string, std::string> before = shared.files;
  ASSERT_EQ(before.count("outsput.txt"), 1u);

  RunRig second(std::make_unique<FaultyDrive>(shared), "x");
  EXPECT_EQ(quorlen::testing::errorOf([&] { convertOn(second, "SECOND", "DEMO"); }),
            kPermissionDenied);
  second.channels.closeAll();
  RunRig third(std::make_unique<FaultyDrive>(shared), "SECOND\rDEMO\rx");
  EXPECT_EQ(runInteractive(third.state), kExitFailed);
  EXPECT_GE(third.screenLog.indexOf(kFatal), 0);
  EXPECT_EQ(shared.files, before);

  first.reset();
  RunRig fourth(std::make_unique<FaultyDrive>(shared), "SECOND\rDEMO\rx");
  EXPECT_EQ(runInteractive(fourth.state), kExitFinished);
  EXPECT_TRUE(fourth.get("SECOND.txt")->starts_with("\\START92\\\r\n\\COMMENT="));
  EXPECT_FALSE(fourth.exists("outsput.txt"));
  EXPECT_FALSE(fourth.exists("outsput2.txt"));
}

}  // namespace
}  // namespace quorlen::testing
