// Repair: what real programs leave unbalanced and the TI-83 Plus runs happily.
//
// An End that closes no block is an error where it can be reached. One that cannot (it follows
// a Goto, Stop or Return that nothing guards, with no Lbl between) is never run on the TI-83
// Plus: it is dropped. A block still open at the end (a Goto left it, or its End was left out) is
// closed there after a Return, which keeps what the TI-83 Plus does when it runs off the end
// inside a block: the program ends. Each repair is a warning naming both lines. The translating
// conversion repairs; the exact one and the interactive run report the blocks as before.
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

struct Facts : RuleFacts {
  bool unreachable = false;  // nothing since the jump below can be reached
  long jumpLine = 0;         // the Goto, Stop or Return
  TokenCode jump = 0;
  bool dropped = false;  // the statement was an End that was dropped
  long lastLine = 0;
};

Facts& facts(Translation::State& s) {
  return s.facts<Facts>(RuleId::kRepair);
}

std::string_view jumpName(TokenCode k) {
  return k == code::kGoto ? "Goto" : k == code::kStop ? "Stop" : "Return";
}

// An End with no block open.
bool strayEnd(Context& c) {
  Facts& f = facts(c.state);
  if (!c.state.options.repair || !f.unreachable) return false;
  c.warn(RuleId::kRepair, "the End on line " + std::to_string(c.line) +
                              " closes no block and is never reached after the " +
                              std::string(jumpName(f.jump)) + " on line " +
                              std::to_string(f.jumpLine) + ": dropped");
  f.dropped = true;
  return true;
}

// After each statement: whether what follows can be reached.
void after(Context& c) {
  Facts& f = facts(c.state);
  f.lastLine = c.line;
  const TokenCode k = c.st.command;
  if (k == code::kGoto || k == code::kStop || k == code::kReturn) {
    if (!c.guardAt && c.st.ok) {
      f.unreachable = true;
      f.jump = k;
      f.jumpLine = c.line;
    }
  } else if (k == code::kLbl || k == code::kElse || (k == code::kEnd && !f.dropped)) {
    // A label is a Goto's way in; an Else or End is where a block's test goes on.
    f.unreachable = false;
  }
  f.dropped = false;
}

// The TI-89's end of a block (a Repeat is a Loop there).
std::string_view endOf(BlockKind kind) {
  return kind == BlockKind::kRepeat ? "EndLoop" : blockKind(kind).endKeyword;
}

void finish(Translation::State& s, std::vector<std::string>& out) {
  if (!s.options.repair || s.blocks.empty()) return;
  Facts& f = facts(s);
  restoreModes(s, out);
  out.emplace_back("Return");
  for (const Block& b : s.blocks) {
    s.warnings.push_back(Message{b.line, RuleId::kRepair, MessageKind::kWarning,
                                 "the " + std::string(blockKind(b.kind).sourceName) + " on line " +
                                     std::to_string(b.line) +
                                     " is never closed: closed at the end of the program (line " +
                                     std::to_string(f.lastLine) + ") after a Return"});
  }
  while (!s.blocks.empty()) {
    out.emplace_back(endOf(s.blocks.back().kind));
    s.blocks.pop_back();
  }
  // A block's test may skip to its end, and so to the end of the program.
  f.unreachable = false;
}

constexpr RuleExample kExamples[] = {
    {"Lbl 1:Goto 1:End",
     "Lbl lbl1\nGoto lbl1\n",
     {},
     "3: the End on line 3 closes no block and is never reached after the Goto on line 2: "
     "dropped [repair]\n"},
    {"While 1:Disp \"GO\"",
     "While true\nDisp \"     GO\"\nReturn\nEndWhile\n",
     {},
     "1: the While on line 1 is never closed: closed at the end of the program (line 2) after a "
     "Return [repair]\n"},
    {"For(I,1,3:If I=2:Then:Stop",
     "For i,1,3\nIf i=2 Then\nStop\nReturn\nEndIf\nEndFor\n",
     {},
     "1: the For( on line 1 is never closed: closed at the end of the program (line 4) after a "
     "Return [repair]\n"
     "2: the If … Then on line 2 is never closed: closed at the end of the program (line 4) "
     "after a Return [repair]\n"},
    // An End that can be reached stays an error; one after a guarded Goto can be reached.
    {"If A:Goto 1:End:Lbl 1", "If a≠0\nGoto lbl1\nEnd\nLbl lbl1\n", {}, {}, false},
};

}  // namespace

extern const Rule repair{
    .name = "repair",
    .does =
        "drops an `End` that closes no block after a `Goto`, `Stop` or `Return` (no `Lbl` "
        "between); closes the blocks left open at the end after a `Return`",
    .why =
        "real programs jump out of blocks and leave them open, which the TI-83 Plus runs and "
        "the TI-89 rejects",
    .writes = "mended the blocks the TI-83 Plus leaves unbalanced",
    .examples = kExamples,
    .strayEnd = strayEnd,
    .after = after,
    .finish = finish,
};

}  // namespace quorlen::port::unit

namespace quorlen::port {

bool endReachable(Translation::State& s) {
  return !unit::facts(s).unreachable;
}

}  // namespace quorlen::port
