// Small commands: IS>( and DS<(, prgm, DelVar, implied products, Ans.
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

struct Facts : RuleFacts {
  bool readsAns = false;
  std::optional<std::string> pendingSkip;  // the If that IS>( or DS<( puts before the next one
  long pendingSkipLine = 0;
};

Facts& facts(Translation::State& s) {
  return s.facts<Facts>(RuleId::kSmall);
}

void survey(Translation::State& s, std::span<const Lexeme> x) {
  for (const Lexeme& l : x) {
    if (l.code == code::kAns) facts(s).readsAns = true;
  }
}

// The test of IS>( or DS<( goes before the statement after it, which it skips.
void before(Context& c) {
  Facts& f = facts(c.state);
  if (!f.pendingSkip) return;
  std::string skip = std::move(*f.pendingSkip);
  f.pendingSkip.reset();
  const TokenCode k = c.st.command;
  if (k == code::kThen || k == code::kElse || k == code::kEnd || opensBlock(c.st)) {
    Context earlier(c.state, c.text, f.pendingSkipLine, c.out);
    earlier.warn(RuleId::kSmall,
                 "IS>( and DS<( skip the next statement, which here is a block's; the skip is "
                 "left out");
  } else {
    c.guard(std::move(skip), f.pendingSkipLine);
  }
}

NodeId rewrite(Context& c, NodeId id) {
  Node& n = c.e[id];
  if (n.kind == NodeKind::kBinary && n.op == Op::kImplied) {
    // 2X reads the same on the TI-89; AB, A(B) and 4AC do not.
    if (c.e[c.e.child(id, 0)].kind != NodeKind::kNumber) c.note(RuleId::kSmall);
  } else if (n.kind == NodeKind::kName && n.code == code::kAns) {
    n.text = "ans83";
    c.note(RuleId::kSmall);
  }
  return id;
}

bool statement(Context& c) {
  Statement& st = c.st;
  const std::string arrow(c.arrow());
  switch (st.command) {
    case code::kIsGreater:
    case code::kDsLess: {
      // The test goes before the next statement, so it must read as a whole.
      if (st.args.size() != 2 || holdsUnread(c)) {
        c.emit(c.escape(c.text));
        c.warn(RuleId::kSmall, "IS>( and DS<( need a variable and a value; left as written");
        return true;
      }
      const bool up = st.command == code::kIsGreater;
      const std::string v = c.print(st.args[0]);
      c.emit(v + (up ? "+1" : "-1") + arrow + v);
      Facts& f = facts(c.state);
      f.pendingSkip =
          "If " + v + (up ? "\xE2\x89\xA4" : "\xE2\x89\xA5") + c.print(value(c, st.args[1]));
      f.pendingSkipLine = c.line;
      c.note(RuleId::kSmall);
      return true;
    }
    case code::kProgram: {
      if (!isPlainName(st.rest, 8)) {
        c.emit(c.escape(c.text));
        c.warn(RuleId::kSmall, "no program name of letters and digits; left as written");
        return true;
      }
      std::string name = label(st.rest);
      c.emit(c.escape(name) + "()");
      c.note(RuleId::kSmall);
      return true;
    }
    case code::kDelVar: {
      for (NodeId x : st.args) {
        if (c.keySlot(x) >= 0) {
          c.emit("0" + arrow + c.print(x));  // a deleted real reads as 0 on the TI-83 Plus
        } else {
          c.emit("DelVar " + c.print(x));
        }
      }
      c.note(RuleId::kSmall);
      return true;
    }
    case 0: {
      if (!facts(c.state).readsAns || st.args.empty()) return false;
      // Ans: every result is kept where a later statement can read it.
      const std::string result = c.print(value(c, st.args[0]));
      if (st.target) {
        const std::string target = c.print(*st.target);
        c.emit(result + arrow + target);
        if (c.e[*st.target].kind == NodeKind::kName) c.emit(target + arrow + "ans83");
      } else {
        c.emit(result + arrow + "ans83");
      }
      c.note(RuleId::kSmall);
      return true;
    }
    default:
      return false;
  }
}

// A skip with no statement after it skips nothing.
void finish(Translation::State& s, std::vector<std::string>&) {
  facts(s).pendingSkip.reset();
}

constexpr RuleExample kExamples[] = {
    {"4AC", "4*a*c\n"},
    {"IS>(A,5:Disp 1", "a+1→a\nIf a≤5\nDisp 1\n"},
    {"prgmGAME", "game()\n"},
    {"DelVar ADelVar ʟB", "0→a\nDelVar lb\n"},
    {"getKey:If Ans=105:Stop", "k83(getKey())→ans83\nIf ans83=105\nStop\n"},
    {"IS>(A,5:End",
     "a+1→a\nEnd\n",
     {},
     "1: IS>( and DS<( skip the next statement, which here is a block's; the skip is left out "
     "[small]\n",
     false},
    {"2X→Y", "2*x→y\n", {}, {}, false},  // reads the same on the TI-89
};

// The tokens of the table's "rule" kind that it writes.
constexpr TokenCode kTokens[] = {code::kProgram, code::kDelVar, code::kIsGreater, code::kDsLess};

}  // namespace

extern const Rule small{
    .name = "small",
    .does =
        "`IS>(`/`DS<(` → a step and an `If`, `prgmNAME` → `name()`, `DelVar` split and of a "
        "letter → `0→a`, implied products, `Ans` kept in `ans83`",
    .why =
        "the TI-89 has none of these commands, reads AB as one name, and keeps no Ans of a "
        "program's statements",
    .writes = "small commands and implied products in their TI-89 form",
    .examples = kExamples,
    .tokens = kTokens,
    .survey = survey,
    .before = before,
    .rewrite = rewrite,
    .statement = statement,
    .finish = finish,
};

}  // namespace quorlen::port::unit

namespace quorlen::port {

std::optional<std::string> takeSkip(Translation::State& s, long& line) {
  auto& f = unit::facts(s);
  std::optional<std::string> skip = std::move(f.pendingSkip);
  f.pendingSkip.reset();
  line = f.pendingSkipLine;
  return skip;
}

}  // namespace quorlen::port
