/*
 * Takes one statement's text apart into a command code, argument expressions and a store target.
 * The text becomes tokens, then lexemes, both kept in the shared state, and a single position
 * moves forward over the lexemes as each helper starts where the last one stopped. A bare
 * expression has command 0 and is its own single argument. Leftover lexemes do not stop the
 * reading but clear st.ok.
 */
#include "port/statement_reader.h"

#include "port/parser.h"
#include "port/rules/rule_parts.h"

namespace quorlen::port {

namespace {

bool isCommandLexeme(const Lexeme& x) {
  return x.kind == LexKind::kOther && x.code != 0 && !x.text.empty();
}

// Lbl, Goto and prgm take a name, not an expression.
bool takesName(TokenCode c) {
  return c == code::kLbl || c == code::kGoto || c == code::kProgram;
}

ParseResult parse(Context& c, std::size_t& pos) {
  const ParseResult r = parseExpression(c.state.lexemes, pos, c.e);
  // Sticky: one expression nested too deeply marks the whole statement until the next
  // readStatement resets it.
  c.st.tooDeep = c.st.tooDeep || r.tooDeep;
  return r;
}

// Comma-separated expressions from `pos`; true when a closing parenthesis ended them.
bool readArguments(Context& c, std::size_t& pos) {
  const std::vector<Lexeme>& x = c.state.lexemes;
  for (;;) {
    if (pos >= x.size()) return false;
    // Only before the first argument does a closing parenthesis mean an empty list; after a comma
    // it goes to the parser.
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

}  // namespace

bool readStatement(Context& c) {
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
  st.name.clear();
  // Cleared together with args and target, whose node ids point into this tree.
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
      // The pointer difference is a valid offset only because lexeme texts are views into c.text.
      const std::size_t after =
          static_cast<std::size_t>(command.text.data() + command.text.size() - c.text.data());
      st.rest = trimmed(c.text.substr(after));
      return true;
    }
    if (command.text.ends_with('(')) {
      // The result can be ignored: TI-BASIC lets the closing parenthesis be left off.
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
        // Returns early with lexemes left over and st.ok still true. For "DelVar ADelVar B"
        // chainedAt is 8, the byte where the second command starts; 0 means no chain.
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

}  // namespace quorlen::port
