/*
 * Expands the one rule list twice, into declarations and then into a table of their addresses, so
 * that a RuleId, numbered from the same list, is the index of its rule.
 */
#include "port/rules.h"

#include <array>

#include "port/rule.h"

namespace quorlen::port {

namespace unit {
#define QUORLEN_RULE_DECLARATION(name, Name) extern const Rule name;
QUORLEN_RULES(QUORLEN_RULE_DECLARATION)
#undef QUORLEN_RULE_DECLARATION
}  // namespace unit

namespace {

#define QUORLEN_RULE_ADDRESS(name, Name) &unit::name,
constexpr std::array<const Rule*, kRuleCount> kRules = {QUORLEN_RULES(QUORLEN_RULE_ADDRESS)};
#undef QUORLEN_RULE_ADDRESS

}  // namespace

std::span<const Rule* const> rules() {
  return kRules;
}

const Rule& rule(RuleId id) {
  return *kRules[static_cast<std::size_t>(id)];
}

}  // namespace quorlen::port
