// Disp and its pad.
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

bool statement(Context& c) {
  if (c.st.command != code::kDisp) return false;
  std::vector<NodeId>& a = c.st.args;
  if (a.empty()) {
    c.emit("Disp");
    return true;
  }
  // The TI-83 Plus's 16 columns, centred on the I/O screen.
  const std::string pad(static_cast<std::size_t>(modelFacts(c.state.options.model).homePad()), ' ');
  Node& first = c.e[a[0]];
  // The conversion pads every first item; a number there is an error on the TI-89.
  if (first.type != Type::kString) c.note(RuleId::kDisp);
  if (first.kind == NodeKind::kString) {
    first.text.insert(0, pad);
  } else if (first.type == Type::kString) {
    Node spaces;
    spaces.kind = NodeKind::kString;
    spaces.type = Type::kString;
    spaces.text = pad;
    a[0] = c.binary(Op::kConcat, c.e.add(std::move(spaces)), a[0]);
  }
  c.emit("Disp " + joinArguments(c, 0));
  return true;
}

constexpr RuleExample kExamples[] = {
    {"Disp \"X=\",X", "Disp \"     X=\",x\n"},
    {"Disp Str1,A", "Disp \"     \"&str1,a\n"},
    {"Disp A", "Disp a\n"},
    // the TI-92 Plus and Voyage 200: 40 columns, so 12 on each side of the 16
    {"Disp \"X=\",X", "Disp \"            X=\",x\n", {}, {}, true, Model::kTi92Plus},
    {"Disp Str1", "Disp \"            \"&str1\n", {}, {}, true, Model::kVoyage200},
};

}  // namespace

extern const Rule disp{
    .name = "disp",
    .does = "the five-space pad only before a first item that is a string",
    .why =
        "the conversion pads every first item, and a string joined to a number is an error "
        "on the TI-89",
    .writes = "Disp with the pad only before a first item that is a string",
    .examples = kExamples,
    .statement = statement,
};

}  // namespace quorlen::port::unit
