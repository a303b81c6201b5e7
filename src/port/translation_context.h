// What the rules see of the statement being translated, and what the translation keeps from
// one statement to the next. Internal to the translation.
#pragma once

#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "port/expression.h"
#include "port/rules.h"
#include "port/tokens.h"
#include "port/translation.h"

namespace quorlen::port {

// A statement taken apart: its command (0 for an expression), arguments and store target.
struct Statement {
  TokenCode command = 0;
  std::vector<NodeId> args;
  std::optional<NodeId> target;  // after the store arrow
  bool hasThen = false;          // If ... Then on one line
  bool ok = true;                // every lexeme was read
  std::string_view rest;         // the text after the command (labels, program names)
  std::size_t chainedAt = 0;     // DelVar ADelVar B: where the next command begins, else 0
};

// What the first walk learns about a variable that may hold key codes (A-Z and θ).
struct KeyVariable {
  bool fromGetKey = false;
  bool otherwise = false;  // stored from or used as something other than a key code
};

struct Block {
  TokenCode kind = 0;     // kIf, kFor, kWhile, kRepeat
  std::string condition;  // a Repeat's, as TI-89 text
  long line = 0;          // of the statement that opened it
  bool unread = false;    // a Repeat whose condition could not be read (kept as written)
};

struct Translation::State {
  TranslationOptions options;
  // Facts of the first walk.
  std::array<KeyVariable, 27> keys{};
  bool getKeyOtherwise = false;  // a getKey used other than as a key code compared to literals
  bool readsAns = false;
  bool resizes = false;   // N→dim(L) other than growing by a count
  bool keyCodes = false;  // literal key codes are mapped (no k83 needed)
  bool needsK83 = false;
  // The second walk.
  std::vector<Block> blocks;
  std::optional<std::string> pendingIf;  // an If whose Then may follow
  long pendingIfLine = 0;
  std::optional<std::string> pendingSkip;  // the If that IS>( or DS<( puts before the next one
  long pendingSkipLine = 0;
  // A dialog and its jumps under an If (or a skip): the EndIf waits for the next statement.
  bool guardedMenu = false;
  std::vector<Message> warnings;
  std::vector<Message> notes;
  long changed = 0;
  long strayEnd = 0;  // the first End that closed no block
  // Reused from statement to statement.
  std::vector<Token> tokens;
  std::vector<Lexeme> lexemes;
  std::vector<Lexeme> ti89Lexemes;  // of the lines written, read back
  Expression expression;
  Statement statement;
  std::string scratch;
};

class Context {
 public:
  Context(Translation::State& shared, std::string_view statement, long lineNumber,
          std::vector<std::string>& lines)
      : state(shared),
        e(shared.expression),
        st(shared.statement),
        text(statement),
        line(lineNumber),
        out(lines) {}

  Translation::State& state;
  Expression& e;
  Statement& st;
  std::string_view text;
  long line;
  std::vector<std::string>& out;
  std::bitset<kRuleCount> applied;  // the rules that changed something in this statement

  void note(RuleId id) { applied.set(static_cast<std::size_t>(id)); }
  void warn(RuleId id, std::string message);

  std::string print(NodeId id) const;
  void printTo(NodeId id, std::string& to) const;
  std::string_view arrow() const;
  // Text kept as written, with the store arrow, theta and not-equal sign in the output's
  // spelling.
  std::string escape(std::string_view raw) const;
  void emit(std::string written) { out.push_back(std::move(written)); }

  // Builders of new nodes.
  NodeId number(long value);
  NodeId number(std::string digits);
  NodeId name(std::string spelled, Type type);
  NodeId call(std::string function, std::initializer_list<NodeId> args, Type type);
  NodeId binary(Op op, NodeId a, NodeId b);
  NodeId truth(bool value);

  // The value of an integer literal (a negation of one included).
  std::optional<long> integer(NodeId id) const;
  // The letter variable's slot in the key facts (A-Z, θ), or -1.
  int keySlot(NodeId id) const;
};

// The parts of rules the translation itself calls.
namespace rulework {
// The condition form of a node (If, While, Repeat, and/or operands).
NodeId condition(Context& c, NodeId id);
// The value form: a true/false result as 1 or 0.
NodeId value(Context& c, NodeId id);
// A TI-89 label: digits first get "lbl", letters small.
std::string label(std::string_view ti83);
// The first walk's look at one statement's lexemes.
void survey(Translation::State& s, std::span<const Lexeme> lexemes);
}  // namespace rulework

}  // namespace quorlen::port
