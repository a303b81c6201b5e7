/*
 * Turns a line's tokens into an expression tree by recursive descent, with one set of routines for
 * both calculators and a branch on the dialect where they differ. Control runs from expression
 * down through binary, which calls itself once per binding level, to prefix, postfix and primary;
 * brackets and argument lists lead back up to expression. The routines move the caller's own
 * position, held by reference, so the caller goes on at the first token they left unread. Errors
 * leave through fail, which must not return. Two free functions cut text into lines and a line's
 * tokens into statements.
 */
#include "support/basic/parser.h"

#include "support/basic/graph_functions.h"

namespace quorlen::basic {
namespace {

// Binding levels, lowest first.
enum Level { kOr = 1, kAnd, kNot89, kCompare, kAdd, kMultiply, kNegate, kPower };

bool isCompare(const std::string& s) {
  return s == "=" || s == sym::kNotEqual || s == "<" || s == ">" || s == sym::kLessEq ||
         s == sym::kGreaterEq;
}

}  // namespace

// False at the end of the tokens, so callers may test for a symbol without asking atEnd first.
bool ExprReader::peekSymbol(std::string_view s) const {
  const Token* t = peek();
  return t != nullptr && t->type == Token::Type::kSymbol && t->text == s;
}

Expr ExprReader::expression() {
  Expr e = binary(kOr);
  // The TI-89's "with", looser than every other operator.
  while (dialect_ == Dialect::kTi89 && peekSymbol("|")) {
    next();
    Expr with = node(Expr::Kind::kBinary, "|");
    with.args.push_back(std::move(e));
    // The condition is read from the "or" level down, so in x|x=1 and y=2 the whole "and" is one
    // condition. A second | wraps the tree built so far: (e|a)|b.
    with.args.push_back(binary(kOr));
    e = std::move(with);
  }
  return e;
}

std::vector<Expr> ExprReader::arguments(std::string_view close) {
  std::vector<Expr> args;
  // An empty list must be caught before the loop, because expression fails on a closing bracket.
  if (peekSymbol(close)) {
    next();
    return args;
  }
  while (true) {
    args.push_back(expression());
    if (peekSymbol(",")) {
      next();
      continue;
    }
    break;
  }
  expectClose(close);
  return args;
}

void ExprReader::expectClose(std::string_view close) {
  // A → is left unread here, so a single one closes the open brackets one after another: in
  // sin(cos(2→X both calls end at it, and the caller still finds it.
  if (peekSymbol(close)) {
    next();
    return;
  }
  // The TI-83 Plus closes what is open at → and at the end of a statement.
  if (dialect_ == Dialect::kTi83 && (atEnd() || peekSymbol(sym::kStore))) return;
  fail(ErrorKind::kSyntax, "missing " + std::string(close));
}

// The operator at the reader of a binary level, or "".
Expr ExprReader::binary(int level) {
  if (level == kNot89) {
    // The operand is read at this same level, which allows "not not a", and then passes down to
    // the comparisons: "not a=b" is not (a=b), while "not a and b" is (not a) and b.
    if (dialect_ == Dialect::kTi89 && peek() != nullptr && peek()->type == Token::Type::kName &&
        peek()->text == "not") {
      next();
      Expr e = node(Expr::Kind::kUnary, "not");
      e.args.push_back(binary(kNot89));
      return e;
    }
    return binary(kCompare);
  }
  if (level == kNegate) return prefix();
  // Both operands come from the next tighter level and the loop folds them to the left, so 8-3-2
  // becomes (8-3)-2. An operator of another level stays unread and ends the loop, for a looser
  // level further up to take.
  Expr left = binary(level + 1);
  while (const Token* t = peek()) {
    std::string op;
    if (t->type == Token::Type::kSymbol) {
      op = t->text;
    } else if (t->type == Token::Type::kWord || t->type == Token::Type::kName) {
      if (t->text == "and" || t->text == "or" || t->text == "xor") op = t->text;
    }
    bool here = false;
    if (level == kOr) here = op == "or" || op == "xor";
    if (level == kAnd) here = op == "and";
    if (level == kCompare) here = isCompare(op);
    if (level == kAdd) here = op == "+" || op == "-" || (op == "&" && dialect_ == Dialect::kTi89);
    if (level == kMultiply) {
      here = op == "*" || op == "/";
      // Two operands side by side multiply. No token is consumed here, since the current one
      // already begins the right operand. The product binds just like a written *, so 1/2X is
      // (1/2)*X, while 2X^2 is 2*(X^2) because the power is read inside the operand.
      if (!here && startsOperand()) {
        Expr product = node(Expr::Kind::kBinary, "*");
        product.args.push_back(std::move(left));
        product.args.push_back(binary(level + 1));
        left = std::move(product);
        continue;
      }
    }
    if (!here) break;
    next();
    Expr e = node(Expr::Kind::kBinary, op);
    e.args.push_back(std::move(left));
    e.args.push_back(binary(level + 1));
    left = std::move(e);
  }
  return left;
}

Expr ExprReader::prefix() {
  // The sign takes a whole power as its operand, so -2^2 is -(2^2). Calling prefix again allows
  // several signs in a row.
  if (peekSymbol(sym::kNeg83) || peekSymbol(sym::kNeg89) || peekSymbol("-")) {
    next();
    Expr e = node(Expr::Kind::kUnary, "neg");
    e.args.push_back(prefix());
    return e;
  }
  Expr base = postfix(primary());
  if (peekSymbol("^")) {
    next();
    Expr e = node(Expr::Kind::kBinary, "^");
    e.args.push_back(std::move(base));
    // The TI-89 reads a^b^c as a^(b^c), the TI-83 Plus as (a^b)^c.
    if (dialect_ == Dialect::kTi89) {
      // Going through prefix takes in both a signed exponent and a further ^, so 2^3^2 is 2^9 =
      // 512. The loop below gives 8^2 = 64 for the other dialect.
      e.args.push_back(prefix());
      return e;
    }
    Expr exponent = peekSymbol(sym::kNeg83) || peekSymbol("-") ? prefix() : postfix(primary());
    e.args.push_back(std::move(exponent));
    while (peekSymbol("^")) {
      next();
      Expr more = node(Expr::Kind::kBinary, "^");
      more.args.push_back(std::move(e));
      more.args.push_back(postfix(primary()));
      e = std::move(more);
    }
    return e;
  }
  return base;
}

// Wraps the operand once for each mark that follows, the first mark innermost. It runs before ^ is
// looked for, so marks bind tighter than powers, on the base and on the exponent alike.
Expr ExprReader::postfix(Expr e) {
  while (peekSymbol(sym::kSquare) || peekSymbol(sym::kInverse) || peekSymbol("!") ||
         (dialect_ == Dialect::kTi83 && peek() != nullptr && peek()->type == Token::Type::kWord &&
          peek()->text == "\xC2\xB3")) {
    Expr p = node(Expr::Kind::kUnary, peek()->text);
    next();
    p.args.push_back(std::move(e));
    e = std::move(p);
  }
  return e;
}

// Decides where a multiplication without a sign begins. Signs are left out, or A-B would become A
// times -B; the logical words and "then" are left out because they end an operand.
bool ExprReader::startsOperand() const {
  const Token* t = peek();
  if (t == nullptr) return false;
  switch (t->type) {
    case Token::Type::kNumber:
    case Token::Type::kString:
      return true;
    case Token::Type::kName:
      return !(t->text == "and" || t->text == "or" || t->text == "xor" || t->text == "then");
    case Token::Type::kWord:
      return !(t->text == "and" || t->text == "or" || t->text == "xor");
    case Token::Type::kSymbol:
      return t->text == "(" || t->text == "{" || t->text == sym::kPi || t->text == sym::kRoot;
  }
  return false;
}

Expr ExprReader::primary() {
  const Token* t = peek();
  if (t == nullptr) fail(ErrorKind::kSyntax, "an expression is missing");
  const Token token = *t;
  next();
  switch (token.type) {
    case Token::Type::kNumber:
      return node(Expr::Kind::kNumber, token.text, token.number);
    case Token::Type::kString:
      if (!token.closed && dialect_ == Dialect::kTi89) fail(ErrorKind::kSyntax, "missing \"");
      return node(Expr::Kind::kString, token.text);
    case Token::Type::kName: {
      if (dialect_ == Dialect::kTi83) {
        const bool listOrMatrix = token.text.rfind("L\xE2\x82", 0) == 0 ||
                                  token.text.rfind(sym::kListMark, 0) == 0 || token.text[0] == '[';
        // A list or matrix before a bracket is an element access. Another name stays a plain name
        // and leaves the bracket unread, so A(3) becomes the product A*3 in binary.
        if (listOrMatrix && peekSymbol("(")) {
          next();
          Expr e = node(Expr::Kind::kIndex, token.text);
          e.args = arguments(")");
          return e;
        }
        return node(Expr::Kind::kName, token.text);
      }
      if (token.text == "true" || token.text == "false") {
        return node(Expr::Kind::kCall, token.text);
      }
      // In this dialect a name directly before a bracket is a call, so x(3) is not a product here.
      if (peekSymbol("(")) {
        next();
        Expr e = node(Expr::Kind::kCall, token.text);
        e.args = arguments(")");
        return e;
      }
      if (peekSymbol("[")) {
        next();
        Expr e = node(Expr::Kind::kIndex, token.text);
        e.args = arguments("]");
        return e;
      }
      return node(Expr::Kind::kName, token.text);
    }
    case Token::Type::kWord: {
      Expr e = node(Expr::Kind::kCall, token.text);
      // The opening bracket is part of such a word's token, so the arguments begin at once; in the
      // two branches below it is a token of its own and has to be skipped first.
      if (!token.text.empty() && token.text.back() == '(') {
        e.args = arguments(")");
      } else if (isTi83GraphFunction(token.text) && peekSymbol("(")) {
        next();  // Y₁(2): the function's value at 2
        e.args = arguments(")");
      } else if (token.text == "rand" && peekSymbol("(")) {
        next();  // rand(n): a list of n
        e.name = "rand(";
        e.args = arguments(")");
      }
      return e;
    }
    case Token::Type::kSymbol:
      break;
  }
  if (token.text == "(") {
    Expr inner = expression();
    expectClose(")");
    return inner;
  }
  if (token.text == "{") {
    Expr e = node(Expr::Kind::kList);
    e.args = arguments("}");
    return e;
  }
  if (token.text == sym::kPi) return node(Expr::Kind::kNumber, "", 3.14159265358979323846);
  if (token.text == sym::kRoot && peekSymbol("(")) {
    next();
    Expr e = node(Expr::Kind::kCall, "sqrt");
    e.args = arguments(")");
    return e;
  }
  fail(ErrorKind::kSyntax, "unexpected " + token.text);
}

std::vector<std::vector<Token>> statementsOf(const std::vector<Token>& line) {
  // Starting with one empty part keeps back() valid from the first token on. Empty parts go at the
  // end, so a line of colons alone yields no statement.
  std::vector<std::vector<Token>> out(1);
  for (const Token& t : line) {
    if (t.type == Token::Type::kSymbol && t.text == ":") {
      out.emplace_back();
    } else {
      out.back().push_back(t);
    }
  }
  std::erase_if(out, [](const std::vector<Token>& part) { return part.empty(); });
  return out;
}

std::vector<std::string> textLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A blank line is kept as an empty string, so indexes still match the lines of the text, but a
    // line end at the very end adds nothing: "a\r\n\nb\n" gives "a", "" and "b".
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace quorlen::basic
