// Repeat … End, whose body runs before its test.
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

bool statement(Context& c) {
  if (c.st.command != code::kRepeat) return false;
  Block block{BlockKind::kRepeat, {}, c.line};
  if (!c.st.args.empty()) c.printTo(condition(c, c.st.args[0]), block.condition);
  // Its End writes the test: a part of it left as written is warned of there too.
  block.unread = holdsUnread(c);
  c.state.blocks.push_back(std::move(block));
  c.emit("Loop");
  c.note(RuleId::kRepeat);
  return true;
}

constexpr RuleExample kExamples[] = {
    {"Repeat K:End", "Loop\nIf k≠0\nExit\nEndLoop\n"},
    {"Repeat A>5:A+1→A:End", "Loop\na+1→a\nIf a>5\nExit\nEndLoop\n"},
};

// The tokens of the table's "rule" kind that it writes.
constexpr TokenCode kTokens[] = {code::kRepeat};

}  // namespace

extern const Rule repeat{
    .name = "repeat",
    .does = "`Repeat C` … `End` → `Loop` … `If C` / `Exit` / `EndLoop` (the body runs first)",
    .why = "the TI-89 has no loop that tests at its end",
    .writes = "Repeat became Loop … If C / Exit / EndLoop",
    .examples = kExamples,
    .tokens = kTokens,
    .statement = statement,
};

}  // namespace quorlen::port::unit
