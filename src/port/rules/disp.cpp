// Disp and its pad.
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

bool statement(Context& c) {
  const bool pause = c.st.command == code::kPause;
  if (c.st.command != code::kDisp && !pause) return false;
  std::vector<NodeId>& a = c.st.args;
  // Pause shows its one value as Disp does.
  if (pause && (a.size() != 1 || c.e[a[0]].type != Type::kString)) return false;
  if (a.empty()) {
    c.emit("Disp");
    return true;
  }
  // The TI-83 Plus's 16 columns, centred on the I/O screen.
  const std::string pad(static_cast<std::size_t>(modelFacts(c.state.options.model).homePad()), ' ');
  // The conversion pads every first item of Disp; a number there is an error on the TI-89.
  if (pause || c.e[a[0]].type != Type::kString) c.note(RuleId::kDisp);
  // Each text stands on its own line at the left, where the pad puts column 1 of the TI-83
  // Plus; a number is left as it is.
  for (NodeId& item : a) {
    Node& node = c.e[item];
    if (node.kind == NodeKind::kString) {
      node.text.insert(0, pad);
    } else if (node.type == Type::kString) {
      Node spaces;
      spaces.kind = NodeKind::kString;
      spaces.type = Type::kString;
      spaces.text = pad;
      item = c.binary(Op::kConcat, c.e.add(std::move(spaces)), item);
    }
  }
  c.emit((pause ? "Pause " : "Disp ") + joinArguments(c, 0));
  return true;
}

constexpr RuleExample kExamples[] = {
    {"Disp \"X=\",X", "Disp \"     X=\",x\n"},
    {"Disp Str1,A", "Disp \"     \"&str1,a\n"},
    {"Disp A", "Disp a\n"},
    {"Disp A,\"B\",Str1", "Disp a,\"     B\",\"     \"&str1\n"},  // every text
    {"Pause \"HI\"", "Pause \"     HI\"\n"},
    // the TI-92 Plus and Voyage 200: 40 columns, so 12 on each side of the 16
    {"Disp \"X=\",X", "Disp \"            X=\",x\n", {}, {}, true, Model::kTi92Plus},
    {"Disp Str1", "Disp \"            \"&str1\n", {}, {}, true, Model::kVoyage200},
};

// The tokens of the table's "rule" kind that it writes.
constexpr TokenCode kTokens[] = {code::kDisp};

}  // namespace

extern const Rule disp{
    .name = "disp",
    .does = "the five-space pad before each item that is a string, and before the text of Pause",
    .why =
        "the conversion pads every first item, and a string joined to a number is an error "
        "on the TI-89",
    .writes = "Disp with the pad before each item that is a string",
    .examples = kExamples,
    .tokens = kTokens,
    .statement = statement,
};

}  // namespace quorlen::port::unit
