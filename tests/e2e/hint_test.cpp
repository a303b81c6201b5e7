// The command that an interactive run gives for the lines left to translate is one that works as
// printed: it names the file read and the file written as they are on the disk, and the program
// as the shell finds it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/text_files.h"
#include "support/ti83_encoder.h"

namespace quorlen::e2e {
namespace {

using namespace std::chrono_literals;
using quorlen::testing::textFile;

// getKey and its key code are lines the TI-89 runs otherwise.
const std::string kProgram = textFile({"ClrHome", "getKey\xE2\x86\x92K", "If K=105", "Disp \"A\""});

// The command of the hint line on standard error, or "".
std::string hintCommand(const std::string& err) {
  const std::string marker = " to translate for TI-89: ";
  const std::size_t at = err.find(marker);
  if (at == std::string::npos) return "";
  const std::size_t from = at + marker.size();
  return err.substr(from, err.find('\n', from) - from);
}

TEST(TranslationHint, IsACommandThatRunsAsPrinted) {
  enum class OnPath { kNone, kThisProgram, kAnotherQuorlen };
  const struct {
    std::string file;      // the source as it is on the disk
    bool programFile;      // a .8xp, not text
    std::string existing;  // a target that is there before, or ""
    std::string keys;
    OnPath onPath;
    std::string command;  // after the program's first word
    bool firstWordQuorlen;
  } cases[] = {
      // Typed in small letters, read from the file in capitals.
      {"DEMO.txt", false, "", "OUT\rdemo\rk", OnPath::kNone, "convert DEMO.txt OUT.txt", false},
      {"GAME.8xp", true, "", "game89\rgame\rk", OnPath::kThisProgram, "convert GAME.8xp game89.txt",
       true},
      // The target typed in small letters is the file that was there, in capitals.
      {"Bank.8xp", true, "BANK89.txt", "bank89\rBANK\rk", OnPath::kAnotherQuorlen,
       "convert Bank.8xp BANK89.txt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    testing::TempFolder folder;
    folder.write(c.file, c.programFile ? testing::ti83ProgramFileOf(kProgram) : kProgram);
    if (!c.existing.empty()) folder.write(c.existing, "old\r\n");
    std::filesystem::create_directory(folder.path() / "bin");
    const std::filesystem::path bin = folder.path() / "bin";
    if (c.onPath == OnPath::kThisProgram) {
      std::filesystem::create_symlink(QUORLEN_BINARY, bin / "quorlen");
    } else if (c.onPath == OnPath::kAnotherQuorlen) {
      folder.write("bin/quorlen", "#!/bin/sh\nexit 99\n");
      ::chmod((bin / "quorlen").c_str(), 0755);
    }
    ChildSetup setup;
    const std::string path = bin.string() + ":/usr/bin:/bin";
    setup.environment = {"PATH=" + path};
    const HeadlessRun run = runProcess(folder.path(), {QUORLEN_BINARY}, c.keys, 30s, setup);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string command = hintCommand(run.err);
    const std::string first = c.firstWordQuorlen ? "quorlen" : QUORLEN_BINARY;
    EXPECT_EQ(command, first + " " + c.command) << run.err;
    // The command, as a user pastes it into a shell there.
    const HeadlessRun again = runProcess(
        folder.path(), {"sh", "-c", "PATH=" + path + "; export PATH; " + command}, "", 30s);
    EXPECT_EQ(again.status, 0) << again.err;
    const std::string target = c.command.substr(c.command.rfind(' ') + 1);
    EXPECT_NE(folder.read(target).value_or("").find("getKey()"), std::string::npos)
        << "the target is translated";
    // No file of another name was made on the way.
    std::vector<std::string> names = {c.file, "bin", target};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(folder.names(), names);
  }
}

}  // namespace
}  // namespace quorlen::e2e
