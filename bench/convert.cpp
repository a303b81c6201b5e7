// Converts generated programs on the real disk and compares the time with plain channel copies.
//
//   convert                      10,000, 100,000 and 1,000,000 statements
//   convert --statements N       one size (may be given more than once)
//   convert --check-linear       100,000 and 1,000,000; fails when the cost per statement at
//                                1,000,000 is over 1.5 times that at 100,000, or the peak memory
//                                is over 16 MiB
//   --repeat R                   best of R runs per size (default 3)
//   --dir PATH                   where the temporary folder goes (default: the system's)
//
// The baseline copies the same bytes as many times as the conversion passes them, line by line
// through readLine/writeLine: the source-sized data twice (splitter, first pass) and the
// target-sized data five times (second pass, copy back, listing, copy step, final display).

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/channels.h"
#include "base/console.h"
#include "base/drive.h"
#include "base/errors.h"
#include "base/keys.h"
#include "base/random.h"
#include "interactive/run_order.h"
#include "passes/run_state.h"
#include "program.h"

namespace {

using namespace quorlen;
using bench::generateProgram;
using bench::TempFolder;
using Clock = std::chrono::steady_clock;

constexpr double kMaxGrowth = 1.5;
constexpr long kMaxPeakKib = 16 * 1024;

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// One conversion with the console model and no terminal; returns its time.
double convertOnce(Drive& drive) {
  ScriptedKeys keys("x");
  RunOnDrive run(drive, keys);
  Channels& channels = run.channels;
  RunState& state = run.state;
  state.outputName = "OUT";
  state.inputName = "PROG";
  const auto start = Clock::now();
  int status = -1;
  try {
    convertAndShowProgram(state);
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  channels.closeAll();
  const auto stop = Clock::now();
  if (status != kExitFinished) {
    throw std::runtime_error("the conversion ended with status " + std::to_string(status));
  }
  return seconds(stop - start);
}

void copyFile(Channels& channels, const std::string& from, const std::string& to) {
  channels.openInput(from, 1);
  channels.openOutput(to, 2);
  while (!channels.atEnd(1)) channels.writeLine(2, channels.readLine(1));
  channels.closeChannels({1, 2});
}

// The same bytes, the same number of times, through the channels.
double baselineOnce(Drive& drive) {
  Channels channels(drive);
  const auto start = Clock::now();
  copyFile(channels, "c:\\PROG.txt", "c:\\B1.txt");
  copyFile(channels, "c:\\B1.txt", "c:\\B2.txt");
  copyFile(channels, "c:\\OUT.txt", "c:\\B3.txt");
  copyFile(channels, "c:\\B3.txt", "c:\\B4.txt");
  copyFile(channels, "c:\\B4.txt", "c:\\B3.txt");
  copyFile(channels, "c:\\B3.txt", "c:\\B4.txt");
  copyFile(channels, "c:\\B4.txt", "c:\\B3.txt");
  const auto stop = Clock::now();
  for (const char* name : {"c:\\B1.txt", "c:\\B2.txt", "c:\\B3.txt", "c:\\B4.txt"}) {
    channels.deleteFile(name);
  }
  return seconds(stop - start);
}

long peakKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // KiB on Linux
}

struct Result {
  long statements = 0;
  double sourceMib = 0;
  double targetMib = 0;
  double convert = 0;
  double baseline = 0;
};

Result measure(const std::filesystem::path& parent, long statements, int repeat) {
  TempFolder folder(parent);
  Result r;
  r.statements = generateProgram(folder.path() / "PROG.txt", statements);
  HostDrive drive(folder.path().string());
  r.convert = 1e300;
  r.baseline = 1e300;
  for (int i = 0; i < repeat; ++i) {
    r.convert = std::min(r.convert, convertOnce(drive));
    r.baseline = std::min(r.baseline, baselineOnce(drive));
  }
  r.sourceMib = static_cast<double>(std::filesystem::file_size(folder.path() / "PROG.txt")) /
                (1024.0 * 1024.0);
  r.targetMib = static_cast<double>(std::filesystem::file_size(folder.path() / "OUT.txt")) /
                (1024.0 * 1024.0);
  return r;
}

void print(const Result& r) {
  std::printf("%10ld  %8.2f  %8.2f  %9.3f  %12.0f  %10.3f  %6.2f\n", r.statements, r.sourceMib,
              r.targetMib, r.convert, static_cast<double>(r.statements) / r.convert, r.baseline,
              r.convert / r.baseline);
  std::fflush(stdout);
}

int usage() {
  std::fprintf(stderr,
               "usage: convert [--statements N]... [--check-linear] [--repeat R] [--dir PATH]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes;
  bool checkLinear = false;
  int repeat = 3;
  std::filesystem::path parent = std::filesystem::temp_directory_path();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--statements" && hasValue) {
      sizes.push_back(std::atol(argv[++i]));
      if (sizes.back() < 1) return usage();
    } else if (arg == "--repeat" && hasValue) {
      repeat = std::atoi(argv[++i]);
      if (repeat < 1) return usage();
    } else if (arg == "--dir" && hasValue) {
      parent = argv[++i];
    } else if (arg == "--check-linear") {
      checkLinear = true;
    } else {
      return usage();
    }
  }
  if (checkLinear) sizes = {100000, 1000000};
  if (sizes.empty()) sizes = {10000, 100000, 1000000};

  try {
    std::printf("%10s  %8s  %8s  %9s  %12s  %10s  %6s\n", "statements", "src MiB", "out MiB",
                "convert s", "statements/s", "baseline s", "ratio");
    std::vector<Result> results;
    for (long n : sizes) {
      results.push_back(measure(parent, n, repeat));
      print(results.back());
    }
    const long peak = peakKib();
    std::printf("peak memory: %.2f MiB (ru_maxrss %ld KiB)\n", static_cast<double>(peak) / 1024.0,
                peak);
    if (!checkLinear) return 0;

    const double small = results[0].convert / static_cast<double>(results[0].statements);
    const double large = results[1].convert / static_cast<double>(results[1].statements);
    const double growth = large / small;
    std::printf("cost per statement: %.1f ns at %ld, %.1f ns at %ld, growth %.2f (limit %.2f)\n",
                small * 1e9, results[0].statements, large * 1e9, results[1].statements, growth,
                kMaxGrowth);
    bool ok = true;
    if (growth > kMaxGrowth) {
      std::printf("FAIL: the cost per statement grows with the size\n");
      ok = false;
    }
    if (peak > kMaxPeakKib) {
      std::printf("FAIL: peak memory over 16 MiB\n");
      ok = false;
    }
    if (ok) std::printf("ok\n");
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "convert: %s\n", e.what());
    return 1;
  } catch (const ProgramEnd& end) {
    std::fprintf(stderr, "convert: the program ended with status %d\n", end.status);
    return 1;
  }
}
