// String functions, + of strings, and reading strings.
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

// True only for a bare name whose code lies between kStr1 and kStr0, so the test needs those codes
// in one run with kStr0 last. A string literal or a joined string fails it.
bool isStringVariable(const Context& c, NodeId id) {
  const Node& n = c.e[id];
  return n.kind == NodeKind::kName && n.code >= code::kStr1 && n.code <= code::kStr0;
}

// Changes the node in place and returns the same id, so the parent's link to it stays good.
NodeId rewrite(Context& c, NodeId id) {
  Node& n = c.e[id];
  // The node's type decides: Str1+"!" becomes a join, while A+1 is no string and keeps its plus.
  if (n.kind == NodeKind::kBinary && n.op == Op::kPlus && n.type == Type::kString) {
    n.op = Op::kConcat;
    c.note(RuleId::kStrings);
  } else if (n.kind == NodeKind::kCall && n.text.empty() &&
             (n.code == code::kSub || n.code == code::kLength)) {
    n.text = n.code == code::kSub ? "mid" : "dim";
    c.note(RuleId::kStrings);
  }
  return id;
}

bool statement(Context& c) {
  const std::vector<NodeId>& a = c.st.args;
  // The variable is the last argument, after an optional prompt text, so both are joined: Input
  // "NAME",Str1 gives InputStr "NAME",str1.
  if (c.st.command == code::kInput && !a.empty() && isStringVariable(c, a.back())) {
    c.emit("InputStr " + joinArguments(c, 0));
    c.note(RuleId::kStrings);
    return true;
  }
  if (c.st.command != code::kPrompt) return false;
  bool any = false;
  for (NodeId x : a) any = any || isStringVariable(c, x);
  // With numbers alone, false leaves the Prompt unhandled here.
  if (!any) return false;
  // Prompt A,Str1,B: the numbers as Prompt, each string as InputStr, in their order.
  std::string numbers;
  for (NodeId x : a) {
    if (isStringVariable(c, x)) {
      // Numbers gathered so far go out first, to keep the order of the questions. Between two
      // strings in a row there are none, and no bare Prompt is written.
      if (!numbers.empty()) c.emit("Prompt " + numbers);
      numbers.clear();
      c.emit("InputStr " + c.print(x));
    } else {
      if (!numbers.empty()) numbers += ',';
      c.printTo(x, numbers);
    }
  }
  // Numbers after the last string, such as B in Prompt A,Str2,B.
  if (!numbers.empty()) c.emit("Prompt " + numbers);
  c.note(RuleId::kStrings);
  return true;
}

constexpr RuleExample kExamples[] = {
    {"Str1+\"!\"", "str1&\"!\"\n"},      {"sub(Str1,2,3)+\"!\"→Str2", "mid(str1,2,3)&\"!\"→str2\n"},
    {"length(Str1)", "dim(str1)\n"},     {"Prompt A,Str2,B", "Prompt a\nInputStr str2\nPrompt b\n"},
    {"A+1→B", "a+1→b\n", {}, {}, false},  // numbers still add
};

// The tokens of the table's "rule" kind that it writes.
constexpr TokenCode kTokens[] = {code::kSub, code::kLength, code::kInput, code::kPrompt};

}  // namespace

extern const Rule strings{
    .name = "strings",
    .does =
        "`sub(` → `mid(`, `length(` → `dim(`, `+` of strings → `&`, `Input`/`Prompt` of "
        "`StrN` → `InputStr`",
    .why = "the TI-89 joins strings with & and reads them with InputStr",
    .writes = "string functions and reading strings in their TI-89 form",
    .examples = kExamples,
    .tokens = kTokens,
    .rewrite = rewrite,
    .statement = statement,
};

}  // namespace quorlen::port::unit
