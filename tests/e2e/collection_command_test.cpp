// Collections on the command line: check's status, the usage errors, the progress line on a
// terminal and stop signals while the targets are written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/collection_runs.h"
#include "support/child_process.h"
#include "support/open_files.h"
#include "support/pty_process.h"
#include "support/text_files.h"
#include "support/ti83_encoder.h"

namespace quorlen::e2e {
namespace {

using namespace std::chrono_literals;
using quorlen::testing::ti83Entry;
using quorlen::testing::ti83FileOf;

// Each case runs check on files in one shared folder and compares its status and the start of its
// standard error. As the cases expect it, a note alone leaves the status 0, a warning or error
// makes it 1, and a wrong command line gives 64.
TEST(Check, StatusSaysWhetherThereIsAnythingToSay) {
  testing::TempFolder folder;
  folder.write("HELLO.txt", kHello);
  folder.write("GAME.txt", kGame);
  folder.write("BAD.txt", kBad);
  folder.write("HELLO.8xp", programFile(kHello, "HELLO"));
  folder.write("LARGE.txt", kLargeText);
  // The explicit length keeps the zero byte: built from the bare literal, the string would stop
  // before it and hold one byte instead of two. The name of the entry below is given the same way.
  const std::string list = std::string("\x01\x00", 2) + std::string(9, '\0');
  folder.write("NOTE.8xg", ti83FileOf({programEntry(kHello, "HELLO"),
                                       ti83Entry(list, 0x01, std::string("\x5D\x00", 2))}));
  // Names are checked as convert checks them into a folder (see CheckReportsWhatConvertReports).
  folder.write("my-game.txt", kHello);
  // Taken once every input is in place, so that the comparison after the loop shows any file
  // added, removed or renamed by a run. It holds names only, not contents.
  const std::vector<std::string> before = folder.names();
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string err;  // the start of standard error
  };
  const std::vector<Case> cases = {
      {{"HELLO.txt", "my-game.txt"},
       "",
       1,
       "my-game.txt: warning: \"my-game\" is no TI-89 program name: into a group or a folder of "
       "program files it is written as mygame\n2 programs: 2 converted, 0 failed\n"},
      {{"-"}, kHello, 0, ""},
      {{"NOTE.8xg"}, "", 0, "NOTE.8xg: note: L\xE2\x82\x81 (list) is not a program: skipped\n"},
      // check translates: what the translation does is no warning, what it leaves is.
      {{"HELLO.txt", "GAME.txt"}, "", 0, "2 programs: 2 converted, 0 failed\n"},
      {{"HELLO.txt", "LARGE.txt"}, "", 1, "LARGE.txt:2: warning: "},
      {{"-j", "3", "BAD.txt", "HELLO.txt"}, "", 1, "BAD.txt:2: warning: Output("},
      {{"--name", "PLAY", "-"}, kLargeText, 1, "PLAY:2: warning: "},
      {{"NONE.txt"}, "", 1, "NONE.txt: error: No such file"},
      {{}, "", 64, "quorlen check: a SOURCE is needed\n"},
      {{"--to", "txt", "HELLO.txt"}, "", 64, "quorlen check: unknown option --to\n"},
      {{"-j", "0", "HELLO.txt"}, "", 64, "quorlen check: -j takes a number of jobs"},
      {{"--name", "X", "HELLO.txt"}, "", 64, "quorlen check: --name names the program on"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "check");
    SCOPED_TRACE(::testing::PrintToString(args));
    const HeadlessRun run = quorlen(folder, args, c.input);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
    // Every string starts with the empty one, so the prefix test above proves nothing for a case
    // that expects silence. This one does.
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "");
    }
    // Notes, warnings, the summary and usage errors all belong on standard error, whatever the
    // status.
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(folder.names(), before) << "check writes nothing";
  // Help that was asked for is no error: it goes to standard output with status 0.
  const HeadlessRun help = quorlen(folder, {"check", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("quorlen check *.8xp"), std::string::npos) << help.out;
}

// The last argument is TARGET, so A.txt B.txt C.txt means two sources and a text file as target,
// and C.txt need not exist.
TEST(Collection, UsageErrors) {
  testing::TempFolder folder;
  folder.write("A.txt", kHello);
  folder.write("B.txt", kHello);
  const std::vector<std::string> before = folder.names();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // Nearly all cases end with 64. The folder out is never created: out/ alone is a well-formed
  // command line that fails with 1, while out/CROSSP3D_TEXT.9XP still gives 64, because the
  // complaint about the name comes before any about the folder. The name it offers is the first 8
  // letters in lower case, with the folder and the extension's spelling kept.
  const std::vector<Case> cases = {
      {{"A.txt", "B.txt", "C.txt"},
       64,
       "quorlen convert: with several SOURCEs, TARGET must be a folder or a group file (.89g, "
       ".9xg, .v2g)\n"},
      {{"A.txt", "B.txt", "-"}, 64, "quorlen convert: - as TARGET takes one SOURCE\n"},
      {{"-", "-", "out.89g"}, 64, "quorlen convert: - can stand for standard input only once\n"},
      {{"--name", "A", "A.txt", "a.89p"}, 64, "quorlen convert: --name names the program on"},
      {{"--to", "doc", "A.txt", "-"},
       64,
       "quorlen convert: --to takes 89p, 9xp, v2p or txt, not doc\n"},
      {{"--to", "txt", "A.txt", "ALL.89g"}, 64, "quorlen convert: a .89g group file holds no"},
      {{"--to", "txt", "A.txt", "a.89p"}, 64, "quorlen convert: --to txt does not go with"},
      {{"-j", "x", "A.txt", "a.89p"}, 64, "quorlen convert: -j takes a number of jobs"},
      {{"A.txt", "--name"}, 64, "quorlen convert: --name needs a value\n"},
      {{"A.txt", "Sin.89p"},
       64,
       "quorlen convert: \"sin\" is a name the TI-89 keeps for itself: a program of that name "
       "could not be run; choose another, such as sin83.89p\n"},
      {{"A.txt", "out/CROSSP3D_TEXT.9XP"},
       64,
       "quorlen convert: \"crossp3d_text\" is no TI-89 program name: 1 to 8 letters, digits or "
       "_, a letter first; out/crossp3d.9XP would do\n"},
      {{"--verbose", "A.txt", "a.89p", "--bad"}, 64, "quorlen convert: unknown option --bad\n"},
      {{"A.txt", "out/"}, 1, "out/: error: no such folder\n"},
      // The model that --model, --to and TARGET's extension choose must be one.
      {{"--model", "92p", "A.txt", "a.89p"},
       64,
       "quorlen convert: TARGET a.89p is a file of the TI-89, not of the TI-92 Plus that --model "
       "names\n"},
      {{"--to", "9xp", "A.txt", "B.txt", "ALL.V2G"},
       64,
       "quorlen convert: TARGET ALL.V2G is a file of the Voyage 200, not of the TI-92 Plus that "
       "--to 9xp names\n"},
      {{"--model", "v200", "--to", "89p", "A.txt", "-"},
       64,
       "quorlen convert: --to 89p is a file of the TI-89, not of the Voyage 200 that --model "
       "names\n"},
      {{"--model", "92", "A.txt", "-"},
       64,
       "quorlen convert: --model takes 89, 92p or v200, not 92\n"},
      {{"--to", "9xg", "A.txt", "-"},
       64,
       "quorlen convert: --to takes 89p, 9xp, v2p or txt, not 9xg\n"},
      {{"--to", "txt", "A.txt", "ALL.9xg"}, 64, "quorlen convert: a .9xg group file holds no"},
      {{"A.txt", "Sin.v2p"}, 64, "quorlen convert: \"sin\" is a name the TI-89 keeps for itself"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "convert");
    SCOPED_TRACE(::testing::PrintToString(args));
    const HeadlessRun run = quorlen(folder, args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
  }
  // No refused command line may leave a target behind, not even one where only a later argument
  // was wrong.
  EXPECT_EQ(folder.names(), before);
}

// Writes GAME1.txt to GAMEn.txt, all with the same text, and returns the names in number order.
// The progress test relies on that order when it expects GAME1.txt first. A second call in the
// same folder writes the same files again.
std::vector<std::string> manyPrograms(const testing::TempFolder& folder, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) {
    names.push_back("GAME" + std::to_string(i) + ".txt");
    folder.write(names.back(), kHello);
  }
  return names;
}

// On a terminal the line shows and is cleared at the end; in a pipe there is none.
TEST(Progress, LineOnATerminalAndNoneInAPipe) {
  // Tries for a pseudo-terminal first, so that a machine without one skips the test instead of
  // failing it.
  const int probe = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (probe < 0) GTEST_SKIP() << "no pseudo-terminal to be had here";
  ::close(probe);
  testing::TempFolder folder;
  std::filesystem::create_directory(folder.path() / "out");
  std::string files;
  for (const std::string& name : manyPrograms(folder, 12)) files += " " + name;
  PtyProcess::Options options;
  // With exec the program takes the shell's place, so the status waited for below is its own.
  options.shell = "exec \"$0\" convert --exact -j 2" + files + " out";
  std::unique_ptr<PtyProcess> program = PtyProcess::start(folder.path(), options);
  ASSERT_TRUE(program);
  const auto end = program->wait(60s);
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, 0);
  const std::string& output = program->output();
  // The count is padded to the width of the total, so 1 of 12 shows as "[ 1/12]" and the line
  // keeps its length as the count grows.
  EXPECT_TRUE(output.starts_with("\r[ 1/12] GAME1.txt")) << output;
  // Rewritten in place and cleared: the screen shows the summary alone.
  EXPECT_EQ(program->screen().row(1), "12 programs: 12 converted, 0 failed");
  EXPECT_EQ(program->screen().row(2), "");

  // A few programs get no line.
  options.shell = "exec \"$0\" convert --exact GAME1.txt GAME2.txt GAME3.txt GAME4.txt out";
  program = PtyProcess::start(folder.path(), options);
  ASSERT_TRUE(program);
  ASSERT_TRUE(program->wait(60s).has_value());
  // The terminal turns each newline into CR LF, hence \r\n here and a plain \n in the piped run
  // below. Comparing the whole output proves that no progress line was drawn and then cleared.
  EXPECT_EQ(program->output(), "4 programs: 4 converted, 0 failed\r\n");

  std::vector<std::string> args = {"convert"};
  for (const std::string& name : manyPrograms(folder, 12)) args.push_back(name);
  args.push_back("out");
  const HeadlessRun piped = quorlen(folder, args);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "12 programs: 12 converted, 0 failed\n");
}

// A stop signal while several threads write targets ends the program as the signal says, once
// every temporary file has been renamed or removed.
TEST(Collection, StopSignalLeavesNoTemporaryFile) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder.path() / "out");
  std::string big;
  // Each line is 39 bytes, so a source is 1,560,000 bytes and the 24 of them over 37 million:
  // enough work for the polling below to catch a target being written.
  for (int i = 0; i < 40000; ++i) big += "For(I,1,2):Output(1,1,I):End:Disp \"A\"\r\n";
  std::vector<std::string> args = {QUORLEN_BINARY, "convert", "--exact", "-j", "4", "--to", "txt"};
  for (int i = 0; i < 24; ++i) {
    args.push_back("BIG" + std::to_string(i) + ".txt");
    folder.write(args.back(), big);
    // Known old contents let the last loop tell an untouched target from a cut-off one.
    folder.write("out/" + args.back(), "old\r\n");
  }
  args.push_back("out");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::chdir(folder.path().c_str()) != 0) ::_exit(127);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    // The pointers lead into the strings of args, which must stay unchanged until execv, and execv
    // needs the null pointer at the end.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(QUORLEN_BINARY, argv.data());
    ::_exit(127);
  }
  auto temporaryExists = [&folder] {
    for (const std::string& name : testing::namesIn(folder.path() / "out")) {
      if (name.find(".quorlen-") != std::string::npos) return true;
    }
    return false;
  };
  const auto limit = std::chrono::steady_clock::now() + 60s;
  bool seen = false;
  int status = 0;
  while (!seen && std::chrono::steady_clock::now() < limit) {
    // If the program ends before a target is seen, it has been reaped here; seen stays false, so
    // no signal goes to a process number that may since belong to another.
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
    // A new target is written unnamed, and has a name of its own only as it is put in place.
    seen = temporaryExists() || testing::holdsUnnamedFileIn(pid, folder.path() / "out");
  }
  if (seen) {
    ::kill(pid, SIGTERM);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The program must die of the signal itself, not exit with a status of its own, so that its
    // caller can tell it was stopped.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  }
  ASSERT_TRUE(seen) << "no new target was seen being written while the program ran";
  EXPECT_FALSE(temporaryExists());
  // Each target is as it was or complete.
  for (const std::string& name : testing::namesIn(folder.path() / "out")) {
    // A target that cannot be read counts as empty, which matches neither allowed state and fails.
    const std::string bytes = folder.read("out/" + name).value_or("");
    EXPECT_TRUE(bytes == "old\r\n" || bytes.ends_with("\\STOP92\\\r\n")) << name;
  }
}

}  // namespace
}  // namespace quorlen::e2e
