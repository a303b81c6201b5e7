// What convert reports written is what the disk holds, on the built program under real limits:
// a folder that can be written but not read, few descriptors, a folder whose flush fails after
// the renames, a source that changes while it is read, and the memory a collection takes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/text_files.h"
#include "support/ti83_encoder.h"

namespace quorlen::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quorlen::testing::textFile;

// Built with the sanitizers, whose runtime takes memory and descriptors of its own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

const std::string kOld = "the old target\r\n";
const std::string kGame = textFile({"ClrHome", "For(I,1,3)", "Disp I", "End"});

// The targets among `names` in `sub` that no longer hold kOld.
std::size_t replaced(const testing::TempFolder& folder, const std::vector<std::string>& names) {
  std::size_t count = 0;
  for (const std::string& name : names) count += folder.read(name) != kOld ? 1 : 0;
  return count;
}

// How many programs the run reports converted: from its last line, or its status for one.
std::size_t reportedConverted(const HeadlessRun& run, std::size_t programs) {
  if (programs == 1) return run.status == 0 ? 1 : 0;
  // "N programs: C converted, F failed" ends standard error.
  const std::size_t line = run.err.rfind("\n", run.err.size() >= 2 ? run.err.size() - 2 : 0);
  const std::string last = run.err.substr(line == std::string::npos ? 0 : line + 1);
  const std::size_t colon = last.find(" programs: ");
  const std::size_t word = last.find(" converted, ");
  if (colon == std::string::npos || word == std::string::npos || !last.ends_with(" failed\n")) {
    ADD_FAILURE() << "no summary in " << run.err;
    return 0;
  }
  std::string n = last.substr(colon + 11, word - colon - 11);
  n.erase(std::remove(n.begin(), n.end(), ','), n.end());
  return static_cast<std::size_t>(std::stoul(n));
}

HeadlessRun quorlen(const testing::TempFolder& folder, std::vector<std::string> args,
                    const ChildSetup& setup = {}) {
  args.insert(args.begin(), QUORLEN_BINARY);
  return runProcess(folder.path(), args, "", 60s, setup);
}

// The same without the powers of root over files, so that a folder's mode holds.
HeadlessRun asUser(const testing::TempFolder& folder, std::vector<std::string> args) {
  args.insert(args.begin(), QUORLEN_BINARY);
  if (::geteuid() == 0) {
    args.insert(args.begin(), {"setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"});
  }
  return runProcess(folder.path(), args, "", 60s);
}

// A folder that can be written but not read cannot be flushed: nothing is put in place there,
// and every program says so.
TEST(TargetDisk, AFolderThatCannotBeReadGetsNoTargetAndSaysSo) {
  if (::geteuid() == 0 && std::system("command -v setpriv >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "setpriv is needed to run without the powers of root";
  }
  struct Case {
    std::vector<std::string> args;
    std::size_t programs;
    std::vector<std::string> targets;
  };
  const std::vector<Case> cases = {
      {{"convert", "GAME.txt", "wx/game.89p"}, 1, {"wx/game.89p"}},
      {{"convert", "--exact", "GAME.txt", "wx/GAME.txt"}, 1, {"wx/GAME.txt"}},
      {{"convert", "GAME.txt", "HELLO.txt", "wx"}, 2, {"wx/game.89p", "wx/hello.89p"}},
      {{"convert", "GAME.txt", "HELLO.txt", "wx/all.89g"}, 2, {"wx/all.89g"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    testing::TempFolder folder;
    folder.write("GAME.txt", kGame);
    folder.write("HELLO.txt", textFile({"Disp \"HELLO\""}));
    fs::create_directory(folder.path() / "wx");
    for (const char* t : {"wx/game.89p", "wx/hello.89p", "wx/all.89g", "wx/GAME.txt"}) {
      folder.write(t, kOld);
    }
    const std::vector<std::string> before = testing::namesIn(folder.path() / "wx");
    fs::permissions(folder.path() / "wx", static_cast<fs::perms>(0300));
    const HeadlessRun run = asUser(folder, c.args);
    fs::permissions(folder.path() / "wx", static_cast<fs::perms>(0700));
    EXPECT_EQ(reportedConverted(run, c.programs), replaced(folder, c.targets)) << run.err;
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("error: cannot write: Permission denied"), std::string::npos) << run.err;
    EXPECT_EQ(testing::namesIn(folder.path() / "wx"), before) << "no file is left behind";
  }
}

// With few descriptors some programs fail, and the summary counts exactly the targets replaced.
TEST(TargetDisk, FewDescriptorsCountWhatTheDiskHolds) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
  testing::TempFolder folder;
  fs::create_directory(folder.path() / "out");
  std::vector<std::string> args = {"convert", "-j", "15"};
  std::vector<std::string> targets;
  for (int i = 0; i < 24; ++i) {
    const std::string name = "P" + std::to_string(i);
    folder.write(name + ".txt", kGame);
    folder.write("out/p" + std::to_string(i) + ".89p", kOld);
    args.push_back(name + ".txt");
    targets.push_back("out/p" + std::to_string(i) + ".89p");
  }
  args.push_back("out");
  for (const unsigned long limit : {12UL, 14UL, 20UL}) {
    SCOPED_TRACE(limit);
    for (const std::string& t : targets) folder.write(t, kOld);
    ChildSetup setup;
    setup.openFileLimit = limit;
    const HeadlessRun run = quorlen(folder, args, setup);
    const std::size_t written = replaced(folder, targets);
    EXPECT_EQ(reportedConverted(run, targets.size()), written) << run.err;
    EXPECT_EQ(run.status, written == targets.size() ? 0 : 1);
    EXPECT_EQ(testing::namesIn(folder.path() / "out").size(), targets.size());
  }
  // One program with fewer still.
  folder.write("ONE.txt", kOld);
  for (const unsigned long limit : {6UL, 7UL, 8UL, 9UL}) {
    SCOPED_TRACE(limit);
    ChildSetup setup;
    setup.openFileLimit = limit;
    const HeadlessRun run = quorlen(folder, {"convert", "P0.txt", "ONE.txt"}, setup);
    EXPECT_EQ(run.status == 0, folder.read("ONE.txt") != kOld) << run.err;
  }
}

// The preloaded fault shim, told `fault` (NAME=VALUE).
ChildSetup shim(const std::string& fault) {
  ChildSetup setup;
  setup.environment = {"LD_PRELOAD=" + std::string(QUORLEN_FAULT_SHIM), fault};
  // A program built with AddressSanitizer wants its runtime first; the shim comes before it.
  const char* asan = std::getenv("ASAN_OPTIONS");
  setup.environment.push_back("ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                              ":verify_asan_link_order=0");
  return setup;
}

ChildSetup failingFolderFlush() {
  return shim("QUORLEN_FAIL_FOLDER_FSYNC=" + std::to_string(EIO));
}

// A target that has replaced the old one is written; a flush of its folder that fails after the
// rename is a warning that says so, not a failure.
TEST(TargetDisk, AFolderFlushThatFailsAfterTheRenameIsAWarning) {
  testing::TempFolder folder;
  folder.write("GAME.txt", kGame);
  folder.write("HELLO.txt", textFile({"Disp \"HELLO\""}));
  folder.write("OLD.txt", kOld);
  fs::create_directory(folder.path() / "out");
  const HeadlessRun one = quorlen(folder, {"convert", "GAME.txt", "OLD.txt"}, failingFolderFlush());
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.err,
            "OLD.txt: warning: written, but it may not be on the disk yet: its folder could not "
            "be flushed: Input/output error\n");
  EXPECT_NE(folder.read("OLD.txt"), kOld);

  const HeadlessRun many =
      quorlen(folder, {"convert", "GAME.txt", "HELLO.txt", "out"}, failingFolderFlush());
  EXPECT_EQ(many.status, 0);
  EXPECT_EQ(many.err,
            "out: warning: the 2 targets written into this folder may not be on the disk yet: it "
            "could not be flushed: Input/output error\n2 programs: 2 converted, 0 failed\n");
  EXPECT_EQ(testing::namesIn(folder.path() / "out"),
            (std::vector<std::string>{"game.89p", "hello.89p"}));
}

// A process that may start few threads, or none besides the one that takes the signals, still
// converts every program, as it would with all of them.
TEST(TargetDisk, FewThreadsConvertEveryProgram) {
  testing::TempFolder folder;
  std::vector<std::string> args = {"convert", "-j", "4"};
  for (int i = 0; i < 12; ++i) {
    const std::string name = "P" + std::to_string(i) + ".txt";
    folder.write(name, textFile({"ClrHome", "For(I,1," + std::to_string(i + 2) + ")", "Disp I",
                                 "If I=2:Goto A", "End", "Lbl A", "Disp \"P\""}));
    args.push_back(name);
  }
  std::string longGame;
  for (int i = 0; i < 2000; ++i) longGame += "Disp \"LINE\",I\r\n";
  folder.write("LONG.txt", longGame);
  fs::create_directory(folder.path() / "all");
  fs::create_directory(folder.path() / "ref");
  const HeadlessRun whole = quorlen(folder, [&] {
    auto a = args;
    a.push_back("all");
    return a;
  }());
  ASSERT_EQ(whole.status, 0) << whole.err;
  const HeadlessRun single = quorlen(folder, {"convert", "LONG.txt", "ref/ONE.89p"});
  ASSERT_EQ(single.status, 0) << single.err;
  // One thread: the watcher's; then one storer, then workers, up to the whole count.
  for (int threads : {1, 2, 3, 4, 9}) {
    SCOPED_TRACE("threads: " + std::to_string(threads));
    const std::string out = "out" + std::to_string(threads);
    fs::create_directory(folder.path() / out);
    auto a = args;
    a.push_back(out);
    const ChildSetup few = shim("QUORLEN_THREADS=" + std::to_string(threads));
    const HeadlessRun run = quorlen(folder, a, few);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, whole.err);
    EXPECT_EQ(testing::namesIn(folder.path() / out), testing::namesIn(folder.path() / "all"));
    for (int i = 0; i < 12; ++i) {
      const std::string target = "/p" + std::to_string(i) + ".89p";
      EXPECT_EQ(folder.read(out + target), folder.read("all" + target));
    }
    const HeadlessRun one = quorlen(folder, {"convert", "LONG.txt", "ONE.89p"}, few);
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(folder.read("ONE.89p"), folder.read("ref/ONE.89p"));
  }
  // Not even the watcher: a clear error, and nothing written.
  fs::create_directory(folder.path() / "none");
  auto a = args;
  a.push_back("none");
  const HeadlessRun none = quorlen(folder, a, shim("QUORLEN_THREADS=0"));
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "quorlen convert: cannot start a thread: Resource temporarily unavailable\n");
  EXPECT_TRUE(testing::namesIn(folder.path() / "none").empty());
}

// A source cut or rewritten while it is read gives no target: neither half of the old one nor
// a mix, whichever way it is read.
TEST(TargetDisk, ASourceThatChangesWhileItIsReadGivesNoTarget) {
  const std::string changed =
      ": error: it changed while it was read (its size or modification time): nothing is "
      "converted\n";
  struct Case {
    std::vector<std::string> args;
    std::string source;  // the one that changes
    std::string err;
    std::vector<std::string> targets;  // that keep kOld
  };
  std::string longGame;
  for (int i = 0; i < 2000; ++i) longGame += "Disp \"LINE\",I\r\n";
  const std::vector<Case> cases = {
      {{"convert", "GAME.txt", "OLD.txt"}, "GAME.txt", "GAME.txt" + changed, {"OLD.txt"}},
      {{"convert", "--exact", "LONG.txt", "OLD.txt"},
       "LONG.txt",
       "LONG.txt" + changed,
       {"OLD.txt"}},
      {{"convert", "LONG.txt", "old.89p"}, "LONG.txt", "LONG.txt" + changed, {"old.89p"}},
      {{"convert", "GAME.8xp", "old.89p"}, "GAME.8xp", "GAME.8xp" + changed, {"old.89p"}},
      {{"convert", "HELLO.txt", "GAME.txt", "out"},
       "GAME.txt",
       "GAME.txt" + changed + "2 programs: 1 converted, 1 failed\n",
       {"out/game.89p"}},
      {{"check", "HELLO.txt", "GAME.8xp"},
       "GAME.8xp",
       "GAME.8xp" + changed + "2 programs: 1 converted, 1 failed\n",
       {}},
  };
  for (const char* how : {"cut", "touch"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.args) + " " + how);
      testing::TempFolder folder;
      folder.write("GAME.txt", kGame);
      folder.write("LONG.txt", longGame);
      folder.write("HELLO.txt", textFile({"Disp \"HELLO\""}));
      folder.write("GAME.8xp", testing::ti83ProgramFileOf(kGame));
      fs::create_directory(folder.path() / "out");
      for (const char* t : {"OLD.txt", "old.89p", "out/game.89p"}) folder.write(t, kOld);
      const HeadlessRun run =
          quorlen(folder, c.args, shim("QUORLEN_CHANGE_ON_READ=" + c.source + ":" + how));
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, c.err);
      for (const std::string& t : c.targets) EXPECT_EQ(folder.read(t), kOld) << t;
    }
  }
}

// A collection holds its programs' texts and little more: long programs are converted on
// private files, and a group file's programs wait in one, whatever the place.
TEST(TargetDisk, ACollectionHoldsLittleMoreThanItsTexts) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer's own memory would be counted";
  testing::TempFolder folder;
  fs::create_directory(folder.path() / "out");
  const std::vector<std::string> lines = {"Disp \"HELLO\",A", "For(I,1,10):Output(2,10,I):End",
                                          "If A=1:Then:A+1\xE2\x86\x92"
                                          "A:End",
                                          "Repeat K:getKey\xE2\x86\x92K:End"};
  auto program = [&](std::size_t bytes) {
    std::string text;
    for (std::size_t i = 0; text.size() < bytes; ++i) text += lines[i % lines.size()] + "\r\n";
    return text;
  };
  // Three long programs, and many that a group file takes.
  std::vector<std::string> longOnes, shortOnes;
  std::size_t longBytes = 0, shortBytes = 0;
  for (int i = 0; i < 3; ++i) {
    longOnes.push_back("LONG" + std::to_string(i) + ".txt");
    folder.write(longOnes.back(), program(6 << 20));
    longBytes += 6 << 20;
  }
  for (int i = 0; i < 600; ++i) {
    shortOnes.push_back("S" + std::to_string(i) + ".txt");
    folder.write(shortOnes.back(), program(30000));
    shortBytes += 30000;
  }
  struct Case {
    std::vector<std::string> args;
    const std::vector<std::string>* sources;
    std::size_t texts;
  };
  const std::vector<Case> cases = {
      {{"check", "-j", "3"}, &longOnes, longBytes},
      {{"convert", "-j", "3"}, &longOnes, longBytes},  // into out/, each too long for a .89p
      {{"convert", "-j", "3", "--to", "txt"}, &longOnes, longBytes},
      {{"convert", "-j", "3"}, &shortOnes, shortBytes},  // into out/ALL.89g
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), c.sources->begin(), c.sources->end());
    if (args[0] == "convert") args.push_back(c.sources == &shortOnes ? "out/ALL.89g" : "out");
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const HeadlessRun run = quorlen(folder, args);
    EXPECT_LE(run.status, 1) << run.err;
    EXPECT_FALSE(run.err.empty());
    const long texts = static_cast<long>(c.texts / 1024);
    EXPECT_LE(run.maxResidentKb, texts + 32 * 1024) << "for " << texts << " KB of texts";
  }
  EXPECT_TRUE(folder.exists("out/ALL.89g"));
}

// An allocation that fails is "out of memory", under the source's name.
TEST(TargetDisk, MemoryThatRunsOutIsSaidSoUnderTheSource) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
  testing::TempFolder folder;
  folder.write("GAME.txt", kGame);
  // A hole of 4 GB, which reading whole would take.
  folder.write("BIG.txt", "");
  ASSERT_EQ(::truncate((folder.path() / "BIG.txt").c_str(), 4LL << 30), 0);
  const HeadlessRun run =
      runProcess(folder.path(),
                 {"/bin/sh", "-c", "ulimit -v 1000000 && exec \"$0\" check -j 1 BIG.txt GAME.txt",
                  QUORLEN_BINARY},
                 "", 60s);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "BIG.txt: error: out of memory\n2 programs: 1 converted, 1 failed\n");
}

// Memory that runs out for the collection itself, not one program of it, is said so in words.
TEST(TargetDisk, MemoryThatRunsOutForTheWholeCollectionIsSaidSo) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
  testing::TempFolder folder;
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "Disp \"A\"\n";
  for (int i = 0; i < 60; ++i) folder.write("S" + std::to_string(i) + ".txt", text);
  for (const char* command : {"check", "convert"}) {
    SCOPED_TRACE(command);
    const std::string line = std::string("ulimit -v 30000 && exec \"$0\" ") + command +
                             " -j 1 S*.txt" + (std::string(command) == "convert" ? " ALL.89g" : "");
    const HeadlessRun run =
        runProcess(folder.path(), {"/bin/sh", "-c", line, QUORLEN_BINARY}, "", 60s);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.find("bad_alloc"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("out of memory"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace quorlen::e2e
