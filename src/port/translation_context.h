// What the rules see of the statement being translated, and what the translation keeps from
// one statement to the next. Internal to the translation.
#pragma once

#include <array>
#include <bitset>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "port/expression.h"
#include "port/lexemes.h"
#include "port/rule.h"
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
  bool tooDeep = false;          // an expression nests deeper than kMaxNesting (not ok)
  std::string_view rest;         // the text after the command (labels, program names)
  std::size_t chainedAt = 0;     // DelVar ADelVar B: where the next command begins, else 0
  std::string name;              // the command's TI-89 name where a rule set one
};

struct Block {
  BlockKind kind = BlockKind::kThen;
  std::string condition;  // a Repeat's, as TI-89 text
  long line = 0;          // of the statement that opened it
  bool unread = false;    // a Repeat whose condition could not be read (kept as written)
};

// What a rule keeps from one statement to the next (see Translation::State::facts).
struct RuleFacts {
  virtual ~RuleFacts() = default;
};

struct Translation::State {
  TranslationOptions options;
  std::vector<Block> blocks;
  std::optional<std::string> pendingIf;  // an If whose Then may follow
  long pendingIfLine = 0;
  // A dialog and its jumps under an If: the line of the menu, whose EndIf waits for what comes
  // next (0 for none).
  long guardedMenu = 0;
  std::vector<long> carried;  // the lines of the waiting lines the last call gave out
  std::size_t callBegin = 0;  // where the last translate() began to append to its lines
  std::vector<Message> warnings;
  std::vector<Message> notes;
  std::vector<Message> errors;
  std::vector<Message> laterTokens;
  long laterLine = 0;                  // the line of the last later-model tokens warned of
  std::vector<std::string> laterSeen;  // their warnings
  long changed = 0;
  long strayEnd = 0;  // the first End that closed no block
  // Reused from statement to statement.
  std::vector<Token> tokens;
  std::vector<Lexeme> lexemes;
  std::vector<Lexeme> ti89Lexemes;  // of the lines written, read back
  Expression expression;
  Statement statement;
  std::string scratch;

  // The facts of the rule `id`, of the rule's own type (one that derives from RuleFacts), made
  // the first time they are asked for.
  template <typename Facts>
  Facts& facts(RuleId id) {
    std::unique_ptr<RuleFacts>& f = facts_[static_cast<std::size_t>(id)];
    if (!f) f = std::make_unique<Facts>();
    return static_cast<Facts&>(*f);
  }

 private:
  std::array<std::unique_ptr<RuleFacts>, kRuleCount> facts_;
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

  // The rule changed something in this statement (a note of --verbose, once a line).
  void note(RuleId id) { applied.set(static_cast<std::size_t>(id)); }
  // A warning of the rule on this statement's line.
  void warn(RuleId id, std::string message);

  std::string print(NodeId id) const;
  void printTo(NodeId id, std::string& to) const;
  std::string_view arrow() const;
  // Text kept as written, with the store arrow, theta and not-equal sign in the output's
  // spelling.
  std::string escape(std::string_view raw) const;
  void emit(std::string written) { out.push_back(std::move(written)); }
  // A line of the earlier statement on `sourceLine` that waited for this one, written in front of
  // this statement's own lines (it keeps that statement's line in the messages about it).
  void emitCarried(long sourceLine, std::string written) {
    state.carried.push_back(sourceLine);
    out.push_back(std::move(written));
  }
  // The line that guards this statement (the If that waited for it, the test of IS>( or DS<(),
  // written in front of its lines; carried from `sourceLine` where that is given.
  void guard(std::string written, long sourceLine = 0) {
    guardAt = out.size();
    if (sourceLine != 0) state.carried.push_back(sourceLine);
    out.push_back(std::move(written));
  }
  std::optional<std::size_t> guardAt;  // where in `out` the statement's guard stands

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

// A statement that opens a block: If … Then, For(, While, Repeat.
bool opensBlock(const Statement& st);

// The kind of block a command opens: For(, While, Repeat, and If or Then for an If … Then.
constexpr BlockKind blockKindOf(TokenCode command) {
  return command == code::kFor      ? BlockKind::kFor
         : command == code::kWhile  ? BlockKind::kWhile
         : command == code::kRepeat ? BlockKind::kRepeat
                                    : BlockKind::kThen;
}

// Text kept as written, with the three symbols in the output's spelling.
std::string escapedText(std::string_view text, Spelling spelling);

}  // namespace quorlen::port
