// File-system faults during whole runs: whatever call fails, the run takes the path that the
// error number leads to (the fatal-error message and status 1, or the file-not-found screen for
// 53), and the files that the run does not own stay as they were.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "interactive/run_order.h"
#include "support/faulty_drive.h"
#include "support/memory_drive.h"
#include "support/rig_conversion.h"
#include "support/run_rig.h"

namespace quorlen::testing {
namespace {

using quorlen::testing::DriveOp;
using quorlen::testing::FaultyDrive;

const char* const kFatal = "A Fatal Error has occured and will now end this program";
const char* const kNotFound = "Error: File Not Found Please retype file name or type exit to quit.";

// The memory drive behind the fault injector, owned together with it.
struct MemoryHolder {
  MemoryDrive memory;
};
struct FaultyMemoryDrive : MemoryHolder, FaultyDrive {
  FaultyMemoryDrive() : FaultyDrive(memory) {}
};

// Long enough that every file of the run takes several 512-byte buffers.
std::string sourceProgram() {
  std::string source;
  for (int i = 0; i < 60; ++i) source += "Disp " + std::to_string(i) + ":ClrHome\r\n";
  source += "For(I,1,5)\r\nOutput(1,1,I)\r\nEnd\r\n";
  return source;
}
const std::string kOther = "not the run's\r\n";

// The names as the two screens take them, then a key for whichever wait comes: the fatal
// message's, the final display's, or the file-not-found screen's (after which Enter on an empty
// name does nothing and "exit" ends the run).
const std::string kKeys = "OUT\rSRC\r\rexit\r";

// Sets up faults on the drive before a run.
using Prepare = std::function<void(FaultyMemoryDrive&)>;

struct Outcome {
  int status = -1;            // runInteractive's exit status
  std::optional<int> number;  // the run-time error that convertAndShowProgram raised
  bool fatalShown = false;
  bool notFoundShown = false;
  bool goodBye = false;
  std::map<std::string, std::string> files;  // the drive afterwards
  std::optional<RunTimeError> ending;        // the error the run ended on
};

struct Run {
  FaultyMemoryDrive* drive = nullptr;
  std::unique_ptr<RunRig> rig;
};

Run freshRun(const std::string& keys) {
  auto owned = std::make_unique<FaultyMemoryDrive>();
  Run run;
  run.drive = owned.get();
  run.rig = std::make_unique<RunRig>(std::move(owned), keys);
  run.drive->memory.files["SRC.txt"] = sourceProgram();
  run.drive->memory.files["OTHER.txt"] = kOther;
  return run;
}

// The whole program with its name entry and error handler.
Outcome runWhole(const Prepare& prepare) {
  Run run = freshRun(kKeys);
  prepare(*run.drive);
  Outcome out;
  out.status = runInteractive(run.rig->state);
  out.fatalShown = run.rig->screenLog.indexOf(kFatal) >= 0;
  out.notFoundShown = run.rig->screenLog.indexOf(kNotFound) >= 0;
  out.goodBye = rowText(run.rig->console.screen(), 1) == "Good Bye";
  out.ending = run.rig->state.endingError;
  for (long n = 1; n <= kChannelCount; ++n) EXPECT_FALSE(run.rig->channels.isOpen(n)) << n;
  out.files = run.drive->memory.files;
  return out;
}

// The conversion alone, after the target has been created as the output-name screen does, so
// that the drive sees the same calls as in a whole run; gives the error number that escapes.
Outcome runConversionAlone(const Prepare& prepare) {
  Run run = freshRun("\r");
  RunRig& rig = *run.rig;
  rig.channels.openOutput("c:\\OUT.txt", 1);
  rig.channels.closeChannels({1});
  prepare(*run.drive);
  Outcome out;
  try {
    out.status = convertOn(rig, "OUT", "SRC");
  } catch (const RunTimeError& e) {
    out.number = e.number();
  }
  rig.channels.closeAll();
  out.files = run.drive->memory.files;
  return out;
}

// The run owns the target, the two work files and nothing else; it only ever reads the source.
void expectOnlyItsOwnFilesChanged(const Outcome& out) {
  auto file = [&](const std::string& name) -> std::optional<std::string> {
    auto it = out.files.find(name);
    if (it == out.files.end()) return std::nullopt;
    return it->second;
  };
  EXPECT_EQ(file("SRC.txt"), sourceProgram());
  EXPECT_EQ(file("OTHER.txt"), kOther);
  const std::set<std::string> allowed = {"SRC.txt", "OTHER.txt", "OUT.txt", "outsput.txt",
                                         "outsput2.txt"};
  for (const auto& [name, content] : out.files) EXPECT_TRUE(allowed.count(name)) << name;
}

// Counts the calls of one kind that a run without faults makes.
int callsOf(DriveOp op, bool whole) {
  int calls = 0;
  Prepare count = [&calls, op](FaultyMemoryDrive& d) {
    d.beforeCall = [&calls, op](DriveOp o, const std::string&) {
      if (o == op) ++calls;
    };
  };
  Outcome clean = whole ? runWhole(count) : runConversionAlone(count);
  EXPECT_EQ(clean.status, kExitFinished);
  return calls;
}

// Every call of a kind fails in turn, in a whole run and in the conversion alone: each failure
// ends the run on the fatal path, with the error number of the host error.
TEST(Faults, EveryCallCanFail) {
  struct Sweep {
    DriveOp op;
    int error;
    int number;
  };
  const Sweep sweeps[] = {
      {DriveOp::kWrite, ENOSPC, kDiskFull},
      {DriveOp::kWrite, EIO, kDeviceIoError},
      {DriveOp::kRead, EIO, kDeviceIoError},
      {DriveOp::kOpenRead, EACCES, kPermissionDenied},
      {DriveOp::kOpenWrite, EACCES, kPermissionDenied},
      {DriveOp::kTruncate, EIO, kDeviceIoError},
      {DriveOp::kClose, EIO, kDeviceIoError},
      {DriveOp::kRemove, EACCES, kPathFileAccessError},
      {DriveOp::kList, EIO, kDeviceIoError},
      {DriveOp::kKind, EIO, kDeviceIoError},
      {DriveOp::kIdentify, EIO, kDeviceIoError},
      {DriveOp::kLock, EIO, kDeviceIoError},
      {DriveOp::kLock, EACCES, kPermissionDenied},
  };
  for (const Sweep& sweep : sweeps) {
    for (bool whole : {true, false}) {
      const int calls = callsOf(sweep.op, whole);
      if (!whole && (sweep.op == DriveOp::kList || sweep.op == DriveOp::kIdentify)) {
        // Once the names are typed every file is found by its name as written, and only the
        // input-name screen compares files.
        EXPECT_EQ(calls, 0) << static_cast<int>(sweep.op);
        continue;
      }
      ASSERT_GT(calls, 0) << static_cast<int>(sweep.op);
      for (int nth = 1; nth <= calls; ++nth) {
        SCOPED_TRACE("op " + std::to_string(static_cast<int>(sweep.op)) + " errno " +
                     std::to_string(sweep.error) + " call " + std::to_string(nth) + " of " +
                     std::to_string(calls) + (whole ? ", whole run" : ", conversion"));
        Prepare fail = [&](FaultyMemoryDrive& d) { d.failAt(sweep.op, nth, sweep.error); };
        if (whole) {
          Outcome out = runWhole(fail);
          EXPECT_EQ(out.status, kExitFailed);
          EXPECT_TRUE(out.fatalShown);
          EXPECT_FALSE(out.notFoundShown);
          expectOnlyItsOwnFilesChanged(out);
          // The cause names the host's reason; looking a name up has no file of its own to name.
          ASSERT_TRUE(out.ending.has_value());
          EXPECT_EQ(out.ending->number(), sweep.number);
          if (sweep.op != DriveOp::kList && sweep.op != DriveOp::kKind) {
            EXPECT_TRUE(
                out.ending->detail().ends_with(std::string(": ") + std::strerror(sweep.error)))
                << out.ending->detail();
          }
        } else {
          Outcome out = runConversionAlone(fail);
          EXPECT_EQ(out.number, sweep.number);
          expectOnlyItsOwnFilesChanged(out);
        }
      }
    }
  }
}

// From the moment the splitter opens the source, the nth call `op` on `path` arms `action`.
Prepare onCall(DriveOp op, std::string path, int nth,
               std::function<void(FaultyMemoryDrive&)> action) {
  return [=](FaultyMemoryDrive& d) {
    d.beforeCall = [&d, op, path, nth, action, started = false, seen = 0](
                       DriveOp o, const std::string& p) mutable {
      if (o == DriveOp::kOpenRead && p == "SRC.txt") started = true;
      if (!started || o != op || p != path) return;
      if (++seen == nth) action(d);
    };
  };
}
// The nth call `op` on `path` from now fails with `error` (the arming call itself is the first,
// if it is one).
std::function<void(FaultyMemoryDrive&)> fail(DriveOp op, std::string path, int error, int nth = 1) {
  return [=](FaultyMemoryDrive& d) { d.failAt(op, nth, error, path); };
}
// The file disappears from the drive.
std::function<void(FaultyMemoryDrive&)> vanish(std::string path) {
  return [=](FaultyMemoryDrive& d) { d.memory.files.erase(path); };
}

enum class Target { kEmpty, kComplete, kAny };

// A fault in each step of the conversion: the error number that the step raises, the path the
// whole run takes, and the files it leaves.
TEST(Faults, EachStepFailsWithItsNumber) {
  struct Case {
    const char* step;
    Prepare prepare;
    int number;
    Target target;
    bool workFile;
    bool statementFile;
  };
  const std::string src = "SRC.txt", out = "OUT.txt", work = "outsput.txt",
                    statements = "outsput2.txt";
  const Case cases[] = {
      {"splitter: source denied",
       onCall(DriveOp::kOpenRead, src, 1, fail(DriveOp::kOpenRead, src, EACCES)), kPermissionDenied,
       Target::kEmpty, false, false},
      {"splitter: source unreadable",
       onCall(DriveOp::kOpenRead, src, 1, fail(DriveOp::kRead, src, EIO)), kDeviceIoError,
       Target::kEmpty, false, true},
      {"splitter: statement file denied",
       onCall(DriveOp::kOpenRead, src, 1, fail(DriveOp::kOpenWrite, statements, EACCES)),
       kPermissionDenied, Target::kEmpty, false, false},
      {"splitter: disk full on the statement file",
       onCall(DriveOp::kOpenRead, src, 1, fail(DriveOp::kWrite, statements, ENOSPC)), kDiskFull,
       Target::kEmpty, false, true},
      {"first pass: statement file unreadable",
       onCall(DriveOp::kOpenRead, statements, 1, fail(DriveOp::kRead, statements, EIO)),
       kDeviceIoError, Target::kEmpty, true, true},
      {"first pass: work file denied",
       onCall(DriveOp::kOpenWrite, work, 1, fail(DriveOp::kOpenWrite, work, EACCES)),
       kPermissionDenied, Target::kEmpty, false, true},
      {"first pass: disk full on the second buffer of the work file",
       onCall(DriveOp::kWrite, work, 1, fail(DriveOp::kWrite, work, ENOSPC, 2)), kDiskFull,
       Target::kEmpty, true, true},
      {"between the passes: the work file vanishes", onCall(DriveOp::kClose, work, 1, vanish(work)),
       kFileNotFound, Target::kEmpty, false, true},
      {"second pass: work file unreadable",
       onCall(DriveOp::kOpenRead, work, 1, fail(DriveOp::kRead, work, EIO)), kDeviceIoError,
       Target::kEmpty, true, true},
      {"second pass: target denied",
       onCall(DriveOp::kOpenWrite, out, 1, fail(DriveOp::kOpenWrite, out, EACCES)),
       kPermissionDenied, Target::kEmpty, true, true},
      {"second pass: target cannot be emptied",
       onCall(DriveOp::kOpenWrite, out, 1, fail(DriveOp::kTruncate, out, EIO)), kDeviceIoError,
       Target::kEmpty, true, true},
      {"second pass: disk full on the target",
       onCall(DriveOp::kOpenWrite, out, 1, fail(DriveOp::kWrite, out, ENOSPC, 2)), kDiskFull,
       Target::kAny, true, true},
      {"second pass, copy back: work file denied",
       onCall(DriveOp::kOpenWrite, work, 2, fail(DriveOp::kOpenWrite, work, EACCES)),
       kPermissionDenied, Target::kComplete, true, true},
      {"second pass, copy back: disk full on the work file",
       onCall(DriveOp::kOpenWrite, work, 2, fail(DriveOp::kWrite, work, ENOSPC)), kDiskFull,
       Target::kComplete, true, true},
      {"second pass, listing: the work file vanishes",
       onCall(DriveOp::kClose, work, 3, vanish(work)), kFileNotFound, Target::kComplete, false,
       true},
      {"copy step: target denied",
       onCall(DriveOp::kOpenWrite, out, 2, fail(DriveOp::kOpenWrite, out, EACCES)),
       kPermissionDenied, Target::kComplete, true, true},
      {"copy step: disk full on the target",
       onCall(DriveOp::kOpenWrite, out, 2, fail(DriveOp::kWrite, out, ENOSPC, 2)), kDiskFull,
       Target::kAny, true, true},
      {"copy step: the work file vanishes", onCall(DriveOp::kOpenRead, work, 3, vanish(work)),
       kFileNotFound, Target::kAny, false, true},
      {"final display: target unreadable",
       onCall(DriveOp::kOpenRead, out, 2, fail(DriveOp::kRead, out, EIO)), kDeviceIoError,
       Target::kComplete, true, true},
      {"deleting the work file is refused",
       onCall(DriveOp::kRemove, work, 1, fail(DriveOp::kRemove, work, EACCES)),
       kPathFileAccessError, Target::kComplete, true, true},
      {"deleting the statement file fails",
       onCall(DriveOp::kRemove, statements, 1, fail(DriveOp::kRemove, statements, EIO)),
       kDeviceIoError, Target::kComplete, false, true},
      // At the last key the target is complete: a work file already gone is no failure.
      {"the statement file vanishes before its deletion",
       onCall(DriveOp::kRemove, work, 1, vanish(statements)), 0, Target::kComplete, false, false},
      {"the work file vanishes at the last key", onCall(DriveOp::kOpenRead, out, 2, vanish(work)),
       0, Target::kComplete, false, false},
  };
  const std::string footer = "EndPrgm\r\n\r\n\\STOP92\\\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    Outcome alone = runConversionAlone(c.prepare);
    EXPECT_EQ(alone.number, c.number == 0 ? std::optional<int>() : c.number);

    Outcome whole = runWhole(c.prepare);
    if (c.number == 0) {
      EXPECT_EQ(alone.status, kExitFinished);
      EXPECT_EQ(whole.status, kExitFinished);
      EXPECT_FALSE(whole.fatalShown);
      EXPECT_FALSE(whole.notFoundShown);
    } else if (c.number == kFileNotFound) {
      // The file-not-found screen, back to the input name, and "exit" typed there.
      EXPECT_TRUE(whole.notFoundShown);
      EXPECT_FALSE(whole.fatalShown);
      EXPECT_TRUE(whole.goodBye);
      EXPECT_EQ(whole.status, kExitFinished);
    } else {
      EXPECT_TRUE(whole.fatalShown);
      EXPECT_FALSE(whole.notFoundShown);
      EXPECT_EQ(whole.status, kExitFailed);
    }
    expectOnlyItsOwnFilesChanged(whole);
    ASSERT_TRUE(whole.files.count("OUT.txt"));
    const std::string& target = whole.files["OUT.txt"];
    if (c.target == Target::kEmpty) {
      EXPECT_EQ(target, "");
    }
    if (c.target == Target::kComplete) {
      EXPECT_TRUE(target.starts_with("\\START92\\\r\n") && target.ends_with(footer)) << target;
    }
    EXPECT_EQ(whole.files.count("outsput.txt"), c.workFile ? 1u : 0u);
    EXPECT_EQ(whole.files.count("outsput2.txt"), c.statementFile ? 1u : 0u);
  }
}

}  // namespace
}  // namespace quorlen::testing
