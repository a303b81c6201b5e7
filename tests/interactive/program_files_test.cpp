// The interactive run with TI-83 Plus program files on the drive: NAME finds NAME.8xp when
// there is no NAME.txt, and a program file that cannot be read ends on the fatal-error path.
#include "calc/program_file_drive.h"
#include "support/memory_drive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/errors.h"
#include "interactive/run_order.h"
#include "support/run_rig.h"
#include "support/text_files.h"
#include "support/ti83_encoder.h"

namespace quorlen::testing {
namespace {

using testing::ti83ProgramFileOf;

const std::string kFatal = "A Fatal Error has occured and will now end this program";
const std::string kNotFound = "Error: File Not Found Please retype file name or type exit to quit.";

// The decorator over a drive in memory that the test fills.
struct Memory {
  MemoryDrive memory;
};
class MemoryProgramFileDrive : private Memory, public ProgramFileDrive {
 public:
  MemoryProgramFileDrive() : ProgramFileDrive(memory) {}
  MemoryDrive& files() { return memory; }
};

struct ProgramFileRig {
  explicit ProgramFileRig(const std::string& keys)
      : drive(new MemoryProgramFileDrive), rig(std::unique_ptr<Drive>(drive), keys) {}
  MemoryProgramFileDrive* drive;
  RunRig rig;
};

const std::string kProgram =
    textFile({"ClrHome", "For(I,1,3)", "Disp I", "End", "\"HI\xE2\x86\x92Str1", "Disp Str1"});

// The target the same program gives as program text.
std::string textTarget() {
  RunRig rig("OUT\rGAME\rx");
  rig.put("GAME.txt", kProgram);
  EXPECT_EQ(runInteractive(rig.state), kExitFinished);
  return rig.get("OUT.txt").value_or("<missing>");
}

TEST(ProgramFiles, ANameFindsItsProgramFileRegardlessOfCase) {
  ProgramFileRig r("OUT\rgame\rx");
  r.drive->files().files["Game.8XP"] = ti83ProgramFileOf(kProgram);
  EXPECT_EQ(runInteractive(r.rig.state), kExitFinished);
  // The target holds the typed name, like for a text file that matched regardless of case.
  std::string want = textTarget();
  want.replace(want.find("\\NAME=GAME"), 10, "\\NAME=game");
  EXPECT_EQ(r.rig.get("OUT.txt"), want);
  EXPECT_EQ(r.rig.screenLog.indexOf(kNotFound), -1);
  // The program file is only read; the work files are gone.
  EXPECT_EQ(r.drive->files().files.size(), 2u);
}

TEST(ProgramFiles, TextFileOfTheNameWins) {
  ProgramFileRig r("OUT\rGAME\rx");
  r.drive->files().files["GAME.8xp"] = ti83ProgramFileOf(textFile({"Disp \"FROM 8XP\""}));
  r.drive->files().files["game.TXT"] = kProgram;
  EXPECT_EQ(runInteractive(r.rig.state), kExitFinished);
  EXPECT_EQ(r.rig.get("OUT.txt"), textTarget());
}

TEST(ProgramFiles, AProgramFileIsDecodedWhateverItsName) {
  ProgramFileRig r("OUT\rGAME\rx");
  r.drive->files().files["GAME.txt"] = ti83ProgramFileOf(kProgram);
  EXPECT_EQ(runInteractive(r.rig.state), kExitFinished);
  EXPECT_EQ(r.rig.get("OUT.txt"), textTarget());
}

// Program files named like the work files stand for nothing: the work files are the run's own.
TEST(ProgramFiles, NeverStandForTheWorkFiles) {
  ProgramFileRig r("OUT\rGAME\rx");
  const std::string other = ti83ProgramFileOf(textFile({"Disp \"OTHER\""}));
  r.drive->files().files["GAME.txt"] = kProgram;
  r.drive->files().files["outsput.8xp"] = other;
  r.drive->files().files["OUTSPUT2.8xp"] = other;
  EXPECT_EQ(runInteractive(r.rig.state), kExitFinished);
  EXPECT_EQ(r.rig.get("OUT.txt"), textTarget());
  EXPECT_EQ(r.drive->files().files["outsput.8xp"], other);
  EXPECT_EQ(r.drive->files().files.size(), 4u);
}

TEST(ProgramFiles, NeitherFileShowsTheFileNotFoundScreen) {
  ProgramFileRig r("OUT\rGAME\rexit\r");
  r.drive->files().files["OTHER.8xp"] = ti83ProgramFileOf(kProgram);
  EXPECT_EQ(runInteractive(r.rig.state), kExitFinished);
  EXPECT_GE(r.rig.screenLog.indexOf(kNotFound), 0);
}

TEST(ProgramFiles, ABadProgramFileEndsOnTheFatalPathAndWritesNothing) {
  std::string damaged = ti83ProgramFileOf(kProgram);
  damaged[damaged.size() - 1] = static_cast<char>(damaged.back() ^ 0x10);
  const std::string noToken = testing::ti83ProgramFile("\x2A\x41\x3F\xBB\xFF");
  for (const std::string& bad : {damaged, noToken}) {
    ProgramFileRig r("OUT\rGAME\rx");
    r.drive->files().files["GAME.8xp"] = bad;
    EXPECT_EQ(runInteractive(r.rig.state), kExitFailed);
    EXPECT_GE(r.rig.screenLog.indexOf(kFatal), 0);
    EXPECT_EQ(r.rig.screenLog.indexOf(kNotFound), -1);
    EXPECT_FALSE(r.rig.exists("outsput2.txt"));
    EXPECT_EQ(r.rig.get("OUT.txt"), "") << "only the empty target of the name screen";
  }
}

TEST(ProgramFiles, TheCauseIsTheErrorsDetail) {
  MemoryProgramFileDrive drive;
  drive.files().files["GAME.8xp"] = testing::ti83ProgramFile("\x2A\x41\x3F\xBB\xFF");
  std::unique_ptr<DriveFile> file;
  try {
    drive.openRead("GAME.txt", file);
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_NE(e.number(), kFileNotFound);
    EXPECT_TRUE(e.detail().starts_with("reading GAME.8xp, line 2: ")) << e.detail();
  }
}

}  // namespace
}  // namespace quorlen::testing
