#include "port/translation.h"

#include <utility>

#include "base/utf8_text.h"
#include "port/rule.h"
#include "port/rules.h"
#include "port/rules/rule_parts.h"
#include "port/translation_context.h"
#include "port/warnings.h"

namespace quorlen::port {

namespace {

bool isCommandLexeme(const Lexeme& x) {
  return x.kind == LexKind::kOther && x.code != 0 && !x.text.empty();
}

// Lbl, Goto and prgm take a name, not an expression.
bool takesName(TokenCode c) {
  return c == code::kLbl || c == code::kGoto || c == code::kProgram;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

ParseResult parse(Context& c, std::size_t& pos) {
  const ParseResult r = parseExpression(c.state.lexemes, pos, c.e);
  c.st.tooDeep = c.st.tooDeep || r.tooDeep;
  return r;
}

// Comma-separated expressions from `pos`; true when a closing parenthesis ended them.
bool readArguments(Context& c, std::size_t& pos) {
  const std::vector<Lexeme>& x = c.state.lexemes;
  for (;;) {
    if (pos >= x.size()) return false;
    if (x[pos].kind == LexKind::kClose && c.st.args.empty()) {
      ++pos;
      return true;
    }
    const ParseResult r = parse(c, pos);
    c.st.args.push_back(r.node);
    if (pos < x.size() && x[pos].kind == LexKind::kComma) {
      ++pos;
      continue;
    }
    if (pos < x.size() && x[pos].kind == LexKind::kClose) {
      ++pos;
      return true;
    }
    return false;
  }
}

// Takes the statement apart; false for an empty one.
bool parseStatement(Context& c) {
  Translation::State& s = c.state;
  Statement& st = c.st;
  st.command = 0;
  st.args.clear();
  st.target.reset();
  st.hasThen = false;
  st.ok = true;
  st.tooDeep = false;
  st.rest = {};
  st.chainedAt = 0;
  c.e.clear();
  readTokens(c.text, s.options.reading, s.tokens);
  lexTokens(c.text, s.tokens, s.lexemes);
  const std::vector<Lexeme>& x = s.lexemes;
  if (x.empty()) return false;
  std::size_t pos = 0;
  if (isCommandLexeme(x[0])) {
    const Lexeme& command = x[0];
    st.command = command.code;
    pos = 1;
    if (takesName(st.command)) {
      const std::size_t after =
          static_cast<std::size_t>(command.text.data() + command.text.size() - c.text.data());
      st.rest = trimmed(c.text.substr(after));
      return true;
    }
    if (command.text.ends_with('(')) {
      readArguments(c, pos);
    } else if (command.text.ends_with(' ')) {
      while (pos < x.size() && x[pos].kind != LexKind::kStore) {
        const ParseResult r = parse(c, pos);
        st.args.push_back(r.node);
        if (pos < x.size() && x[pos].kind == LexKind::kComma) {
          ++pos;
          continue;
        }
        break;
      }
      if (pos < x.size() && x[pos].is(code::kThen)) {
        st.hasThen = true;
        ++pos;
      } else if (st.command == code::kDelVar && pos < x.size() && x[pos].is(code::kDelVar)) {
        st.chainedAt = static_cast<std::size_t>(x[pos].text.data() - c.text.data());
        return true;
      }
    }
  } else {
    const ParseResult r = parse(c, pos);
    st.args.push_back(r.node);
  }
  if (pos < x.size() && x[pos].kind == LexKind::kStore) {
    ++pos;
    const ParseResult r = parse(c, pos);
    st.target = r.node;
  }
  // Only an expression stores its value; a command followed by → does not read.
  st.ok = pos == x.size() && (st.command == 0 || !st.target) && !st.tooDeep;
  return true;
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
  for (NodeId& arg : c.st.args) arg = rewriteTree(c, arg);
  if (c.st.target) c.st.target = rewriteTree(c, *c.st.target);
}

std::string commandName(TokenCode command) {
  if (command == code::kClrHome) return "ClrIO";
  std::string name(tokenText(command));
  while (!name.empty() && (name.back() == ' ' || name.back() == '(')) name.pop_back();
  return name;
}

// A statement no rule took: its command's TI-89 name and its parts.
void writeStatement(Context& c) {
  const Statement& st = c.st;
  std::string line;
  const std::string name = st.command == 0 ? std::string() : commandName(st.command);
  if (st.command != 0 && (name.empty() || !((name[0] >= 'A' && name[0] <= 'Z') ||
                                            (name[0] >= 'a' && name[0] <= 'z')))) {
    // A token that is no word cannot begin a statement (a character such as ";").
    c.emit(c.escape(c.text));
    c.warn(RuleId::kReading,
           "the statement cannot be read as the calculator reads it; left as "
           "written: " +
               std::string(c.text));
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
    line = commandName(st.command);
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

std::string escaped(std::string_view text, Spelling spelling) {
  // The printer's escaping, on text kept as written.
  Expression e;
  Node raw;
  raw.kind = NodeKind::kRaw;
  raw.text = std::string(text);
  const NodeId id = e.add(std::move(raw));
  std::string out;
  printExpression(e, id, spelling, out);
  return out;
}

// A statement that could not be read opens a block when its first token does (an If that ends
// in Then, For(, While, Repeat, or a Then of its own).
bool opensBlockAsWritten(const Context& c) {
  const std::vector<Lexeme>& x = c.state.lexemes;
  const TokenCode k = c.st.command;
  if (k == code::kFor || k == code::kWhile || k == code::kRepeat || k == code::kThen) return true;
  return k == code::kIf && !x.empty() && x.back().is(code::kThen);
}

// What a Repeat that could not be read tests, as written.
std::string_view repeatCondition(std::string_view statement) {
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
    case code::kIf:
      c.emit("EndIf");
      break;
    case code::kFor:
      c.emit("EndFor");
      break;
    case code::kWhile:
      c.emit("EndWhile");
      break;
    default:
      // Repeat: the body has run; leave the loop when the condition holds.
      if (block.unread) {
        c.warn(RuleId::kReading, "the condition of the Repeat on line " +
                                     std::to_string(block.line) +
                                     " cannot be read; its test is left as written");
      }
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
        s.blocks.push_back(Block{
            code::kRepeat, escaped(repeatCondition(c.text), s.options.spelling), c.line, true});
      } else {
        c.emit(escaped(c.text, s.options.spelling));
        s.blocks.push_back(Block{st.command == code::kThen ? code::kIf : st.command, {}, c.line});
      }
    } else {
      c.emit(escaped(c.text, s.options.spelling));
    }
    if (st.tooDeep) {
      s.errors.push_back(Message{c.line, RuleId::kReading, MessageKind::kError, tooDeepText()});
      return;
    }
    c.warn(RuleId::kReading,
           "the statement cannot be read as the calculator reads it; left as "
           "written: " +
               std::string(c.text));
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
    s.blocks.push_back(Block{code::kIf, {}, c.line});
  }
  if (st.command == code::kFor) s.blocks.push_back(Block{code::kFor, {}, c.line});
  if (st.command == code::kWhile) s.blocks.push_back(Block{code::kWhile, {}, c.line});
}

// The first token of the statement that only later models have, or null.
const Ti83Token* laterToken(const std::vector<Token>& tokens) {
  static const std::vector<bool> later = [] {
    std::vector<bool> codes(65536, false);
    for (std::size_t c = 0; c < codes.size(); ++c) {
      const Ti83Token* row = tokenRow(static_cast<TokenCode>(c));
      codes[c] = row != nullptr && row->model != "TI-83+";
    }
    return codes;
  }();
  for (const Token& t : tokens) {
    if (t.kind == TokenKind::kToken && later[t.code]) return tokenRow(t.code);
  }
  return nullptr;
}

// A token with no TI-89 form is written as its TI-83 Plus text, which may hold what TI-89 text
// cannot (I%, a character token): a warning on the first such lexeme of the lines from `from`.
void warnUnknownText(Context& c, const std::vector<std::string>& lines, std::size_t from) {
  std::vector<Lexeme>& x = c.state.ti89Lexemes;
  for (std::size_t k = from; k < lines.size(); ++k) {
    lexTi89(lines[k], x);
    for (const Lexeme& l : x) {
      if (l.kind != LexKind::kOther) continue;
      c.warn(RuleId::kReading,
             "\"" + std::string(l.text) + "\" has no TI-89 form here; left as written");
      return;
    }
  }
}

}  // namespace

// ---- Context ----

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
  return escaped(raw, state.options.spelling);
}

std::string_view Context::arrow() const {
  return state.options.spelling == Spelling::kEscapes ? "\\->\\" : "\xE2\x86\x92";
}

NodeId Context::number(long value) {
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
  switch (op) {
    case Op::kOr:
    case Op::kXor:
    case Op::kAnd:
    case Op::kEqual:
    case Op::kNotEqual:
    case Op::kLess:
    case Op::kGreater:
    case Op::kLessEqual:
    case Op::kGreaterEqual:
      n.type = Type::kBoolean;
      break;
    case Op::kConcat:
      n.type = Type::kString;
      break;
    default:
      n.type = e[a].type == Type::kList ? Type::kList : Type::kNumber;
      break;
  }
  const NodeId kids[] = {a, b};
  return e.add(std::move(n), kids);
}

NodeId Context::truth(bool value) {
  return name(value ? "true" : "false", Type::kBoolean);
}

std::optional<long> Context::integer(NodeId id) const {
  const Node& n = e[id];
  if (n.kind == NodeKind::kUnary && n.op == Op::kNegate) {
    const std::optional<long> v = integer(e.child(id, 0));
    if (v) return -*v;
    return std::nullopt;
  }
  if (n.kind == NodeKind::kGroup) return integer(e.child(id, 0));
  if (n.kind != NodeKind::kNumber || n.text.empty() || n.text.size() > 9) return std::nullopt;
  long v = 0;
  for (char ch : n.text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    v = v * 10 + (ch - '0');
  }
  return v;
}

int Context::keySlot(NodeId id) const {
  const Node& n = e[id];
  if (n.kind != NodeKind::kName) return -1;
  if (n.code >= code::kLetterA && n.code <= code::kLetterZ) return n.code - code::kLetterA;
  if (n.code == code::kTheta) return 26;
  return -1;
}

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
  p.arrow = s.options.spelling == Spelling::kEscapes ? "\\->\\" : "\xE2\x86\x92";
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
  Context c(s, statement, line, out);
  if (!parseStatement(c)) return;
  if (s.options.laterTokens) {
    if (const Ti83Token* later = laterToken(s.tokens)) {
      c.warn(RuleId::kReading, laterTokenWarning(later->text, later->model));
    }
  }
  if (s.pendingIf) {
    std::string pending = std::move(*s.pendingIf);
    s.pendingIf.reset();
    if (c.st.command == code::kThen && c.st.ok) {
      c.emit(pending + " Then");
      s.blocks.push_back(Block{code::kIf, {}, s.pendingIfLine});
      return;
    }
    c.guard(std::move(pending));
  }
  for (auto* before : hooks().before) before(c);
  const std::size_t own = out.size();  // the lines of this statement start here
  // DelVar ADelVar B: each one on its own.
  const bool chained = c.st.chainedAt != 0;
  if (chained) {
    const std::string rest(statement.substr(c.st.chainedAt));
    const std::string first(statement.substr(0, c.st.chainedAt));
    translate(first, line, out);
    translate(rest, line, out);
  } else if (c.st.command == code::kIf && !c.st.hasThen && c.st.ok) {
    // An If alone waits: a Then may follow as a statement of its own.
    std::vector<std::string> lines;
    Context alone(s, statement, line, lines);
    translateParsed(alone);
    if (s.warnings.size() == warningsBefore) warnUnknownText(c, lines, 0);
    if (lines.size() == 1) {
      s.pendingIf = std::move(lines[0]);
      s.pendingIfLine = line;
    } else {
      out.insert(out.end(), lines.begin(), lines.end());
    }
    c.applied = alone.applied;
  } else {
    translateParsed(c);
    if (s.warnings.size() == warningsBefore) warnUnknownText(c, out, own);
  }
  for (auto* after : hooks().after) after(c);
  // The parts of a chained statement counted their own messages.
  if (c.applied.any() || (!chained && s.warnings.size() != warningsBefore)) ++s.changed;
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
  if (s.pendingIf) {
    out.push_back(std::move(*s.pendingIf));
    s.pendingIf.reset();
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
  out.push_back(escaped(line, s.options.spelling));
}

void Translation::finish(std::vector<std::string>& out) {
  State& s = *state_;
  if (s.pendingIf) {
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
const std::vector<Message>& Translation::errors() const {
  return state_->errors;
}
void Translation::clearMessages() {
  state_->warnings.clear();
  state_->notes.clear();
  state_->errors.clear();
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
    const BlockKind kind = b.kind == code::kFor      ? BlockKind::kFor
                           : b.kind == code::kWhile  ? BlockKind::kWhile
                           : b.kind == code::kRepeat ? BlockKind::kRepeat
                                                     : BlockKind::kThen;
    open.push_back(OpenBlock{kind, b.line});
  }
  return open;
}

}  // namespace quorlen::port
