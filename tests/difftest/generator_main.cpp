// difftest-generator [--seconds N] [--seed N] [--count N] [--keep DIR] [--verbose] [--print]
//
// Generates TI-83 Plus programs from consecutive seeds (from --seed, 1 by default) and runs each
// through the differential check, for --seconds (60 by default) or --count programs. Prints the
// counts, and each difference's seed and where the runs part; --keep writes each differing
// program (SEED.txt) and its report (SEED.report) into DIR; --print prints every program. Status 1
// when a difference came without a warned line, 0 otherwise, 2 for bad arguments.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "support/difftest/differential.h"
#include "support/difftest/generator.h"

namespace {

bool number(const char* text, std::uint64_t& out) {
  char* end = nullptr;
  const unsigned long long n = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0' || text[0] == '-') return false;
  out = n;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quorlen::difftest;
  std::uint64_t seconds = 60, seed = 1, count = 0;
  std::string keep;
  bool verbose = false;
  bool print = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--verbose" || arg == "--print") {
      (arg == "--verbose" ? verbose : print) = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::cerr << "usage: difftest-generator [--seconds N] [--seed N] [--count N] [--keep DIR] "
                   "[--verbose] [--print]\n";
      return 2;
    }
    const char* value = argv[++i];
    if (arg == "--keep") {
      keep = value;
    } else if (!number(value, arg == "--seconds" ? seconds
                              : arg == "--seed"  ? seed
                                                 : count) ||
               (arg != "--seconds" && arg != "--seed" && arg != "--count")) {
      std::cerr << "difftest-generator: " << arg << " " << value << ": not understood\n";
      return 2;
    }
  }
  if (!keep.empty()) std::filesystem::create_directories(keep);
  const auto start = std::chrono::steady_clock::now();
  const auto until = start + std::chrono::seconds(seconds);
  long programs = 0, same = 0, warned = 0, different = 0, unsupported = 0, lines = 0;
  for (std::uint64_t s = seed;; ++s) {
    if (count != 0 ? static_cast<std::uint64_t>(programs) >= count
                   : std::chrono::steady_clock::now() >= until) {
      break;
    }
    const Generated g = generateProgram(s);
    if (print) std::cout << "seed " << s << ":\n" << g.program;
    CheckOptions options;
    options.keys = g.keys;
    options.seed = s;
    const Verdict v = checkProgram(g.program, options);
    ++programs;
    for (char c : g.program) lines += c == '\n';
    switch (v.kind) {
      case Verdict::Kind::kSame:
        ++same;
        continue;
      case Verdict::Kind::kUnsupported:
        ++unsupported;
        break;
      case Verdict::Kind::kDifferent:
        ++(v.warned ? warned : different);
        break;
    }
    const std::string first = v.report.substr(0, v.report.find('\n'));
    if (verbose || (v.kind == Verdict::Kind::kDifferent && !v.warned)) {
      std::cout << "seed " << s << ": " << first << "\n";
    }
    if (!keep.empty()) {
      std::ofstream(keep + "/" + std::to_string(s) + ".txt") << g.program;
      std::ofstream(keep + "/" + std::to_string(s) + ".report") << v.report;
    }
  }
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << programs << " programs (" << lines << " lines) from seed " << seed << " in "
            << static_cast<long>(took) << " s: " << same << " same, " << warned
            << " differ after a line the translation warned about, " << different << " differ, "
            << unsupported << " unsupported\n";
  return different == 0 ? 0 : 1;
}
