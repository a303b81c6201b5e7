// quorlen convert and the files around a target: links, FIFOs and devices, owners and modes,
// sizes and limits, signals while it writes, and the flushes around the renames.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "calc/ti89_program.h"
#include "cli/convert_runs.h"
#include "support/child_process.h"
#include "support/open_files.h"
#include "support/text_files.h"
#include "support/ti83_encoder.h"

namespace quorlen::e2e {
namespace {

using quorlen::testing::linesOf;

TEST(ConvertCommand, ReplacesALinkAtTheTargetInsteadOfWritingThroughIt) {
  testing::TempFolder folder;
  folder.write("GAME.txt", kGame);
  folder.write("ELSEWHERE.txt", "kept\r\n");
  ASSERT_EQ(::symlink("ELSEWHERE.txt", (folder.path() / "OUT.txt").c_str()), 0);
  EXPECT_EQ(convert(folder, {"GAME.txt", "OUT.txt"}).status, 0);
  EXPECT_EQ(folder.read("ELSEWHERE.txt"), "kept\r\n");
  EXPECT_FALSE(std::filesystem::is_symlink(folder.path() / "OUT.txt"));
  EXPECT_TRUE(folder.read("OUT.txt").value_or("").starts_with("\\START92\\\r\n"));
}

TEST(ConvertCommand, TwoConversionsAtOnceInOneFolder) {
  testing::TempFolder folder;
  // Large enough that the two runs overlap.
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "For(I,1,2):Output(1,1,I):End:Disp \"A\"\r\n";
  folder.write("ONE.txt", big + "Disp \"ONE\"\r\n");
  folder.write("TWO.txt", big + "Disp \"TWO\"\r\n");
  HeadlessRun one, two;
  std::thread first([&] { one = convert(folder, {"ONE.txt", "ONE89.txt"}); });
  std::thread second([&] { two = convert(folder, {"TWO.txt", "TWO89.txt"}); });
  first.join();
  second.join();
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(two.status, 0) << two.err;
  const std::vector<std::string> a = linesOf(folder.read("ONE89.txt").value_or(""));
  const std::vector<std::string> b = linesOf(folder.read("TWO89.txt").value_or(""));
  ASSERT_EQ(a.size(), 80011u);
  EXPECT_EQ(a[a.size() - 4], "Disp \"     \"&\"ONE\"");
  EXPECT_EQ(b[b.size() - 4], "Disp \"     \"&\"TWO\"");
  EXPECT_EQ(folder.names(),
            (std::vector<std::string>{"ONE.txt", "ONE89.txt", "TWO.txt", "TWO89.txt"}));
}

// A stop signal that arrives while the target is being written ends the program with the target
// as it was, or (while the new one is put in place) once it is in place; no file is left behind.
TEST(ConvertCommand, StopSignalWhileTheTargetIsWrittenLeavesNoTemporaryFile) {
  testing::TempFolder folder;
  std::string big;  // a target of some 20 MB, so that its writing takes a while
  for (int i = 0; i < 150000; ++i) big += "For(I,1,2):Output(1,1,I):End:Disp \"A\"\r\n";
  folder.write("BIG.txt", big);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::chdir(folder.path().c_str()) != 0) ::_exit(127);
    ::execl(QUORLEN_BINARY, QUORLEN_BINARY, "convert", "--exact", "BIG.txt", "OUT.txt",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The conversion writes its files, unnamed, in the target's folder as it goes.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool seen = false;
  int status = 0;
  while (!seen && std::chrono::steady_clock::now() < limit) {
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
    seen = quorlen::testing::holdsUnnamedFileIn(pid, folder.path());
  }
  if (seen) {
    ::kill(pid, SIGINT);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  }
  ASSERT_TRUE(seen) << "the conversion's files were never seen while the program ran";
  // Ended before the target was replaced, or (when the signal came as it was put in place) after:
  // never a temporary file, never a part of the target.
  const std::vector<std::string> names = folder.names();
  if (names.size() == 2) {
    EXPECT_EQ(names, (std::vector<std::string>{"BIG.txt", "OUT.txt"}));
    EXPECT_TRUE(folder.read("OUT.txt").value_or("").ends_with("\\STOP92\\\r\n"));
  } else {
    EXPECT_EQ(names, (std::vector<std::string>{"BIG.txt"}));
  }
}

// A name that holds a line end or byte 26 would break the framing lines it goes into: it is
// refused before anything is read or written, with the byte named.
TEST(ConvertCommand, NamesHoldingALineEndAreUsageErrors) {
  struct Byte {
    char byte;
    std::string shown;
    std::string named;
  };
  for (const Byte& b : {Byte{'\r', "\\r", "a carriage return (byte 13)"},
                        Byte{'\n', "\\n", "a line feed (byte 10)"},
                        Byte{'\x1A', "\\x1A", "an end-of-file byte (byte 26)"}}) {
    SCOPED_TRACE(b.named);
    testing::TempFolder folder;
    const std::string odd = std::string("GA") + b.byte + "ME";
    folder.write(odd + ".txt", kGame);
    folder.write("GAME.txt", kGame);
    for (const auto& [args, name] :
         {std::pair{std::vector<std::string>{odd + ".txt", "OUT.txt"}, "GA" + b.shown + "ME.txt"},
          std::pair{std::vector<std::string>{"GAME.txt", odd + ".txt"}, "GA" + b.shown + "ME.txt"},
          std::pair{std::vector<std::string>{"GAME.txt", odd + ".89p"},
                    "GA" + b.shown + "ME.89p"}}) {
      const std::vector<std::string> before = folder.names();
      const HeadlessRun run = convert(folder, args);
      EXPECT_EQ(run.status, 64);
      EXPECT_TRUE(run.err.starts_with("quorlen convert: the file name \"" + name + "\" holds " +
                                      b.named + ","))
          << run.err;
      EXPECT_EQ(folder.names(), before);
    }
  }
}

// A FIFO or a device is never opened to be read (which would wait for a writer) nor replaced by
// a file.
TEST(ConvertCommand, OnlyRegularFilesAreReadOrReplaced) {
  testing::TempFolder folder;
  folder.write("GAME.txt", kGame);
  ASSERT_EQ(::mkfifo((folder.path() / "FIFO.txt").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((folder.path() / "fifo.89p").c_str(), 0644), 0);
  const bool device =
      ::mknod((folder.path() / "NULL.txt").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
  auto quickly = [&folder](std::vector<std::string> args) {
    args.insert(args.begin(), {QUORLEN_BINARY, "convert"});
    return runProcess(folder.path(), args, "", std::chrono::seconds(10));
  };
  const HeadlessRun source = quickly({"FIFO.txt", "OUT.txt"});
  EXPECT_FALSE(source.timedOut) << "the open of the FIFO waited";
  EXPECT_EQ(source.status, 1);
  EXPECT_EQ(source.err, "FIFO.txt: error: not a regular file\n");
  std::vector<std::string> targets = {"FIFO.txt", "fifo.89p"};
  if (device) targets.push_back("NULL.txt");
  for (const std::string& target : targets) {
    const HeadlessRun run = quickly({"GAME.txt", target});
    EXPECT_EQ(run.status, 1) << target;
    EXPECT_EQ(run.err, target + ": error: not a regular file\n");
  }
  struct stat info {};
  ASSERT_EQ(::lstat((folder.path() / "FIFO.txt").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  ASSERT_EQ(::lstat((folder.path() / "fifo.89p").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  if (device) {
    ASSERT_EQ(::lstat((folder.path() / "NULL.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
  }
  EXPECT_FALSE(folder.exists("OUT.txt"));
}

// The new target gets the old one's owner (where the system lets us give it) and its mode. Root
// gives the old target another owner and group; anyone else one of their other groups, where
// they have one, so that the test runs for every user.
TEST(ConvertCommand, ReplacedTargetKeepsItsOwnerAndMode) {
  const bool root = ::geteuid() == 0;
  uid_t owner = root ? 4321 : ::geteuid();
  gid_t group = root ? 4322 : ::getegid();
  if (!root) {
    gid_t groups[256];
    const int n = ::getgroups(256, groups);
    for (int i = 0; i < n; ++i) {
      if (groups[i] != ::getegid()) group = groups[i];
    }
  }
  testing::TempFolder folder;
  folder.write("GAME.txt", kGame);
  for (const char* target : {"OUT.txt", "out.89p"}) {
    folder.write(target, "old\r\n");
    const std::string path = (folder.path() / target).string();
    ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(convert(folder, {"GAME.txt", target}).status, 0);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, owner) << target;
    EXPECT_EQ(info.st_gid, group) << target;
    EXPECT_EQ(info.st_mode & 07777, 0640u) << target;
    EXPECT_NE(folder.read(target), "old\r\n");
  }
}

// A calculator file larger than any TI-83 Plus file can be is refused from its size, not read
// into memory (here a 1 GiB sparse file, named as a file and on standard input); a file that
// begins as a calculator file but is not one is an error, not program text.
TEST(ConvertCommand, CalculatorFilesAreKnownBeforeTheyAreRead) {
  testing::TempFolder folder;
  {
    std::ofstream huge(folder.path() / "HUGE.8xp", std::ios::binary);
    huge << "**TI83F*\x1A\x0A";
  }
  std::filesystem::resize_file(folder.path() / "HUGE.8xp", std::uintmax_t{1} << 30);
  folder.write("ALMOST.txt", "**TI8");
  const HeadlessRun file = convert(folder, {"HUGE.8xp", "OUT.txt"});
  EXPECT_EQ(file.status, 1);
  EXPECT_EQ(file.err,
            "HUGE.8xp: error: the file is larger than any TI-83 Plus file can be (1073741824 "
            "bytes, at most 65592): it is damaged\n");
  const HeadlessRun piped = runProcess(
      folder.path(), {"/bin/sh", "-c", "exec \"$0\" convert - OUT.txt < HUGE.8xp", QUORLEN_BINARY},
      "", std::chrono::seconds(60));
  EXPECT_EQ(piped.status, 1);
  EXPECT_TRUE(piped.err.starts_with("STDIN: error: the file is larger than any TI-83 Plus file"))
      << piped.err;
  // Every process this test started stayed far below the size of the file.
  rusage children{};
  ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &children), 0);
  EXPECT_LT(children.ru_maxrss, 256 * 1024) << "KiB at the peak";
  const HeadlessRun almost = convert(folder, {"ALMOST.txt", "OUT.txt"});
  EXPECT_EQ(almost.status, 1);
  EXPECT_TRUE(almost.err.starts_with("ALMOST.txt: error: ")) << almost.err;
  EXPECT_FALSE(folder.exists("OUT.txt"));
}

// The temporary file's name is short whatever the target's, so that a target name near the
// file system's limit of 255 bytes is written like any other.
TEST(ConvertCommand, TargetNameNearTheLimit) {
  testing::TempFolder folder;
  const std::string stem(251, 'L');
  const std::string other(251, 'M');
  folder.write(other + ".txt", kGame);
  folder.write("GAME.txt", kGame);
  std::filesystem::create_directory(folder.path() / "out");
  EXPECT_EQ(convert(folder, {"GAME.txt", stem + ".txt"}).status, 0);
  EXPECT_TRUE(folder.read(stem + ".txt").value_or("").ends_with("\\STOP92\\\r\n"));
  // A folder target, whose files are written whole.
  const HeadlessRun run = convert(folder, {other + ".txt", "GAME.txt", "out", "--to", "txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing::namesIn(folder.path() / "out"),
            (std::vector<std::string>{"GAME.txt", other + ".txt"}));
  EXPECT_EQ(folder.names(),
            (std::vector<std::string>{"GAME.txt", stem + ".txt", other + ".txt", "out"}));
}

// A work file or the target that the exact conversion writes as it goes cannot pass a file-size
// limit: that is a failed write of the target, and the target stays as it was.
TEST(ConvertCommand, FileSizeLimitWhileTheConversionWritesIsAFailedWrite) {
  testing::TempFolder folder;
  std::string big;
  for (int i = 0; i < 30000; ++i) big += "X+1\r\n";
  folder.write("BIG.txt", big);
  folder.write("OUT.txt", "as it was\r\n");
  const HeadlessRun run =
      runProcess(folder.path(),
                 {"/bin/sh", "-c", "ulimit -f 64 && exec \"$0\" convert --exact BIG.txt OUT.txt",
                  QUORLEN_BINARY},
                 "", std::chrono::seconds(60));
  EXPECT_FALSE(run.killed) << "ended by the limit's signal";
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "OUT.txt: error: cannot write: File too large\n");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"BIG.txt", "OUT.txt"}));
  EXPECT_EQ(folder.read("OUT.txt"), "as it was\r\n");
}

// Each new target is on the disk before it is renamed over the old one, and its folder after
// the renames, once for a whole collection: a power loss leaves one target or the other, whole.
TEST(ConvertCommand, FlushesEachTargetBeforeItsRenameAndTheFolderOnceAfterThem) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is not installed (scripts/setup test installs it)";
  }
  struct Case {
    std::vector<std::string> args;
    std::string folder;   // the targets' folder, under the test's
    std::size_t renames;  // of targets
  };
  // Written whole, written as the conversion goes (--exact into a text file), and collections.
  const std::vector<Case> cases = {
      {{"-j1", "GAME.txt", "OUT.txt"}, "", 1},
      {{"-j1", "GAME.txt", "out.89p"}, "", 1},
      {{"--exact", "GAME.txt", "OUT.txt"}, "", 1},
      {{"-j3", "GAME.txt", "A.txt", "B.txt", "C.txt", "out"}, "out", 4},
      {{"GAME.txt", "A.txt", "B.txt", "out/ALL.89g"}, "out", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    testing::TempFolder folder;
    for (const char* name : {"GAME.txt", "A.txt", "B.txt", "C.txt"}) folder.write(name, kGame);
    std::filesystem::create_directory(folder.path() / "out");
    // The leak checker of a sanitizer build cannot run under a tracer.
    std::vector<std::string> argv = {
        "env",          "ASAN_OPTIONS=detect_leaks=0",
        "strace",       "-f",
        "-qq",          "-y",
        "-o",           "calls",
        "-e",           "trace=fsync,fdatasync,rename,renameat,renameat2",
        QUORLEN_BINARY, "convert"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const HeadlessRun run = runProcess(folder.path(), argv, "", std::chrono::seconds(60));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string targetFolder =
        (c.folder.empty() ? folder.path() : folder.path() / c.folder).string();
    // In the order done: "file" for a flushed file and "folder" for the folder once flushed,
    // "rename" as it starts. Calls of several threads come as a start and a resumption.
    std::vector<std::string> calls;
    std::map<std::string, std::string> pending;  // thread -> the flush it is in
    std::istringstream log(folder.read("calls").value_or(""));
    for (std::string line; std::getline(log, line);) {
      const std::size_t space = line.find(' ');
      const std::string thread = line.substr(0, space);
      const std::string call = line.substr(space == std::string::npos ? 0 : space + 1);
      const bool unfinished = call.find("<unfinished") != std::string::npos;
      if (call.find("resumed>") != std::string::npos) {
        if (pending.count(thread) != 0) calls.push_back(pending[thread]);
        pending.erase(thread);
      } else if (call.find("fsync(") != std::string::npos ||
                 call.find("fdatasync(") != std::string::npos) {
        const std::string kind =
            call.find("<" + targetFolder + ">") != std::string::npos ? "folder" : "file";
        if (unfinished) {
          pending[thread] = kind;
        } else {
          calls.push_back(kind);
        }
      } else if (call.find("rename") != std::string::npos) {
        calls.push_back("rename");
      }
    }
    std::size_t files = 0, renames = 0, folders = 0;
    for (const std::string& call : calls) {
      if (call == "file") ++files;
      if (call == "rename") {
        ++renames;
        EXPECT_LE(renames, files) << "a target is renamed before it is flushed";
        EXPECT_EQ(folders, 0u) << "the folder is flushed between the renames";
      }
      if (call == "folder") ++folders;
    }
    EXPECT_EQ(renames, c.renames);
    EXPECT_EQ(files, c.renames);
    EXPECT_EQ(folders, 1u);
    EXPECT_EQ(calls.empty() ? "" : calls.back(), "folder");
  }
}

}  // namespace
}  // namespace quorlen::e2e
