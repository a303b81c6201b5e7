// The differential check on generated programs and on arbitrary ones.
//
// Checked: a program the generator makes from the input's first eight bytes (as its seed) runs
// alike as its source and its translation, or parts after a line the translation warned about;
// and the rest of the input, read as TI-83 Plus program text, goes through the translation and
// both interpreters without a crash or a hang (whatever the verdict).
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "support/difftest/differential.h"
#include "support/difftest/generator.h"

using namespace quorlen::difftest;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint64_t seed = 0;
  std::memcpy(&seed, data, size < sizeof seed ? size : sizeof seed);
  const Generated g = generateProgram(seed);
  CheckOptions options;
  options.keys = g.keys;
  options.seed = seed;
  // A thousand TI-83 Plus steps keep a run of the translation (60 times as many, for a program
  // that loops without waiting, such as one that grows a string) within the fuzzer's memory and
  // time under the sanitizers.
  options.steps = 1000;
  const Verdict v = checkProgram(g.program, options);
  if (v.kind == Verdict::Kind::kDifferent && !v.warned) {
    std::fprintf(stderr, "%s\n%s\n", g.program.c_str(), v.report.c_str());
  }
  FUZZ_CHECK(v.kind != Verdict::Kind::kDifferent || v.warned);
  FUZZ_CHECK(v.kind != Verdict::Kind::kUnsupported);
  if (size > sizeof seed) {
    const std::string text(reinterpret_cast<const char*>(data) + sizeof seed, size - sizeof seed);
    CheckOptions any;
    any.seed = seed;
    any.steps = 2000;
    const Verdict w = checkProgram(text, any);
    FUZZ_CHECK(!w.report.empty());
  }
  return 0;
}
