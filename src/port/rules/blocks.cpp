// Blocks: a guard over a statement that became several lines guards them all.
//
// A one-line If guards the one statement after it, and IS>( and DS<( skip the one after them; on
// the TI-89 the If in front of it guards one line too. When the translation writes that
// statement as several lines (N→dim(L₁), DelVar ADelVar B, a Stop that gives the modes back, a
// text that goes on over the next rows), the guard becomes If … Then over them, closed by EndIf.
// A Menu( is its dialog and its jumps: the translation itself (Translation::menuLine) closes the
// If … Then before it with an EndIf after them.
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

// After the statement: its lines from the guard on.
void after(Context& c) {
  if (!c.guardAt) return;
  const std::size_t guard = *c.guardAt;
  const TokenCode k = c.st.command;
  // A block's own statements keep their lines as they are; an If after the guard waits for the
  // statement it guards, which the guard then guards too.
  if (k == code::kIf || k == code::kThen || k == code::kElse || k == code::kEnd ||
      opensBlock(c.st) || c.out.size() <= guard + 2) {
    return;
  }
  c.out[guard] += " Then";
  c.emit("EndIf");
  c.note(RuleId::kBlocks);
}

constexpr RuleExample kExamples[] = {
    {"If A:N→dim(L₁)", "If a≠0 Then\nIf getType(l1)=\"NONE\"\n{}→l1\nrsz83(l1,n)→l1\nEndIf\n"},
    {"If A:DelVar BDelVar C", "If a≠0 Then\n0→b\n0→c\nEndIf\n"},
    {"IS>(A,5):DelVar BDelVar C", "a+1→a\nIf a≤5 Then\n0→b\n0→c\nEndIf\n"},
    {"If K=45:Stop",
     "If k=45 Then\nsetMode(\"Exact/Approx\",approx83)\nsetMode(\"Display "
     "Digits\",digits83)\nStop\nEndIf\n",
     "Disp K"},
    // One line stays under the one-line If.
    {"If A:DelVar B", "If a≠0\n0→b\n", {}, {}, false},
};

}  // namespace

extern const Rule blocks{
    .name = "blocks",
    .does =
        "a one-line `If` (or the skip of `IS>(`, `DS<(`) whose statement becomes several "
        "lines guards them all: `If … Then` … `EndIf`",
    .why = "on the TI-89 a one-line If guards only the one line after it",
    .writes = "the If over several lines became If … Then … EndIf",
    .examples = kExamples,
    .after = after,
    .exactAlreadyRight = [](std::string_view, bool) { return true; },
};

}  // namespace quorlen::port::unit
