/*
 * Helpers that translation rules use to build, read and print expression nodes. The builders add
 * nodes to the expression store `e` and hand back ids, so operands are made first and their ids
 * passed to the parent. The readers look at a node by id and change nothing. Printing follows the
 * spelling in the run's options, and warnings collect in the shared state.
 */
#include "base/utf8_text.h"
#include "calc/text_symbols.h"
#include "port/printer.h"
#include "port/rules/rule_parts.h"
#include "port/translation_context.h"

namespace quorlen::port {

std::string escapedText(std::string_view text, Spelling spelling) {
  std::string out;
  printText(text, spelling, out);
  return out;
}

// An If counts only with its Then; without one it opens nothing that an End would close.
bool opensBlock(const Statement& st) {
  return (st.command == code::kIf && st.hasThen) || st.command == code::kFor ||
         st.command == code::kWhile || st.command == code::kRepeat;
}

void Context::warn(RuleId id, std::string message) {
  // A message quotes the program, whose bytes need not all be characters.
  state.warnings.push_back(Message{line, id, MessageKind::kWarning, validUtf8(message)});
}

std::string Context::print(NodeId id) const {
  std::string printed;
  printTo(id, printed);
  return printed;
}

void Context::printTo(NodeId id, std::string& to) const {
  printExpression(e, id, state.options.spelling, to);
}

std::string Context::escape(std::string_view raw) const {
  // Kept as written, in the TI-89's characters, so that the program still reaches it.
  std::string written(raw);
  ti89Characters(written);
  return escapedText(written, state.options.spelling);
}

std::string_view Context::arrow() const {
  const TextSymbolSpellings& arrow = spellingsOf(TextSymbol::kStoreArrow);
  return state.options.spelling == Spelling::kEscapes ? arrow.escape : arrow.utf8;
}

NodeId Context::number(long value) {
  // A number node holds digits without a sign, so -5 becomes a negate node over the number "5".
  if (value < 0) {
    Node n;
    n.kind = NodeKind::kUnary;
    n.op = Op::kNegate;
    n.type = Type::kNumber;
    const NodeId kids[] = {number(-value)};
    return e.add(std::move(n), kids);
  }
  return number(std::to_string(value));
}

NodeId Context::number(std::string digits) {
  Node n;
  n.kind = NodeKind::kNumber;
  n.type = Type::kNumber;
  n.text = std::move(digits);
  return e.add(std::move(n));
}

NodeId Context::name(std::string spelled, Type type) {
  Node n;
  n.kind = NodeKind::kName;
  n.type = type;
  n.text = std::move(spelled);
  return e.add(std::move(n));
}

NodeId Context::call(std::string function, std::initializer_list<NodeId> args, Type type) {
  Node n;
  n.kind = NodeKind::kCall;
  n.type = type;
  n.text = std::move(function);
  return e.add(std::move(n), std::span<const NodeId>(args.begin(), args.size()));
}

NodeId Context::binary(Op op, NodeId a, NodeId b) {
  Node n;
  n.kind = NodeKind::kBinary;
  n.op = op;
  // The result type comes from the operator and both operand types, so the operands must already
  // be in `e`.
  n.type = binaryType(op, e[a].type, e[b].type);
  const NodeId kids[] = {a, b};
  return e.add(std::move(n), kids);
}

NodeId Context::truth(bool value) {
  return name(value ? "true" : "false", Type::kBoolean);
}

// Looks through groups and negations: -(12) gives -12. A name, a call or a binary expression gives
// nullopt, even when its value is constant.
std::optional<long> Context::integer(NodeId id) const {
  const Node& n = e[id];
  if (n.kind == NodeKind::kUnary && n.op == Op::kNegate) {
    const std::optional<long> v = integer(e.child(id, 0));
    if (v) return -*v;
    return std::nullopt;
  }
  if (n.kind == NodeKind::kGroup) return integer(e.child(id, 0));
  // Nine digits at most keep the sum below within a 32-bit long: the largest is 999999999.
  if (n.kind != NodeKind::kNumber || n.text.empty() || n.text.size() > 9) return std::nullopt;
  long v = 0;
  for (char ch : n.text) {
    // A decimal point or an exponent ends here too, so "2.5" is no integer.
    if (ch < '0' || ch > '9') return std::nullopt;
    v = v * 10 + (ch - '0');
  }
  return v;
}

int Context::keySlot(NodeId id) const {
  const Node& n = e[id];
  return n.kind == NodeKind::kName ? letterSlot(n.code) : -1;
}

}  // namespace quorlen::port
