// The convert command against the headless interactive run, on the same generated program and
// in one run: each as the built program in a process of its own, on the real disk. convert runs
// twice: --exact (the interactive run's conversion) and translating for the TI-89.
//
//   convert_command                  1,000,000 statements
//   convert_command --statements N   another size
//   --repeat R                       best of R runs of each (default 3)
//   --dir PATH                       where the temporary folder goes (default: the system's)
//   convert_command --check-memory   convert alone (--exact and translating), from a program
//                                    text file to a .txt file: fails when its peak memory is
//                                    over 16 MiB at 1,000,000 statements or over 64 MiB at
//                                    10,000,000
//
// Fails (status 1) when the targets of convert --exact and of the interactive run differ, or
// when translating takes more than 1.5 times as long as --exact. --exact is shown beside the
// interactive run but not held to it: its warnings come from the whole translation, which the
// interactive run does not do.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "program.h"

extern char** environ;

namespace {

using namespace quorlen::bench;
using Clock = std::chrono::steady_clock;

// Runs the program in `folder` with stdin from `input` (a file), stdout and stderr on /dev/null;
// returns its time, and throws unless it ends with status 0. `peakKib` gets its peak memory.
double timed(const std::filesystem::path& folder, std::vector<std::string> args,
             const std::string& input, long* peakKib = nullptr) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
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
  if (peakKib != nullptr) *peakKib = usage.ru_maxrss;  // KiB on Linux
  const auto stop = Clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(args[1] + " ended with status " + std::to_string(status));
  }
  return std::chrono::duration<double>(stop - start).count();
}

std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int usage() {
  std::fprintf(stderr,
               "usage: convert_command [--statements N] [--repeat R] [--check-memory] [--dir "
               "PATH]\n");
  return 2;
}

// convert of a program text file to a .txt file reads the source as it converts it, so its
// memory stays within a bound however long the program is, --exact or translating.
int checkMemory(const std::filesystem::path& parent) {
  struct Size {
    long statements;
    long maxKib;
  };
  bool ok = true;
  for (const Size size : {Size{1000000, 16 * 1024}, Size{10000000, 64 * 1024}}) {
    TempFolder folder(parent);
    const long written = generateProgram(folder.path() / "PROG.txt", size.statements);
    for (const bool exact : {true, false}) {
      std::vector<std::string> args = {QUORLEN_BINARY, "convert", "PROG.txt", "OUT.txt"};
      if (exact) args.insert(args.begin() + 2, "--exact");
      long peak = 0;
      const double seconds = timed(folder.path(), args, "/dev/null", &peak);
      const bool within = peak <= size.maxKib;
      ok = ok && within;
      std::printf("%ld statements%s: %.3f s, peak memory %.2f MiB (at most %ld MiB) %s\n", written,
                  exact ? ", --exact" : ", translated", seconds, static_cast<double>(peak) / 1024.0,
                  size.maxKib / 1024, within ? "ok" : "OVER");
    }
  }
  std::printf(ok ? "ok\n" : "FAIL\n");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  long statements = 1000000;
  int repeat = 3;
  std::filesystem::path parent = std::filesystem::temp_directory_path();
  bool memory = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--check-memory") {
      memory = true;
    } else if (arg == "--statements" && hasValue) {
      statements = std::atol(argv[++i]);
      if (statements < 1) return usage();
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
    if (memory) return checkMemory(parent);
    TempFolder folder(parent);
    const long written = generateProgram(folder.path() / "PROG.txt", statements);
    std::filesystem::create_directory(folder.path() / "cmd");
    const std::string keys = (folder.path() / "keys").string();
    std::ofstream(keys, std::ios::binary) << "OUT\rPROG\rx";
    const std::string binary = QUORLEN_BINARY;

    double interactive = 1e300;
    double command = 1e300;
    double translating = 1e300;
    for (int i = 0; i < repeat; ++i) {
      interactive = std::min(interactive, timed(folder.path(), {binary}, keys));
      command = std::min(
          command, timed(folder.path(), {binary, "convert", "--exact", "PROG.txt", "cmd/OUT.txt"},
                         "/dev/null"));
      translating = std::min(
          translating,
          timed(folder.path(), {binary, "convert", "PROG.txt", "cmd/T89.txt"}, "/dev/null"));
    }
    const bool same =
        contents(folder.path() / "OUT.txt") == contents(folder.path() / "cmd/OUT.txt");
    std::printf("%ld statements, best of %d\n", written, repeat);
    std::printf("headless interactive run  %8.3f s\n", interactive);
    std::printf("quorlen convert --exact   %8.3f s  (%.2f of the interactive run)\n", command,
                command / interactive);
    std::printf("quorlen convert           %8.3f s  (%.2f of --exact, at most 1.50)\n", translating,
                translating / command);
    std::printf("targets %s\n", same ? "equal" : "DIFFER");
    if (!same || translating > 1.5 * command) {
      std::printf("FAIL\n");
      return 1;
    }
    std::printf("ok\n");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "convert_command: %s\n", e.what());
    return 1;
  }
}
