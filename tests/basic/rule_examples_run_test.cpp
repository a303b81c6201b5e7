// Every rule of the translation has programs whose source and translation run alike: the
// examples of its table, each run through the differential check on keys from two seeds. An
// example is a statement and what it needs before it; one that stops the TI-83 Plus with an
// error there (a list it reads was never stored) shows nothing to compare and is left out.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "port/rule.h"
#include "port/rules.h"
#include "support/difftest/differential.h"

namespace quorlen::difftest {
namespace {

// A statement's example with the statements before it that it needs, one a line.
std::string programOf(const port::RuleExample& e) {
  std::string text;
  if (!e.context.empty()) text = std::string(e.context) + "\n";
  text += e.source;
  for (char& c : text) {
    if (c == ':') c = '\n';
  }
  return text;
}

// A difference found and not mended (its program is in tests/basic/seeds/open/): ΔX is a step
// of the TI-89's 159 pixels.
bool open(const std::string& program) {
  return program.find("\xCE\x94X") != std::string::npos;
}

// Rules whose examples all carry a warning, call other programs, or are no translation at all.
bool withoutRun(const std::string& rule) {
  return rule == "reading" || rule == "programs" || rule == "repair";
}

TEST(RuleExamplesRun, EveryRuleHasExamplesThatRunAlike) {
  std::map<std::string, int> alike;
  std::string report;
  for (const port::Rule* rule : port::rules()) {
    alike[std::string(rule->name)];
    for (const port::RuleExample& e : rule->examples) {
      if (e.model != Model::kTi89 || !e.warnings.empty() || !e.renames.empty()) continue;
      const std::string program = programOf(e);
      if (open(program)) continue;
      bool same = true;
      bool ran = true;
      for (std::uint64_t seed = 1; seed <= 2; ++seed) {
        CheckOptions options;
        options.seed = seed;
        options.steps = 2000;
        const Verdict v = checkProgram(program, options);
        if (v.kind == Verdict::Kind::kUnsupported || v.ti83Error) ran = false;
        if (v.kind == Verdict::Kind::kDifferent && !v.warned && !v.ti83Error) {
          same = false;
          report += std::string(rule->name) + ": " + program + "\n" + v.report + "\n";
        }
      }
      if (ran && same) ++alike[std::string(rule->name)];
    }
  }
  EXPECT_EQ(report, "") << "examples whose runs part";
  for (const auto& [name, count] : alike) {
    if (withoutRun(name)) continue;
    EXPECT_GT(count, 0) << "the rule " << name << " has no example that runs alike";
  }
  EXPECT_GE(alike.size(), 16u);
}

}  // namespace
}  // namespace quorlen::difftest
