// The table of translation rules: one row for each thing the TI-89 does otherwise, in the order
// of how many lines of real programs each puts right.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "port/expression.h"

namespace quorlen::port {

class Context;

enum class RuleId : std::uint8_t {
  kReading,  // not a translation: a statement the reader could not take apart
  kBrackets,
  kOutput,
  kLists,
  kGraph,
  kKeys,
  kConditions,
  kRepeat,
  kLabels,
  kText,
  kRandom,
  kStrings,
  kDisp,
  kMatrices,
  kSmall,
  kCharacters,
};
constexpr std::size_t kRuleCount = 16;

struct Rule {
  RuleId id;
  std::string_view name;     // as warnings and notes end: "[keys]"
  std::string_view matches;  // what it looks for
  std::string_view writes;   // what it writes instead (the note of --verbose)
  std::string_view mustNot;  // where it leaves a statement alone
  std::string_view example;  // TI-83 Plus -> TI-89
  // Rewrites one node of an expression after its children (returns the node to use), or null.
  NodeId (*rewrite)(Context&, NodeId);
  // Writes a whole statement it takes (returns false when it does not take it), or null.
  bool (*statement)(Context&);
};

// Every rule, in the order they apply.
const std::array<Rule, kRuleCount>& rules();

const Rule& rule(RuleId id);

}  // namespace quorlen::port
