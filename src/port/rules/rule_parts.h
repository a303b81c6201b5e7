// What several rules (and the translation itself) use: questions about nodes, and the parts of
// rules that others call.
#pragma once

#include <string>
#include <string_view>

#include "port/translation_context.h"

namespace quorlen::port {

inline bool isKind(const Context& c, NodeId id, NodeKind k) {
  return c.e[id].kind == k;
}
// A name or call that came from the token `code`.
inline bool isCode(const Context& c, NodeId id, TokenCode code) {
  const Node& n = c.e[id];
  return (n.kind == NodeKind::kName || n.kind == NodeKind::kCall) && n.code == code;
}
inline bool isLogic(Op op) {
  return op == Op::kAnd || op == Op::kOr || op == Op::kXor;
}
// The node inside any parentheses written around it.
inline NodeId unwrapped(const Context& c, NodeId id) {
  while (isKind(c, id, NodeKind::kGroup)) id = c.e.child(id, 0);
  return id;
}

// Whether the expression holds a node for which `test` is true.
template <typename Test>
bool holds(const Context& c, NodeId id, Test test) {
  if (test(id)) return true;
  for (std::size_t k = 0; k < c.e[id].count; ++k) {
    if (holds(c, c.e.child(id, k), test)) return true;
  }
  return false;
}

// Text without the spaces around it.
inline std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Whether the statement holds an expression part that could not be read (kept as written).
inline bool holdsUnread(const Context& c) {
  for (NodeId i = 0; i < c.e.size(); ++i) {
    if (c.e[i].kind == NodeKind::kRaw) return true;
  }
  return false;
}

// The statement's arguments from `from` on, as values, joined by commas.
std::string joinArguments(Context& c, std::size_t from);

// A name of letters, digits and theta, as labels and programs have; 1 to `most` of them.
bool isPlainName(std::string_view name, std::size_t most);

// conditions: the condition form of a node (If, While, Repeat, and/or operands), and the value
// form (a true/false result as 1 or 0).
NodeId condition(Context& c, NodeId id);
NodeId value(Context& c, NodeId id);

// characters: the TI-89's characters in a string's text, for those that the TI-89 writes
// otherwise; a warning where one it has not became its nearest plain spelling. True when the
// text changed.
bool stringCharacters(Translation::State& s, std::string& text, long line);
// The same without a warning, for text kept as written (which has its own warning), save the
// characters that the .89p writer writes as the TI-89's own (ᴇ, 𝑖, ►, ⁻); true when a character
// the TI-89 has not got its nearest plain spelling.
bool ti89Characters(std::string& text);
// The same for each string of a line of a menu's dialog.
void menuCharacters(Translation::State& s, std::string& line, long number);

// labels: a TI-89 label, digits first get "lbl", letters small.
std::string label(std::string_view ti83);

// small: the If that IS>( or DS<( waits to put before the next statement, taken (with the line
// of the IS>( or DS<(), for a statement the translation writes itself (a menu).
std::optional<std::string> takeSkip(Translation::State& s, long& line);

// modes: the lines that give the user's modes back where the program ends, appended to `out`;
// false when the program changes none.
bool restoreModes(Translation::State& s, std::vector<std::string>& out);

// repair: whether the statements written so far can run on past the last of them (no Goto,
// Stop or Return that nothing guards since the last way in).
bool endReachable(Translation::State& s);

}  // namespace quorlen::port
