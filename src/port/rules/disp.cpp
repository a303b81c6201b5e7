// Disp and its pad.
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

constexpr std::string_view kPad = "     ";

bool statement(Context& c) {
  if (c.st.command != code::kDisp) return false;
  std::vector<NodeId>& a = c.st.args;
  if (a.empty()) {
    c.emit("Disp");
    return true;
  }
  Node& first = c.e[a[0]];
  // The conversion pads every first item; a number there is an error on the TI-89.
  if (first.type != Type::kString) c.note(RuleId::kDisp);
  if (first.kind == NodeKind::kString) {
    first.text.insert(0, kPad);
  } else if (first.type == Type::kString) {
    Node pad;
    pad.kind = NodeKind::kString;
    pad.type = Type::kString;
    pad.text = std::string(kPad);
    a[0] = c.binary(Op::kConcat, c.e.add(std::move(pad)), a[0]);
  }
  c.emit("Disp " + joinArguments(c, 0));
  return true;
}

constexpr RuleExample kExamples[] = {
    {"Disp \"X=\",X", "Disp \"     X=\",x\n"},
    {"Disp Str1,A", "Disp \"     \"&str1,a\n"},
    {"Disp A", "Disp a\n"},
};

// The tokens of the table's "rule" kind that it writes.
constexpr TokenCode kTokens[] = {code::kDisp};

}  // namespace

extern const Rule disp{
    .name = "disp",
    .does = "the five-space pad only before a first item that is a string",
    .why =
        "the conversion pads every first item, and a string joined to a number is an error "
        "on the TI-89",
    .writes = "Disp with the pad only before a first item that is a string",
    .examples = kExamples,
    .tokens = kTokens,
    .statement = statement,
};

}  // namespace quorlen::port::unit
