// A whole collection converted by one command, against a shell loop of one command for each
// program, on the same generated programs and in one run.
//
//   collection                  10,000 programs of 1 to 200 lines, .txt and .8xp mixed
//   collection --programs N     another count
//   --jobs J                    threads of the one command (default: one for each processor)
//   --repeat R                  best of R runs of the one command (default 3)
//   --dir PATH                  where the temporary folder goes (default: the system's)
//
// Three figures: the one command (quorlen convert -j J SOURCE... FOLDER), the loop (a shell
// running quorlen convert SOURCE FOLDER for each program), and the sum of the single-program
// conversion times measured in this process (read, convert and write each program alone, as the
// command reads and writes). Fails
// (status 1) unless the one command is at least 10 times faster than the loop and within 1.5
// times of that sum divided by J, or when the three folders differ. It also shows how many
// processors the command kept busy on average, which on a machine shared with other work is
// fewer than J, and the sum divided by those.

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "calc/ti83_program.h"
#include "cli/host_files.h"
#include "convert/collection.h"
#include "program.h"

extern char** environ;

namespace {

using namespace quorlen;
using bench::TempFolder;
using Clock = std::chrono::steady_clock;

constexpr double kLeastSpeedUp = 10;
constexpr double kMostOverSum = 1.5;

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The tokens of program text, longest match first (enough for the lines generated here).
std::string tokensOf(std::string_view text) {
  struct Table {
    std::map<std::string_view, std::string_view> bytesOf;
    std::size_t longest = 0;
    Table() {
      for (const Ti83Token& token : ti83Tokens()) {
        auto [at, added] = bytesOf.emplace(token.text, token.bytes);
        if (!added && token.ascii == token.text) at->second = token.bytes;
        longest = std::max(longest, token.text.size());
      }
      bytesOf.emplace("\r\n", "\x3F");
    }
  };
  static const Table table;
  // size[i]: the length of the token at i that leaves a rest tokens can spell, 0 for none.
  std::vector<std::size_t> size(text.size() + 1, 0);
  for (std::size_t i = text.size(); i-- > 0;) {
    for (std::size_t n = std::min(table.longest, text.size() - i); n > 0; --n) {
      if ((i + n == text.size() || size[i + n] != 0) && table.bytesOf.count(text.substr(i, n))) {
        size[i] = n;
        break;
      }
    }
  }
  std::string tokens;
  for (std::size_t i = 0; i < text.size(); i += size[i]) {
    if (size[i] == 0) throw std::runtime_error("no tokens spell " + std::string(text.substr(i)));
    tokens += table.bytesOf.find(text.substr(i, size[i]))->second;
  }
  return tokens;
}

std::string word(std::size_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
}

// A .8xp of one program variable, as the link software writes it.
std::string programFile(std::string_view tokens, const std::string& name) {
  const std::string data = word(tokens.size()) + std::string(tokens);
  std::string entry = word(0x0D) + word(data.size()) + '\x05';
  entry += name + std::string(8 - name.size(), '\0');
  entry += std::string(2, '\0') + word(data.size()) + data;
  std::string comment = "Quorlen collection benchmark";
  comment.resize(42, '\0');
  std::string file = std::string("**TI83F*\x1A\x0A\x0A", 11) + comment + word(entry.size()) + entry;
  unsigned sum = 0;
  for (char c : entry) sum += static_cast<unsigned char>(c);
  return file + word(sum & 0xFFFF);
}

const std::string kArrow = "\xE2\x86\x92";
const std::string kNotEqual = "\xE2\x89\xA0";

// A line of a generated program: statements that the token table spells and that balance.
std::string generatedLine(std::minstd_rand& pick) {
  switch (pick() % 9) {
    case 0:
      return "Disp \"HELLO\",A";
    case 1:
      return "For(I,1,10):Output(2,10,I):End";
    case 2:
      return "If A=1:Then:A+1" + kArrow + "A:End";
    case 3:
      return "5" + kArrow + "B:ClrHome";
    case 4:
      return "If B" + kNotEqual + "2:Disp B";
    case 5:
      return "While X<5:X+1" + kArrow + "X:End";
    case 6:
      return "Output(1,1,\"SCORE: \")";
    case 7:
      return "Repeat K:getKey" + kArrow + "K:End";
    default:
      return "{1,2,3}" + kArrow + "L1";
  }
}

// Writes the programs into `folder` and returns their file names: even ones as text, odd ones as
// program files.
std::vector<std::string> generatePrograms(const std::filesystem::path& folder, int count) {
  std::minstd_rand pick(17);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    const int lines = 1 + static_cast<int>(pick() % 200);
    std::string text;
    for (int line = 0; line < lines; ++line) text += generatedLine(pick) + "\r\n";
    if (i % 2 == 0) {
      names.push_back("TEXT" + std::to_string(i) + ".txt");
      std::ofstream(folder / names.back(), std::ios::binary) << text;
    } else {
      names.push_back("PROG" + std::to_string(i) + ".8xp");
      std::ofstream(folder / names.back(), std::ios::binary)
          << programFile(tokensOf(text), "PROG" + std::to_string(i));
    }
  }
  return names;
}

struct Timing {
  double wall = 0;
  double processor = 0;  // user and system time of the process and its children
};

double processorSeconds(const rusage& usage) {
  auto of = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return of(usage.ru_utime) + of(usage.ru_stime);
}

// Runs argv in `folder`, standard error on /dev/null; returns its times. Status 0 or 1 (warnings
// and errors of the programs) are both fine.
Timing timed(const std::filesystem::path& folder, std::vector<std::string> args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int e = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (e != 0) throw std::runtime_error("cannot start " + args[0]);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  const auto stop = Clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    throw std::runtime_error(args[0] + " ended with status " + std::to_string(status));
  }
  return Timing{seconds(stop - start), processorSeconds(usage)};
}

class NoReport : public CollectionReport {
 public:
  void messages(std::string_view) override {}
  void progress(std::size_t, std::size_t, const std::string&) override {}
};

std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The two folders hold the same names with the same bytes.
bool sameFolders(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(a)) {
    names.push_back(entry.path().filename().string());
  }
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(b)) ++count;
  if (count != names.size()) return false;
  return std::all_of(names.begin(), names.end(), [&](const std::string& name) {
    return contents(a / name) == contents(b / name);
  });
}

unsigned processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  return 1;
}

int usage() {
  std::fprintf(stderr, "usage: collection [--programs N] [--jobs J] [--repeat R] [--dir PATH]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 10000;
  int repeat = 3;
  unsigned jobs = processors();
  std::filesystem::path parent = std::filesystem::temp_directory_path();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--programs" && hasValue) {
      count = std::atoi(argv[++i]);
      if (count < 1) return usage();
    } else if (arg == "--jobs" && hasValue) {
      jobs = static_cast<unsigned>(std::atoi(argv[++i]));
      if (jobs < 1) return usage();
    } else if (arg == "--repeat" && hasValue) {
      repeat = std::atoi(argv[++i]);
      if (repeat < 1) return usage();
    } else if (arg == "--dir" && hasValue) {
      parent = argv[++i];
    } else {
      return usage();
    }
  }
  try {
    TempFolder folder(parent);
    const std::filesystem::path sources = folder.path() / "src";
    std::filesystem::create_directory(sources);
    const std::vector<std::string> names = generatePrograms(sources, count);
    for (const char* out : {"one", "loop", "single"}) {
      std::filesystem::create_directory(folder.path() / out);
    }
    const std::string binary = QUORLEN_BINARY;

    std::vector<std::string> command = {binary, "convert", "-j", std::to_string(jobs)};
    for (const std::string& name : names) command.push_back(name);
    command.push_back("../one");
    // The best of `repeat` runs: the machine may be busy with other work.
    Timing one{1e300, 0};
    for (int i = 0; i < repeat; ++i) {
      std::filesystem::remove_all(folder.path() / "one");
      std::filesystem::create_directory(folder.path() / "one");
      const Timing run = timed(sources, command);
      if (run.wall < one.wall) one = run;
    }

    const double loop =
        timed(sources,
              {"/bin/sh", "-c",
               "for f in TEXT*.txt PROG*.8xp; do \"$0\" convert \"$f\" ../loop; done", binary})
            .wall;

    // The same without writing (check): how the conversions alone go side by side, apart from
    // the folder that every target of the one command goes into.
    std::vector<std::string> checking = {binary, "check", "-j", std::to_string(jobs)};
    checking.insert(checking.end(), names.begin(), names.end());
    Timing check{1e300, 0};
    for (int i = 0; i < repeat; ++i) {
      const Timing run = timed(sources, checking);
      if (run.wall < check.wall) check = run;
    }

    // Each program alone, in this process: what one conversion costs without a process, with
    // its target and without.
    double sum = 0;
    double checkSum = 0;
    NoReport report;
    HostFiles files;  // the command's own reading and writing
    for (const std::string& name : names) {
      CollectionPlan plan;
      plan.sources = {(sources / name).string()};
      plan.place = TargetPlace::kFolder;
      plan.targetPath = (folder.path() / "single").string();
      plan.jobs = 1;
      auto start = Clock::now();
      runCollection(plan, files, report);
      sum += seconds(Clock::now() - start);
      plan.place = TargetPlace::kNowhere;
      start = Clock::now();
      runCollection(plan, files, report);
      checkSum += seconds(Clock::now() - start);
    }

    const bool same = sameFolders(folder.path() / "one", folder.path() / "loop") &&
                      sameFolders(folder.path() / "one", folder.path() / "single");
    const double speedUp = loop / one.wall;
    const double overSum = one.wall / (sum / jobs);
    // The processors the command had on average: fewer than its jobs on a busy machine.
    const double busy = one.processor / one.wall;
    std::printf("%d programs of 1 to 200 lines, .txt and .8xp mixed, %u jobs\n", count, jobs);
    std::printf(
        "one command, best of %d          %8.3f s  (%.2f s of processor time: %.1f "
        "processors busy)\n",
        repeat, one.wall, one.processor, busy);
    std::printf("shell loop, one per program    %8.3f s  (%.1f times the one command)\n", loop,
                speedUp);
    std::printf(
        "sum of single conversions      %8.3f s  (/ %u jobs = %.3f s: one command %.2f "
        "times that; / %.1f busy = %.3f s: %.2f times)\n",
        sum, jobs, sum / jobs, overSum, busy, sum / busy, one.wall / (sum / busy));
    std::printf(
        "check, nothing written, best   %8.3f s  (%.2f s of processor time; the sum of single "
        "checks %.3f s / %u jobs = %.3f s: %.2f times that)\n",
        check.wall, check.processor, checkSum, jobs, checkSum / jobs,
        check.wall / (checkSum / jobs));
    std::printf("targets %s\n", same ? "equal" : "DIFFER");
    if (!same || speedUp < kLeastSpeedUp || overSum > kMostOverSum) {
      std::printf("FAIL\n");
      return 1;
    }
    std::printf("ok\n");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "collection: %s\n", e.what());
    return 1;
  }
}
