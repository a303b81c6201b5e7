// Disp and its pad.
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

// The TI-83 Plus's 16 columns, centred on the I/O screen.
std::string pad(const Context& c) {
  return std::string(static_cast<std::size_t>(modelFacts(c.state.options.model).homePad()), ' ');
}

NodeId literal(Context& c, std::string text) {
  Node n;
  n.kind = NodeKind::kString;
  n.type = Type::kString;
  n.text = std::move(text);
  return c.e.add(std::move(n));
}

// A text with the pad in front: a literal's own text, else the pad joined to it.
void padText(Context& c, NodeId& item, const std::string& spaces) {
  Node& node = c.e[item];
  if (node.kind == NodeKind::kString) {
    node.text.insert(0, spaces);
  } else if (node.type == Type::kString) {
    item = c.binary(Op::kConcat, literal(c, spaces), item);
  }
}

// Input's prompt starts where Disp's texts start; with none it is "?", as on the TI-83 Plus.
void prepare(Context& c) {
  std::vector<NodeId>& a = c.st.args;
  if (c.st.command != code::kInput || a.empty() || a.size() > 2) return;
  if (a.size() == 1) {
    a.insert(a.begin(), literal(c, "?"));
  } else if (c.e[a[0]].type != Type::kString) {
    return;
  }
  padText(c, a[0], pad(c));
  c.note(RuleId::kDisp);
}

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
  const std::string spaces = pad(c);
  // The conversion pads every first item of Disp; a number there is an error on the TI-89.
  if (pause || c.e[a[0]].type != Type::kString) c.note(RuleId::kDisp);
  // Each text stands on its own line at the left, where the pad puts column 1 of the TI-83
  // Plus; a number is left as it is.
  for (NodeId& item : a) padText(c, item, spaces);
  c.emit((pause ? "Pause " : "Disp ") + joinArguments(c, 0));
  return true;
}

constexpr RuleExample kExamples[] = {
    {"Disp \"X=\",X", "Disp \"     X=\",x\n"},
    {"Disp Str1,A", "Disp \"     \"&str1,a\n"},
    {"Disp A", "Disp a\n"},
    {"Disp A,\"B\",Str1", "Disp a,\"     B\",\"     \"&str1\n"},  // every text
    {"Pause \"HI\"", "Pause \"     HI\"\n"},
    // Input's prompt, "?" where it has none, and a string's
    {"Input \"AGE?\",A:Input A", "Input \"     AGE?\",a\nInput \"     ?\",a\n"},
    {"Input Str1,A:Input \"NAME?\",Str2", "Input \"     \"&str1,a\nInputStr \"     NAME?\",str2\n"},
    // must not apply: Input alone shows the graph
    {"Input", "Input\n", {}, {}, false},
    // the TI-92 Plus and Voyage 200: 40 columns, so 12 on each side of the 16
    {"Disp \"X=\",X", "Disp \"            X=\",x\n", {}, {}, true, Model::kTi92Plus},
    {"Disp Str1", "Disp \"            \"&str1\n", {}, {}, true, Model::kVoyage200},
};

// The tokens of the table's "rule" kind that it writes.
constexpr TokenCode kTokens[] = {code::kDisp};

}  // namespace

extern const Rule disp{
    .name = "disp",
    .does =
        "the five-space pad before each item that is a string, before the text of Pause and "
        "before the prompt of `Input` (`\"?\"` where it has none)",
    .why =
        "the conversion pads every first item, and a string joined to a number is an error "
        "on the TI-89",
    .writes = "Disp with the pad before each item that is a string",
    .examples = kExamples,
    .tokens = kTokens,
    .prepare = prepare,
    .statement = statement,
};

}  // namespace quorlen::port::unit
