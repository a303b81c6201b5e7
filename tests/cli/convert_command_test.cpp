// quorlen convert on the built program: targets, messages, statuses, and the files of the
// folder before and after.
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
#include "support/child_process.h"
#include "support/open_files.h"
#include "support/text_files.h"
#include "support/ti83_encoder.h"

namespace quorlen::e2e {
namespace {

using quorlen::testing::linesOf;
using quorlen::testing::textFile;

// The conversion the interactive run makes, not translated.
HeadlessRun convert(const testing::TempFolder& folder, std::vector<std::string> args) {
  args.insert(args.begin(), {QUORLEN_BINARY, "convert", "--exact"});
  return runProcess(folder.path(), args, "", std::chrono::seconds(60));
}

const std::string kArrow = "\xE2\x86\x92";

// A program the token table spells, with a warning on line 3 and a menu.
const std::string kGame = textFile({
    "ClrHome:0" + kArrow + "S",
    "Menu(\"GAME\",\"PLAY\",A,\"QUIT\",Q)",
    "Lbl A:Repeat K",
    "getKey" + kArrow + "K",
    "End",
    "If S\xE2\x89\xA0"
    "0:Then",
    "Disp \"SCORE\",S",
    "End",
    "Lbl Q",
});

TEST(ConvertCommand, TextTargetIsWhatTheInteractiveRunWrites) {
  testing::TempFolder folder;
  folder.write("GAME.txt", kGame);
  const HeadlessRun run = convert(folder, {"GAME.txt", "OUT.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");

  testing::TempFolder typed;
  typed.write("GAME.txt", kGame);
  const HeadlessRun interactive = runHeadless(typed.path(), "OUT\rGAME\rx");
  ASSERT_EQ(interactive.status, 0) << interactive.err;
  EXPECT_EQ(folder.read("OUT.txt"), typed.read("OUT.txt"));
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"GAME.txt", "OUT.txt"}))
      << "no work file is left";
}

TEST(ConvertCommand, WarningsNameTheSourceLineAndTheStatusStaysZero) {
  testing::TempFolder folder;
  folder.write("GAME.txt", kGame);
  const HeadlessRun run = convert(folder, {"GAME.txt", "game.89p"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines;
  for (const std::string& line : dumpLines(run.err)) lines.push_back(line.substr(0, 30));
  // Repeat K: no Repeat, and K no condition, on the TI-89; getKey; the Repeat's End.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "GAME.txt:3: warning: the TI-89", "GAME.txt:3: warning: the TI-89",
                       "GAME.txt:4: warning: the TI-89", "GAME.txt:5: warning: the TI-89"}));
  EXPECT_TRUE(folder.exists("game.89p"));
}

// The same program as a TI-83 Plus program file converts to the same bytes, both targets.
TEST(ConvertCommand, ProgramFileConvertsLikeItsText) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder.path() / "text");
  folder.write("text/GAME.txt", kGame);
  folder.write("GAME.8xp", quorlen::testing::ti83ProgramFileOf(kGame));
  // A program file is known by its contents, whatever its name.
  folder.write("GAME.dat", quorlen::testing::ti83ProgramFileOf(kGame));
  for (const char* target : {"OUT.txt", "out.89p"}) {
    SCOPED_TRACE(target);
    const std::string fromText = std::string("text/") + target;
    EXPECT_EQ(convert(folder, {"text/GAME.txt", fromText}).status, 0);
    const HeadlessRun run = convert(folder, {"GAME.8xp", target});
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(folder.read(fromText).has_value());
    EXPECT_EQ(folder.read(target), folder.read(fromText));
    EXPECT_EQ(convert(folder, {"GAME.dat", target}).status, 0);
    EXPECT_EQ(folder.read(target), folder.read(fromText));
  }
}

// A program file names the tokens of later models itself, also those that read like variables.
TEST(ConvertCommand, ProgramFileWarnsOfEachLaterTokenOnItsLine) {
  testing::TempFolder folder;
  const std::string program =
      textFile({"ClrHome", "toString(A)" + kArrow + "Str1:toString(B)", "BLUE" + kArrow + "C"});
  // Spelled longest match first, BLUE is the colour token.
  folder.write("NEW.8xp", quorlen::testing::ti83ProgramFileOf(program));
  folder.write("NEW.txt", program);
  const HeadlessRun file = convert(folder, {"NEW.8xp", "A.txt"});
  EXPECT_EQ(file.status, 0);
  std::vector<std::string> lines;
  for (const std::string& line : dumpLines(file.err)) lines.push_back(line.substr(0, 24));
  // BLUE→C cannot be read as a statement, and BLUE is of a later model: that warning comes first
  // on its line.
  EXPECT_EQ(lines, (std::vector<std::string>{"NEW.8xp:2: warning: toSt", "NEW.8xp:3: warning: BLUE",
                                             "NEW.8xp:3: warning: the "}));
  // As text, BLUE is four variables multiplied (which the TI-89 would read as one name); the
  // line holding toString( twice has one warning of it, worded as from the program file.
  std::filesystem::create_directory(folder.path() / "text");
  const HeadlessRun text = convert(folder, {"NEW.txt", "text/A.txt"});
  EXPECT_EQ(text.status, 0);
  const std::vector<std::string> textLines = dumpLines(text.err);
  const std::vector<std::string> fileLines = dumpLines(file.err);
  ASSERT_EQ(textLines.size(), 2u) << text.err;
  ASSERT_FALSE(fileLines.empty());
  EXPECT_EQ(textLines[0].substr(7), fileLines[0].substr(7));
  EXPECT_TRUE(textLines[0].ends_with(" [reading]")) << textLines[0];
  EXPECT_TRUE(textLines[1].starts_with("NEW.txt:3: warning: the ")) << textLines[1];
  EXPECT_EQ(folder.read("A.txt"), folder.read("text/A.txt"));
}

// A later model's token gets one warning whatever the source: the same words and rule, first
// among its line's messages (also after another statement's on the line), in every command.
TEST(ConvertCommand, LaterTokenWarningIsTheSameFromTextAndProgramFile) {
  testing::TempFolder folder;
  const std::string program = textFile({"ClrHome", "Disp A+:setDate(2024,1,checkTmr(0",
                                        "Text(-1,1,1,checkTmr(1", "Disp 1:setTime(1,2,3)"});
  folder.write("NEW.8xp", quorlen::testing::ti83ProgramFileOf(program));
  folder.write("NEW.txt", program);
  const std::vector<std::vector<std::string>> commands = {
      {"convert", "SOURCE", "OUT.txt"},
      {"convert", "--exact", "SOURCE", "OUT.txt"},
      {"check", "SOURCE"},
      {"check", "--exact", "SOURCE"}};
  for (std::vector<std::string> args : commands) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    std::vector<std::string> messages[2];
    int status[2] = {-1, -1};
    for (int k = 0; k < 2; ++k) {
      const std::string source = k == 0 ? "NEW.txt" : "NEW.8xp";
      std::replace(args.begin(), args.end(), std::string(k == 0 ? "SOURCE" : "NEW.txt"), source);
      std::vector<std::string> argv = args;
      argv.insert(argv.begin(), QUORLEN_BINARY);
      const HeadlessRun run = runProcess(folder.path(), argv, "", std::chrono::seconds(60));
      status[k] = run.status;
      for (const std::string& line : dumpLines(run.err)) {
        messages[k].push_back(line.substr(std::min(line.size(), source.size())));
      }
    }
    EXPECT_EQ(status[0], status[1]);
    EXPECT_EQ(messages[0], messages[1]);
    // Lines 2, 3 and 4 open with their later tokens' warnings.
    const std::string later = ": warning: ";
    std::vector<std::string> heads;
    long lastLine = 0;
    for (const std::string& m : messages[0]) {
      const long line = std::stol(m.substr(1));
      if (line != lastLine) heads.push_back(m.substr(0, m.find('(', 3) + 1));
      lastLine = line;
      if (m.find("of later models") != std::string::npos) {
        EXPECT_TRUE(m.ends_with("write one by hand [reading]")) << m;
      }
    }
    EXPECT_EQ(heads, (std::vector<std::string>{":2: warning: setDate(", ":3: warning: checkTmr(",
                                               ":4: warning: setTime("}));
  }
}

TEST(ConvertCommand, ProgramFileTargetHoldsTheConvertedLines) {
  testing::TempFolder folder;
  folder.write("GAME.txt", kGame);
  ASSERT_EQ(convert(folder, {"GAME.txt", "GAME.txt.out.txt"}).status, 0);
  ASSERT_EQ(convert(folder, {"GAME.txt", "Game_2.89P"}).status, 0);
  std::vector<std::string> lines = linesOf(folder.read("GAME.txt.out.txt").value());
  lines = std::vector<std::string>(lines.begin() + 4, lines.end() - 2);
  EXPECT_EQ(folder.read("Game_2.89P"), ti89ProgramFile("game_2", lines));
}

struct Failure {
  const char* name;
  std::string source;
  std::string target;
  int status;
  std::string message;  // the start of a line on standard error
};

void PrintTo(const Failure& f, std::ostream* os) {
  *os << f.name;
}

class Failures : public ::testing::TestWithParam<Failure> {};

// Nothing is written, an existing target stays as it was, and no file is left behind.
TEST_P(Failures, LeaveTheFolderAsItWas) {
  const Failure& f = GetParam();
  testing::TempFolder folder;
  folder.write("GOOD.txt", kGame);
  folder.write("BAD.txt", textFile({"ClrHome", "If A:Then", "Output(1,\"X\")"}));
  folder.write("OPEN.txt", textFile({"ClrHome", "While 1", "If A:Then", "End"}));
  std::string damaged = quorlen::testing::ti83ProgramFileOf(kGame);
  damaged[60] = static_cast<char>(damaged[60] ^ 1);
  folder.write("DAMAGED.8xp", damaged);
  folder.write("ASM.8xp", quorlen::testing::ti83ProgramFile("\xBB\x6D\xC9"));
  folder.write("LIST.8xp", quorlen::testing::ti83ProgramFile("\x01\x00", 0x01));
  folder.write("NOTOKEN.8xp", quorlen::testing::ti83ProgramFile("\x2A\x41\x3F\xBB\xFF"));
  folder.write("OLD.txt", "the old target\r\n");
  folder.write("OLD.89p", "the old target\r\n");
  ::symlink("GOOD.txt", (folder.path() / "LINK.txt").c_str());
  const std::vector<std::string> before = folder.names();

  std::vector<std::string> args;
  if (!f.source.empty()) args.push_back(f.source);
  if (!f.target.empty()) args.push_back(f.target);
  const HeadlessRun run = convert(folder, args);
  EXPECT_EQ(run.status, f.status);
  EXPECT_TRUE(run.err.starts_with(f.message) || run.err.find("\n" + f.message) != std::string::npos)
      << run.err;
  EXPECT_EQ(folder.names(), before);
  EXPECT_EQ(folder.read("OLD.txt"), "the old target\r\n");
  EXPECT_EQ(folder.read("OLD.89p"), "the old target\r\n");
  EXPECT_EQ(folder.read("GOOD.txt"), kGame);
}

std::string failureName(const ::testing::TestParamInfo<Failure>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, Failures,
    ::testing::Values(
        Failure{"OutputError", "BAD.txt", "OLD.txt", 1, "BAD.txt:3: error: Output( needs"},
        Failure{"OpenBlocks", "OPEN.txt", "OLD.89p", 1, "OPEN.txt:2: error: While is never"},
        Failure{"DamagedFile", "DAMAGED.8xp", "OLD.txt", 1, "DAMAGED.8xp: error: "},
        Failure{"AssemblyProgram", "ASM.8xp", "OLD.txt", 1, "ASM.8xp: error: "},
        Failure{"NotAProgram", "LIST.8xp", "OLD.txt", 1, "LIST.8xp: error: "},
        Failure{"NoToken", "NOTOKEN.8xp", "OLD.txt", 1, "NOTOKEN.8xp:2: error: "},
        Failure{"MissingSource", "NONE.txt", "OLD.txt", 1, "NONE.txt: error: No such file"},
        Failure{"MissingFolder", "GOOD.txt", "none/OUT.txt", 1,
                "none/OUT.txt: error: cannot write"},
        Failure{"SameFile", "GOOD.txt", "./GOOD.txt", 64,
                "quorlen convert: SOURCE and TARGET are the same"},
        Failure{"SameFileThroughALink", "GOOD.txt", "LINK.txt", 64,
                "quorlen convert: SOURCE and TARGET"},
        Failure{"OtherExtension", "GOOD.txt", "OUT.8xp", 64, "quorlen convert: TARGET must end in"},
        Failure{"NameBeginsWithADigit", "GOOD.txt", "1GAME.89p", 64,
                "quorlen convert: \"1game\" is no TI-89"},
        Failure{"NameTooLong", "GOOD.txt", "ABCDEFGHI.89p", 64,
                "quorlen convert: \"abcdefghi\" is no"},
        Failure{"NoTarget", "GOOD.txt", "", 64, "quorlen convert: SOURCE and TARGET are needed"},
        Failure{"UnknownOption", "--fast", "OUT.txt", 64,
                "quorlen convert: unknown option --fast"}),
    failureName);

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

TEST(ConvertCommand, HelpExplainsTheCommand) {
  testing::TempFolder folder;
  const HeadlessRun run = convert(folder, {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(
      run.out.starts_with("usage: quorlen convert [--exact] [--verbose] [--model 89|92p|v200]\n"
                          "                       [--to 89p|9xp|v2p|txt] [--name NAME] [-j N]\n"
                          "                       SOURCE... TARGET\n"))
      << run.out;
  for (const char* example :
       {"quorlen convert GAME.8xp GAME.89p", "quorlen convert backup.8xg ~/ti89/",
        "cat GAME.8xp | quorlen convert - - --to txt"}) {
    EXPECT_NE(run.out.find(example), std::string::npos) << example;
  }
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(folder.names().empty());
}

}  // namespace
}  // namespace quorlen::e2e
