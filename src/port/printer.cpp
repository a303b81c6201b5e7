/*
 * Writes an expression tree as TI-89 text, appending to the caller's string. print() picks the
 * form by node kind and recurses into the children. Where an operator has operands, operand()
 * compares their precedence() with what the position needs and adds parentheses if they would
 * otherwise regroup. The ranks follow the levels of the parser, so that the text keeps the
 * grouping of the tree. Calls, lists and indices need no such check, since brackets and commas
 * already separate their items.
 */
#include "port/printer.h"

#include "calc/text_symbols.h"
#include "port/ti89_names.h"
#include "port/tokens.h"

namespace quorlen::port {

namespace {

// How tightly a node binds when printed as TI-89 text.
int precedence(const Expression& e, NodeId id) {
  // A higher number binds tighter, and 11 is for what never needs parentheses. The rank is that of
  // the printed form, not of the source token: X² prints as X^2 and so ranks 9 with the powers,
  // while X! ranks 10. A group is 11 because it writes its own brackets.
  const Node& n = e[id];
  switch (n.kind) {
    case NodeKind::kBinary:
      switch (n.op) {
        case Op::kWith:
          return 0;
        case Op::kOr:
        case Op::kXor:
          return 1;
        case Op::kAnd:
          return 2;
        case Op::kEqual:
        case Op::kNotEqual:
        case Op::kLess:
        case Op::kGreater:
        case Op::kLessEqual:
        case Op::kGreaterEqual:
          return 4;
        case Op::kPlus:
        case Op::kMinus:
          return 5;
        case Op::kTimes:
        case Op::kDivide:
        case Op::kImplied:
          return 6;
        case Op::kConcat:
          return 7;
        case Op::kPower:
        case Op::kXRoot:
          return 9;
        default:
          return 11;  // nPr( nCr( are calls
      }
    case NodeKind::kUnary:
      return n.op == Op::kNot ? 3 : 8;
    case NodeKind::kPostfix:
      return n.code == code::kSquare || n.code == code::kCube || n.code == code::kInverse ? 9 : 10;
    case NodeKind::kCall:
      // With its low rank, not(A) plus 1 prints with parentheses around the not; without them the
      // prefix would take in the +1 as well.
      if (n.text.empty() && n.code == code::kNot) return 3;  // printed as the prefix not
      // 10^( and ℯ^( print as powers.
      return n.text.empty() && (n.code == code::kTenPower || n.code == code::kEPower) ? 9 : 11;
    default:
      return 11;
  }
}

// The three symbols in the output's spelling; the rest as it is.
void appendEscaped(std::string_view text, Spelling spelling, std::string& out) {
  std::size_t done = 0;
  // Each turn copies the plain text before the symbol, writes the symbol in the chosen spelling
  // and skips the bytes it took in the source. The append after the loop adds what follows the
  // last symbol.
  for (SymbolFound f = findSymbol(text, 0); f.at < text.size(); f = findSymbol(text, done)) {
    out.append(text, done, f.at - done);
    const TextSymbolSpellings& symbol = spellingsOf(f.symbol.symbol);
    out += spelling == Spelling::kEscapes ? symbol.escape : symbol.utf8;
    done = f.at + f.symbol.size;
  }
  out.append(text, done);
}

void printNumber(std::string_view t, std::string& out) {
  bool mantissa = false;
  for (std::size_t i = 0; i < t.size();) {
    if ((t[i] >= '0' && t[i] <= '9') || t[i] == '.') {
      mantissa = true;
      out += t[i++];
    } else if (t.compare(i, 3, "\xE1\xB4\x87") == 0 || t.compare(i, 2, "|E") == 0 ||
               t.compare(i, 4, kTi89ExponentUtf8) == 0) {
      // An exponent with no digits before it stands for a power of ten alone, so ᴇ3 gets a 1 in
      // front of the exponent sign.
      if (!mantissa) out += '1';
      out += kTi89ExponentUtf8;
      // The three spellings of the exponent differ in length: two bytes for |E, three for ᴇ and
      // four for the TI-89's own.
      i += t[i] == '|' ? 2 : t[i] == '\xE1' ? 3 : 4;
    } else if (t.compare(i, 3, "\xE2\x81\xBB") == 0 || t[i] == '~') {
      out += kTi89NegationUtf8;
      i += t[i] == '~' ? 1 : 3;
    } else if (t.compare(i, 3, kTi89NegationUtf8) == 0) {
      out += kTi89NegationUtf8;
      i += 3;
    } else {
      mantissa = true;
      out += t[i++];
    }
  }
}

std::string_view opText(Op op, Spelling spelling) {
  // The word operators carry their spaces, which keep them apart from the names beside them.
  // Roots, nPr( and nCr( have no sign here because binary() writes them before it asks.
  switch (op) {
    case Op::kOr:
      return " or ";
    case Op::kXor:
      return " xor ";
    case Op::kAnd:
      return " and ";
    case Op::kEqual:
      return "=";
    case Op::kNotEqual:
      return spelling == Spelling::kEscapes ? spellingsOf(TextSymbol::kNotEqual).escape
                                            : kNotEqualUtf8;
    case Op::kLess:
      return "<";
    case Op::kGreater:
      return ">";
    case Op::kLessEqual:
      return "\xE2\x89\xA4";
    case Op::kGreaterEqual:
      return "\xE2\x89\xA5";
    case Op::kPlus:
      return "+";
    case Op::kMinus:
      return "-";
    // An implied product gets a written sign, since letters side by side would read as one longer
    // name on the TI-89.
    case Op::kTimes:
    case Op::kImplied:
      return "*";
    case Op::kDivide:
      return "/";
    case Op::kConcat:
      return "&";
    case Op::kPower:
      return "^";
    case Op::kWith:
      return "|";
    default:
      return "?";
  }
}

class Printer {
 public:
  Printer(const Expression& e, Spelling s, std::string& out) : e_(e), s_(s), out_(out) {}

  void print(NodeId id) {
    const Node& n = e_[id];
    switch (n.kind) {
      case NodeKind::kNumber:
        printNumber(n.text, out_);
        return;
      case NodeKind::kString:
        out_ += '"';
        appendEscaped(n.text, s_, out_);
        out_ += '"';
        return;
      case NodeKind::kName:
        if (n.text.empty()) {
          appendEscaped(tokenText(n.code), s_, out_);
        } else {
          appendEscaped(n.text, s_, out_);
        }
        return;
      case NodeKind::kRaw:
        appendEscaped(n.text, s_, out_);
        return;
      case NodeKind::kCall: {
        if (!n.text.empty()) {
          appendEscaped(n.text, s_, out_);
        } else {
          out_ += ti89FunctionName(n.code);
        }
        items(id, 0, '(', ')');
        return;
      }
      case NodeKind::kIndex:
        operand(e_.child(id, 0), 11, false);
        items(id, 1, '[', ']');
        return;
      case NodeKind::kList:
        items(id, 0, '{', '}');
        return;
      case NodeKind::kMatrix:
        out_ += '[';
        // Rows are kList nodes, which print() would put in braces, so they go to items() directly
        // with square brackets.
        for (NodeId row : e_.children(id)) items(row, 0, '[', ']');
        out_ += ']';
        return;
      case NodeKind::kGroup:
        out_ += '(';
        print(e_.child(id, 0));
        out_ += ')';
        return;
      case NodeKind::kUnary:
        if (n.op == Op::kNot) {
          const NodeId x = e_.child(id, 0);
          // A bracket follows "not" at once, as the TI-89 writes it back.
          const bool bracket = e_[x].kind == NodeKind::kGroup || precedence(e_, x) < 4;
          out_ += bracket ? "not" : "not ";
          // The 4 must match the one in the test above, which foresees whether parentheses will
          // follow. "A and B" ranks 2 and gives not(A and B); A=B ranks 4 and gives not A=B, with
          // a space.
          operand(x, 4, false);
        } else {
          out_ += kTi89NegationUtf8;
          // A product ranks 6 and gets parentheses, while a power ranks 9 and goes bare, so the
          // negative of X² prints as −X^2.
          operand(e_.child(id, 0), 8, false);
        }
        return;
      case NodeKind::kPostfix:
        postfix(id);
        return;
      case NodeKind::kBinary:
        binary(id);
        return;
    }
  }

 private:
  // Prints a child, in parentheses when it binds less tightly than `least` (or as tightly,
  // when `strict`).
  void operand(NodeId id, int least, bool strict) {
    const int p = precedence(e_, id);
    if (p < least || (strict && p == least)) {
      out_ += '(';
      print(id);
      out_ += ')';
    } else {
      print(id);
    }
  }

  void items(NodeId id, std::size_t from, char open, char close) {
    out_ += open;
    const auto kids = e_.children(id);
    for (std::size_t k = from; k < kids.size(); ++k) {
      if (k > from) out_ += ',';
      print(kids[k]);
    }
    out_ += close;
  }

  void postfix(NodeId id) {
    const Node& n = e_[id];
    const NodeId x = e_.child(id, 0);
    switch (n.code) {
      case code::kSquare:
      case code::kCube:
      case code::kInverse:
        // Strict, because the operand becomes the base of a power: the square of X² prints as
        // (X^2)^2, never as a bare chain of power signs.
        operand(x, 9, true);
        out_ += n.code == code::kSquare ? "^2"
                : n.code == code::kCube ? "^3"
                                        : "^\xE2\x88\x92"
                                          "1";
        return;
      default:
        break;
    }
    // Not strict, so X!! needs no parentheses, but X²! prints as (X^2)! because a power ranks
    // below 10.
    operand(x, 10, false);
    if (!n.text.empty()) {
      out_ += n.text;
    } else if (n.code == code::kTranspose) {
      out_ += "\xE2\x8A\xBA";  // ⊺
    } else {
      out_ += tokenText(n.code);
    }
  }

  void binary(NodeId id) {
    const Node& n = e_[id];
    const NodeId a = e_.child(id, 0);
    const NodeId b = e_.child(id, 1);
    if (n.op == Op::kPermutations || n.op == Op::kCombinations) {
      out_ += n.op == Op::kPermutations ? "nPr(" : "nCr(";
      print(a);
      out_ += ',';
      print(b);
      out_ += ')';
      return;
    }
    if (n.op == Op::kXRoot) {
      // R ˣ√ X is X to the power 1/R.
      operand(b, 9, true);
      out_ += "^(1/";
      // A product under the 1 needs parentheses, since 1/2*N would mean (1/2)*N. With root 2*N and
      // radicand 8 this gives 8^(1/(2*N)); with root 3 it gives 8^(1/3).
      operand(a, 6, true);
      out_ += ')';
      return;
    }
    const int p = precedence(e_, id);
    if (n.op == Op::kPower) {
      // Both sides of a power are strict. 2^3^2 was parsed as (2^3)^2, and its left side ranks 9
      // as well, so the parentheses are written and the grouping does not depend on how a reader
      // chains powers.
      operand(a, 9, true);
      out_ += '^';
      const Node& right = e_[b];
      if (right.kind == NodeKind::kUnary && right.op == Op::kNegate) {
        out_ += kTi89NegationUtf8;  // 2^−1: the negation may follow the power sign
        // A negation ranks 8 and would get parentheses in the strict branch below, so it is
        // written here by hand. What it negates must rank at least 10: a negated X² becomes
        // 2^−(X^2).
        operand(e_.child(b, 0), 10, false);
      } else {
        operand(b, 9, true);
      }
      return;
    }
    // The left side may have the same rank, since chains group from the left, but the right side
    // may not. A-B-C prints bare, while a tree that subtracts B-C from A prints as A-(B-C), even
    // if it holds no group node.
    operand(a, p, false);
    out_ += opText(n.op, s_);
    operand(b, p, true);
  }

  const Expression& e_;
  Spelling s_;
  std::string& out_;
};

}  // namespace

void printText(std::string_view text, Spelling spelling, std::string& out) {
  // Gives text outside an expression tree the same treatment of symbols that names and strings get
  // in the printer.
  appendEscaped(text, spelling, out);
}

void printExpression(const Expression& e, NodeId node, Spelling spelling, std::string& out) {
  Printer(e, spelling, out).print(node);
}

}  // namespace quorlen::port
