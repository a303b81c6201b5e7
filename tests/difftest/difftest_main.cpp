// difftest SOURCE [--keys FILE] [--seed N] [--steps N] [--strict]
//
// Translates SOURCE (program text or a TI-83 Plus program or group file) as `quorlen convert`
// does, runs the source and its translation on the same keys and random stream, and prints
// "same" (status 0), the first difference (status 1), or what it cannot run (status 2). Without
// --keys the keys are drawn from the seed: those the program compares getKey with, and ENTER;
// typed values are small whole numbers.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "convert/program_source.h"
#include "support/difftest/differential.h"
#include "support/difftest/keys_file.h"

namespace {

constexpr const char* kUsage =
    "usage: difftest SOURCE [--keys FILE] [--seed N] [--steps N] [--strict]\n";

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool number(const char* text, std::uint64_t& out) {
  char* end = nullptr;
  const unsigned long long n = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0' || text[0] == '-') return false;
  out = n;
  return true;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quorlen;
  std::string sourcePath;
  difftest::CheckOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool valued = arg == "--keys" || arg == "--seed" || arg == "--steps";
    if (valued && i + 1 >= argc) {
      std::cerr << "difftest: " << arg << " needs a value\n" << kUsage;
      return 2;
    }
    if (arg == "--keys") {
      std::string text, error;
      if (!readFile(argv[++i], text)) {
        std::cerr << "difftest: cannot read " << argv[i] << "\n";
        return 2;
      }
      const auto keys = difftest::readKeys(text, error);
      if (!keys) {
        std::cerr << "difftest: " << argv[i] << ", " << error << "\n";
        return 2;
      }
      options.keys = *keys;
    } else if (arg == "--seed" || arg == "--steps") {
      std::uint64_t n = 0;
      if (!number(argv[++i], n) || (arg == "--steps" && (n == 0 || n > 100000000))) {
        std::cerr << "difftest: " << arg << " takes a whole number, not " << argv[i] << "\n";
        return 2;
      }
      if (arg == "--seed") {
        options.seed = n;
      } else {
        options.steps = static_cast<long>(n);
      }
    } else if (arg == "--strict") {
      options.strict = true;
    } else if (arg == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      std::cerr << "difftest: no option " << arg << "\n" << kUsage;
      return 2;
    } else if (sourcePath.empty()) {
      sourcePath = arg;
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (sourcePath.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  std::string bytes;
  if (!readFile(sourcePath, bytes)) {
    std::cerr << "difftest: cannot read " << sourcePath << "\n";
    return 2;
  }
  const std::string program = programNameOfPath(sourcePath);
  SourcePrograms programs = programsOf(std::move(bytes), SourceName{sourcePath, program});
  if (programs.error || programs.programs.empty()) {
    std::cout << "unsupported: " << sourcePath << " holds no program"
              << (programs.error ? ": " + programs.error->text : "") << "\n";
    return 2;
  }
  // Every program of the source, for the prgm calls of the first.
  std::map<std::string, std::string> ti83, ti89;
  std::set<long> warned;
  for (std::size_t i = 0; i < programs.programs.size(); ++i) {
    ProgramSource& p = programs.programs[i];
    if (p.error) {
      std::cout << "unsupported: " << p.displayName << ": " << p.error->text << "\n";
      return 2;
    }
    const difftest::Translated t = difftest::translate(p.text, p.programName, p.fromProgramFile);
    if (!t.converted) {
      std::cout << "unsupported: the translation of " << p.displayName << " gives errors\n";
      for (const std::string& m : t.messages) std::cout << "  " << m << "\n";
      return 2;
    }
    ti83[p.targetName] = p.text;
    ti89[lower(p.targetName)] = t.text;
    if (i == 0) warned = t.warnedLines;
  }
  const difftest::Verdict v =
      difftest::compareRuns(ti83, ti89, programs.programs[0].targetName, warned, options);
  std::cout << v.report << (v.report.empty() || v.report.back() != '\n' ? "\n" : "");
  switch (v.kind) {
    case difftest::Verdict::Kind::kSame:
      return 0;
    case difftest::Verdict::Kind::kDifferent:
      return 1;
    case difftest::Verdict::Kind::kUnsupported:
      return 2;
  }
  return 2;
}
