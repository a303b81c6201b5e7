// What one rule of the translation is: its name, what it does and why the TI-89 needs it, its
// examples, and the hooks through which it takes part in the two walks. Each rule is one unit in
// port/rules/, and port/rules/list.h names them in their order.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/models.h"
#include "port/expression.h"
#include "port/lexemes.h"
#include "port/translation.h"

namespace quorlen::port {

class Context;

// A statement translated by the rule: `source` (in the token table's texts, so that typed text
// and the same program sent as a .8xp read it alike; `:` and line ends separate statements),
// after the statements of `context`, gives the TI-89 lines `result` (one a line; the lines of
// the context are not part of it) and the warnings `warnings` ("N: TEXT [RULE]" each, N the
// number of the statement, the context's counted first). `applies` is false for a case where the
// rule must leave the statement as the TI-89 reads it.
struct RuleExample {
  std::string_view source;
  std::string_view result;
  std::string_view context = {};
  std::string_view warnings = {};
  bool applies = true;
  // The calculator translated for; the rule tables show only the TI-89's examples.
  Model model = Model::kTi89;
  // The free names of the collection's programs, "LCM=lcm83" pairs separated by spaces.
  std::string_view renames = {};
  // The lines the rules add after "Prgm" (after the credit comment), where the rule writes there.
  std::string_view prologue = {};
};

// What the rules add after "Prgm": the local functions the translation uses, each named in one
// "Local" line and defined by its lines.
struct Prologue {
  std::string_view arrow;  // the store arrow in the output's spelling
  std::vector<std::string> locals;
  std::vector<std::string> lines;
};

// Every hook may be null. The hooks of the rules run in the order of the list.
struct Rule {
  std::string_view name;    // as warnings and notes end: "[keys]"
  std::string_view does;    // what it does, for the rule tables (`code` in backquotes)
  std::string_view why;     // why the TI-89 needs it
  std::string_view writes;  // what it did, the note of --verbose
  std::span<const RuleExample> examples;  // the first one that applies stands in the rule tables
  // The tokens that the token table leaves to a rule ("rule" in its column ti89) and that this
  // rule writes; a token of that kind that no rule writes gets the names rule's warning.
  std::span<const TokenCode> tokens = {};

  // First walk: looks at every statement's lexemes before anything is written.
  void (*survey)(Translation::State&, std::span<const Lexeme>) = nullptr;
  // Between the walks: the local functions it needs.
  void (*prologue)(Translation::State&, Prologue&) = nullptr;
  // Second walk, before a statement (read, not yet written) is translated: lines that wait for
  // it, written in front of it.
  void (*before)(Context&) = nullptr;
  // Rewrites one node of an expression after its children; returns the node to use.
  NodeId (*rewrite)(Context&, NodeId) = nullptr;
  // Adjusts the statement taken apart before any rule writes it.
  void (*prepare)(Context&) = nullptr;
  // Writes the whole statement; false when it does not take it. The first that takes it wins.
  bool (*statement)(Context&) = nullptr;
  // An End with no block open: true when the rule took it (else it stays, an error).
  bool (*strayEnd)(Context&) = nullptr;
  // After a statement is written (its lines from its guard on in the context's `out`).
  void (*after)(Context&) = nullptr;
  // After the last statement: what still waits.
  void (*finish)(Translation::State&, std::vector<std::string>&) = nullptr;
  // After finish: the lines that close the program body, before EndPrgm.
  void (*epilogue)(Translation::State&, std::vector<std::string>&) = nullptr;
  // Whether the exact conversion already writes this statement as the TI-89 needs it where the
  // rule applies (then --exact gives no warning for the rule).
  bool (*exactAlreadyRight)(std::string_view statement, bool typedText) = nullptr;
};

}  // namespace quorlen::port
