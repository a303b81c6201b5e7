#include "port/translation.h"

#include <utility>

#include "base/utf8_text.h"
#include "calc/text_symbols.h"
#include "port/parser.h"
#include "port/printer.h"
#include "port/rule.h"
#include "port/rules.h"
#include "port/rules/rule_parts.h"
#include "port/statement_reader.h"
#include "port/translation_context.h"

namespace quorlen::port {

namespace {

// The warning of a statement that cannot be read, kept as written.
std::string cannotReadText(std::string_view statement) {
  return "the statement cannot be read as the calculator reads it; left as written: " +
         std::string(statement);
}

// The rules' hooks of one kind, in the order of the rules.
template <typename Hook>
std::vector<Hook> hooksOf(Hook Rule::*hook) {
  std::vector<Hook> out;
  for (const Rule* r : rules()) {
    if (r->*hook != nullptr) out.push_back(r->*hook);
  }
  return out;
}

struct Hooks {
  std::vector<decltype(Rule::survey)> survey = hooksOf(&Rule::survey);
  std::vector<decltype(Rule::prologue)> prologue = hooksOf(&Rule::prologue);
  std::vector<decltype(Rule::before)> before = hooksOf(&Rule::before);
  std::vector<decltype(Rule::rewrite)> rewrite = hooksOf(&Rule::rewrite);
  std::vector<decltype(Rule::prepare)> prepare = hooksOf(&Rule::prepare);
  std::vector<decltype(Rule::statement)> statement = hooksOf(&Rule::statement);
  std::vector<decltype(Rule::strayEnd)> strayEnd = hooksOf(&Rule::strayEnd);
  std::vector<decltype(Rule::after)> after = hooksOf(&Rule::after);
  std::vector<decltype(Rule::epilogue)> epilogue = hooksOf(&Rule::epilogue);
  std::vector<decltype(Rule::finish)> finish = hooksOf(&Rule::finish);
};

const Hooks& hooks() {
  static const Hooks all;
  return all;
}

NodeId rewriteTree(Context& c, NodeId id) {
  for (std::size_t k = 0; k < c.e[id].count; ++k) {
    const NodeId child = rewriteTree(c, c.e.child(id, k));
    c.e.setChild(id, k, child);
  }
  for (auto* rewrite : hooks().rewrite) id = rewrite(c, id);
  return id;
}

void rewriteAll(Context& c) {
  // A rewrite may return another node, so the root ids are stored back; otherwise the old tree
  // would be printed.
  for (NodeId& arg : c.st.args) arg = rewriteTree(c, arg);
  if (c.st.target) c.st.target = rewriteTree(c, *c.st.target);
}

std::string commandName(TokenCode command) {
  // The one command renamed here. Others keep the table's text less its trailing space or
  // parenthesis, so "Output(" becomes "Output".
  if (command == code::kClrHome) return "ClrIO";
  std::string name(tokenText(command));
  while (!name.empty() && (name.back() == ' ' || name.back() == '(')) name.pop_back();
  return name;
}

// A statement no rule took: its command's TI-89 name and its parts.
void writeStatement(Context& c) {
  const Statement& st = c.st;
  std::string line;
  const std::string name = st.command == 0   ? std::string()
                           : st.name.empty() ? commandName(st.command)
                                             : st.name;
  if (st.command != 0 && (name.empty() || !((name[0] >= 'A' && name[0] <= 'Z') ||
                                            (name[0] >= 'a' && name[0] <= 'z')))) {
    // A token that is no word cannot begin a statement (a character such as ";").
    c.emit(c.escape(c.text));
    c.warn(RuleId::kReading, cannotReadText(c.text));
    return;
  }
  if (st.command == 0) {
    if (!st.args.empty()) c.printTo(value(c, st.args[0]), line);
  } else if (st.command == code::kIf || st.command == code::kWhile) {
    line = commandName(st.command);
    if (!st.args.empty()) {
      line += ' ';
      c.printTo(condition(c, st.args[0]), line);
    }
    if (st.hasThen) line += " Then";
  } else {
    line = name;
    for (std::size_t k = 0; k < st.args.size(); ++k) {
      line += k == 0 ? " " : ",";
      c.printTo(value(c, st.args[k]), line);
    }
  }
  if (st.target) {
    line += c.arrow();
    c.printTo(*st.target, line);
  }
  c.emit(std::move(line));
}

// A statement that could not be read opens a block when its first token does (an If that ends
// in Then, For(, While, Repeat, or a Then of its own).
bool opensBlockAsWritten(const Context& c) {
  const std::vector<Lexeme>& x = c.state.lexemes;
  const TokenCode k = c.st.command;
  if (k == code::kFor || k == code::kWhile || k == code::kRepeat || k == code::kThen) return true;
  // The last lexeme is tested, not hasThen, because parsing may have stopped before it reached the
  // Then.
  return k == code::kIf && !x.empty() && x.back().is(code::kThen);
}

// What a Repeat that could not be read tests, as written.
std::string_view repeatCondition(std::string_view statement) {
  // The 6 is the length of "Repeat", so "Repeat A=1" gives "A=1". Text without the word gives an
  // empty condition.
  const std::size_t at = statement.find("Repeat");
  return at == std::string_view::npos ? std::string_view() : trimmed(statement.substr(at + 6));
}

void closeBlock(Context& c) {
  Translation::State& s = c.state;
  if (s.blocks.empty()) {
    for (auto* stray : hooks().strayEnd) {
      if (stray(c)) return;
    }
    c.emit("End");  // the conversion reports the End that closes nothing
    if (s.strayEnd == 0) s.strayEnd = c.line;
    return;
  }
  Block block = std::move(s.blocks.back());
  s.blocks.pop_back();
  switch (block.kind) {
    case BlockKind::kThen:
    case BlockKind::kFor:
    case BlockKind::kWhile:
      c.emit(std::string(blockKind(block.kind).endKeyword));
      break;
    case BlockKind::kRepeat:
      // The body has run; leave the loop when the condition holds.
      if (block.unread) {
        c.warn(RuleId::kReading, "the condition of the Repeat on line " +
                                     std::to_string(block.line) +
                                     " cannot be read; its test is left as written");
      }
      // The test is the Repeat's, written here: its line is the Repeat's.
      if (c.out.size() - s.callBegin == s.carried.size()) s.carried.push_back(block.line);
      c.emit("If " + block.condition);
      c.emit("Exit");
      c.emit("EndLoop");
      c.note(RuleId::kRepeat);
      break;
  }
}

void translateParsed(Context& c) {
  Translation::State& s = c.state;
  Statement& st = c.st;
  if (!st.ok) {
    // A block it opens stays a block, so that its End is matched as the calculator matches it.
    if (opensBlockAsWritten(c)) {
      if (st.command == code::kRepeat) {
        c.emit("Loop");
        s.blocks.push_back(
            Block{BlockKind::kRepeat, c.escape(repeatCondition(c.text)), c.line, true});
      } else {
        c.emit(c.escape(c.text));
        s.blocks.push_back(Block{blockKindOf(st.command), {}, c.line});
      }
    } else {
      c.emit(c.escape(c.text));
    }
    if (st.tooDeep) {
      s.errors.push_back(Message{c.line, RuleId::kReading, MessageKind::kError, tooDeepText()});
      return;
    }
    c.warn(RuleId::kReading, cannotReadText(c.text));
    return;
  }
  if (st.command == code::kEnd) {
    closeBlock(c);
    return;
  }
  for (NodeId i = 0; i < c.e.size(); ++i) {
    if (c.e[i].kind == NodeKind::kRaw) {
      c.warn(RuleId::kReading, "cannot read \"" + c.e[i].text + "\"; left as written");
    }
  }
  rewriteAll(c);
  for (auto* prepare : hooks().prepare) prepare(c);
  bool taken = false;
  for (auto* statement : hooks().statement) {
    if (statement(c)) {
      taken = true;
      break;
    }
  }
  if (!taken) writeStatement(c);
  // A Then of its own (no If before it) opens a block as well.
  if ((st.command == code::kIf && st.hasThen) || st.command == code::kThen) {
    s.blocks.push_back(Block{BlockKind::kThen, {}, c.line});
  }
  if (st.command == code::kFor || st.command == code::kWhile) {
    s.blocks.push_back(Block{blockKindOf(st.command), {}, c.line});
  }
}

// A token with no TI-89 form is written as its TI-83 Plus text, which may hold what TI-89 text
// cannot (I%, a character token): a warning on the first such lexeme of the lines from `from`,
// on the line of the statement that wrote it (lines[begin] on are the call's, the carried ones
// first; begin is lines.size() for lines of the statement alone).
void warnUnknownText(Context& c, const std::vector<std::string>& lines, std::size_t from,
                     std::size_t begin) {
  std::vector<Lexeme>& x = c.state.ti89Lexemes;
  const std::vector<long>& carried = c.state.carried;
  for (std::size_t k = from; k < lines.size(); ++k) {
    lexTi89(lines[k], x);
    for (const Lexeme& l : x) {
      if (l.kind != LexKind::kOther) continue;
      const long line = k >= begin && k - begin < carried.size() ? carried[k - begin] : c.line;
      Context(c.state, c.text, line, c.out)
          .warn(RuleId::kReading,
                "\"" + std::string(l.text) + "\" has no TI-89 form here; left as written");
      return;
    }
  }
}

// The EndIf of a menu that an If guards, before what comes after the menu.
void closeGuardedMenu(Translation::State& s, std::vector<std::string>& out) {
  if (s.guardedMenu == 0) return;
  s.carried.push_back(s.guardedMenu);
  out.emplace_back("EndIf");
  s.guardedMenu = 0;
}

}  // namespace

// ---- Translation ----

Translation::Translation(TranslationOptions options) : state_(std::make_unique<State>()) {
  state_->options = options;
}

Translation::~Translation() = default;

void Translation::survey(std::string_view statement) {
  State& s = *state_;
  readTokens(statement, s.options.reading, s.tokens);
  lexTokens(statement, s.tokens, s.lexemes);
  for (auto* survey : hooks().survey) survey(s, s.lexemes);
}

void Translation::prologue(std::vector<std::string>& out) {
  State& s = *state_;
  out.emplace_back(kCreditComment);
  Prologue p;
  const TextSymbolSpellings& arrow = spellingsOf(TextSymbol::kStoreArrow);
  p.arrow = s.options.spelling == Spelling::kEscapes ? arrow.escape : arrow.utf8;
  for (auto* prologue : hooks().prologue) prologue(s, p);
  if (!p.locals.empty()) {
    std::string local = "Local ";
    for (std::size_t i = 0; i < p.locals.size(); ++i) {
      if (i > 0) local += ',';
      local += p.locals[i];
    }
    out.push_back(std::move(local));
  }
  for (std::string& line : p.lines) out.push_back(std::move(line));
}

void Translation::translate(std::string_view statement, long line, std::vector<std::string>& out) {
  State& s = *state_;
  const std::size_t warningsBefore = s.warnings.size();
  const std::size_t laterBefore = s.laterTokens.size();
  s.carried.clear();
  s.callBegin = out.size();
  closeGuardedMenu(s, out);
  Context c(s, statement, line, out);
  if (!readStatement(c)) return;
  if (s.pendingIf) {
    std::string pending = std::move(*s.pendingIf);
    s.pendingIf.reset();
    // The If's line holds the condition, also when its Then joins it.
    s.carried.push_back(s.pendingIfLine);
    if (c.st.command == code::kThen && c.st.ok) {
      c.emit(pending + " Then");
      s.blocks.push_back(Block{BlockKind::kThen, {}, s.pendingIfLine});
      return;
    }
    c.guard(std::move(pending));
  }
  for (auto* before : hooks().before) before(c);
  const std::size_t own = out.size();  // the lines of this statement start here
  // DelVar ADelVar B: each one on its own.
  const bool chained = c.st.chainedAt != 0;
  if (chained) {
    // One after the other, not one within the other: a line may chain thousands of them.
    std::vector<long> carried = std::move(s.carried);
    std::string rest(statement);
    for (std::size_t at = c.st.chainedAt; at != 0;) {
      const std::string first = rest.substr(0, at);
      rest.erase(0, at);
      translate(first, line, out);  // ends where the chain goes on: no chain of its own
      Context next(s, rest, line, out);
      at = readStatement(next) ? next.st.chainedAt : 0;
    }
    translate(rest, line, out);
    s.carried = std::move(carried);
  } else if (c.st.command == code::kIf && !c.st.hasThen && c.st.ok) {
    // An If alone waits: a Then may follow as a statement of its own.
    std::vector<std::string> lines;
    Context alone(s, statement, line, lines);
    translateParsed(alone);
    if (s.warnings.size() == warningsBefore) warnUnknownText(c, lines, 0, lines.size());
    if (lines.size() == 1) {
      s.pendingIf = std::move(lines[0]);
      s.pendingIfLine = line;
    } else {
      out.insert(out.end(), lines.begin(), lines.end());
    }
    c.applied = alone.applied;
  } else {
    translateParsed(c);
    if (s.warnings.size() == warningsBefore) warnUnknownText(c, out, own, s.callBegin);
  }
  for (auto* after : hooks().after) after(c);
  // The parts of a chained statement counted their own messages.
  if (c.applied.any() ||
      (!chained && (s.warnings.size() != warningsBefore || s.laterTokens.size() != laterBefore))) {
    ++s.changed;
  }
  if (s.options.notes) {
    for (std::size_t k = 0; k < kRuleCount; ++k) {
      if (c.applied.test(k)) {
        const auto id = static_cast<RuleId>(k);
        s.notes.push_back(Message{line, id, MessageKind::kNote, std::string(rule(id).writes)});
      }
    }
  }
}

void Translation::menuLine(std::string_view line, long lineNumber, std::vector<std::string>& out) {
  State& s = *state_;
  s.carried.clear();
  if (line == "Dialog") closeGuardedMenu(s, out);  // a menu after one an If guarded
  long skipLine = 0;
  std::optional<std::string> skip = line == "Dialog" ? takeSkip(s, skipLine) : std::nullopt;
  if (s.pendingIf || skip) {
    // blocks: the dialog and its jumps are many lines, which the If (or the skip of IS>( or
    // DS<() guards all.
    s.carried.push_back(s.pendingIf ? s.pendingIfLine : skipLine);
    out.push_back(std::move(s.pendingIf ? *s.pendingIf : *skip) + " Then");
    s.pendingIf.reset();
    s.guardedMenu = lineNumber;
    if (s.options.notes) {
      s.notes.push_back(Message{lineNumber, RuleId::kBlocks, MessageKind::kNote,
                                std::string(rule(RuleId::kBlocks).writes)});
    }
  }
  if (line.starts_with("Goto ")) {
    const std::string target = label(trimmed(line.substr(5)));
    out.push_back("Goto " + target);
    // Only a label that begins with a digit changes; small letters name the same label.
    const std::string_view written = trimmed(line.substr(5));
    if (s.options.notes && !written.empty() && written[0] >= '0' && written[0] <= '9') {
      s.notes.push_back(Message{lineNumber, RuleId::kLabels, MessageKind::kNote,
                                std::string(rule(RuleId::kLabels).writes)});
    }
    return;
  }
  std::string written(line);
  menuCharacters(s, written, lineNumber);
  out.push_back(escapedText(written, s.options.spelling));
}

void Translation::finish(std::vector<std::string>& out) {
  State& s = *state_;
  s.carried.clear();
  closeGuardedMenu(s, out);
  if (s.pendingIf) {
    s.carried.push_back(s.pendingIfLine);
    out.push_back(std::move(*s.pendingIf));
    s.pendingIf.reset();
  }
  for (auto* finish : hooks().finish) finish(s, out);
}

void Translation::epilogue(std::vector<std::string>& out) {
  for (auto* epilogue : hooks().epilogue) epilogue(*state_, out);
}

std::string messageText(const Message& message) {
  std::string text = message.text;
  text += " [";
  text += rule(message.rule).name;
  text += ']';
  return text;
}

const std::vector<Message>& Translation::warnings() const {
  return state_->warnings;
}
const std::vector<Message>& Translation::notes() const {
  return state_->notes;
}
const std::vector<long>& Translation::carriedLines() const {
  return state_->carried;
}
const std::vector<Message>& Translation::errors() const {
  return state_->errors;
}
const std::vector<Message>& Translation::laterTokens() const {
  return state_->laterTokens;
}
void Translation::clearMessages() {
  state_->warnings.clear();
  state_->notes.clear();
  state_->errors.clear();
  state_->laterTokens.clear();
}

std::string tooDeepText() {
  return "nested too deeply: an expression here goes more than " + std::to_string(kMaxNesting) +
         " levels deep (brackets within brackets, or a chain of operators); write it in parts "
         "with variables";
}
long Translation::changedStatements() const {
  return state_->changed;
}
long Translation::strayEnd() const {
  return state_->strayEnd;
}
std::vector<OpenBlock> Translation::openBlocks() const {
  std::vector<OpenBlock> open;
  open.reserve(state_->blocks.size());
  for (const Block& b : state_->blocks) {
    open.push_back(OpenBlock{b.kind, b.line});
  }
  return open;
}

}  // namespace quorlen::port
