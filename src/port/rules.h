// The rules of the translation by their ids, in the order of port/rules/list.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "port/rules/list.h"

namespace quorlen::port {

struct Rule;

#define QUORLEN_RULE_ID(name, Name) k##Name,
enum class RuleId : std::uint8_t { QUORLEN_RULES(QUORLEN_RULE_ID) };
#undef QUORLEN_RULE_ID

#define QUORLEN_RULE_COUNT(name, Name) +1
constexpr std::size_t kRuleCount = 0 QUORLEN_RULES(QUORLEN_RULE_COUNT);
#undef QUORLEN_RULE_COUNT

// Every rule, in the order they apply.
std::span<const Rule* const> rules();

const Rule& rule(RuleId id);

}  // namespace quorlen::port
