#include "port/expression.h"

#include <algorithm>
#include <array>

#include "base/utf8_text.h"

namespace quorlen::port {

namespace {

constexpr NodeId kFailed = 0xFFFFFFFF;

bool isDigitCode(TokenCode c) {
  return (c >= code::kDigit0 && c <= code::kDigit9) || c == code::kPoint || c == code::kExponent;
}
bool isLetterCode(TokenCode c) {
  return c >= code::kLetterA && c <= code::kTheta;
}
bool isSmallLetterCode(TokenCode c) {
  return c >= code::kSmallA && c <= code::kSmallZ && c != 0xBBBB;
}
bool isListCode(TokenCode c) {
  return c >= code::kList1 && c <= code::kList6;
}
bool isMatrixCode(TokenCode c) {
  return c >= code::kMatrixA && c <= code::kMatrixJ;
}
bool isStringVariable(TokenCode c) {
  return c >= code::kStr1 && c <= code::kStr0;
}
bool isPicCode(TokenCode c) {
  return c >= code::kPic1 && c <= code::kPic0;
}

// Variables and values that take no arguments.
bool isNameCode(TokenCode c) {
  return isLetterCode(c) || isSmallLetterCode(c) || isListCode(c) || isMatrixCode(c) ||
         isStringVariable(c) || isPicCode(c) || c == code::kAns || c == code::kGetKey ||
         c == code::kRand || c == code::kPi || c == 0xBB31 || c == code::kImaginary ||
         (c >= 0x5E10 && c <= 0x5E45) || (c >= 0x6300 && c <= 0x6338) ||
         (c >= 0x6201 && c <= 0x623C);
}

Op binaryOp(TokenCode c) {
  switch (c) {
    case code::kOr:
      return Op::kOr;
    case code::kXor:
      return Op::kXor;
    case code::kAnd:
      return Op::kAnd;
    case code::kEqual:
      return Op::kEqual;
    case code::kNotEqual:
      return Op::kNotEqual;
    case code::kLess:
      return Op::kLess;
    case code::kGreater:
      return Op::kGreater;
    case code::kLessEqual:
      return Op::kLessEqual;
    case code::kGreaterEqual:
      return Op::kGreaterEqual;
    case code::kPlus:
      return Op::kPlus;
    case code::kMinus:
      return Op::kMinus;
    case code::kTimes:
      return Op::kTimes;
    case code::kDivide:
      return Op::kDivide;
    case code::kPower:
      return Op::kPower;
    case code::kXRoot:
      return Op::kXRoot;
    case 0x94:
      return Op::kPermutations;
    case 0x95:
      return Op::kCombinations;
    default:
      return Op::kNone;
  }
}

bool isPostfixCode(TokenCode c) {
  switch (c) {
    case code::kDms:
    case code::kDec:
    case code::kFrac:
    case 0x0A:
    case 0x0B:
    case code::kInverse:
    case code::kSquare:
    case code::kTranspose:
    case code::kCube:
    case code::kFactorial:
      return true;
    default:
      return false;
  }
}

Lexeme lexemeOf(const Token& t, std::string_view s) {
  Lexeme x;
  x.text = t.spelling(s);
  if (t.kind == TokenKind::kString) {
    x.kind = LexKind::kString;
    x.closed = t.closed;
    return x;
  }
  if (t.kind == TokenKind::kRaw) return x;
  const TokenCode c = t.code;
  x.code = c;
  switch (c) {
    case code::kOpen:
      x.kind = LexKind::kOpen;
      return x;
    case code::kClose:
      x.kind = LexKind::kClose;
      return x;
    case code::kOpenBrace:
      x.kind = LexKind::kOpenBrace;
      return x;
    case code::kCloseBrace:
      x.kind = LexKind::kCloseBrace;
      return x;
    case code::kOpenBracket:
      x.kind = LexKind::kOpenBracket;
      return x;
    case code::kCloseBracket:
      x.kind = LexKind::kCloseBracket;
      return x;
    case code::kComma:
      x.kind = LexKind::kComma;
      return x;
    case code::kStore:
      x.kind = LexKind::kStore;
      return x;
    case code::kNegate:
      x.kind = LexKind::kNegate;
      return x;
    default:
      break;
  }
  if (const Op op = binaryOp(c); op != Op::kNone) {
    x.kind = LexKind::kBinary;
    x.op = op;
  } else if (isPostfixCode(c)) {
    x.kind = LexKind::kPostfix;
  } else if (isNameCode(c)) {
    x.kind = LexKind::kName;
  } else if (x.text.ends_with('(')) {
    // Functions carry their parenthesis; commands of that shape are read by the statements.
    const bool command = c == code::kOutput || c == code::kFor || c == code::kText ||
                         c == code::kLine || c == code::kCircle || c == code::kPtOn ||
                         c == code::kPtOff || c == code::kPtChange || c == code::kPxlOn ||
                         c == code::kPxlOff || c == code::kPxlChange || c == code::kIsGreater ||
                         c == code::kDsLess || c == code::kMenu || c == code::kFill ||
                         c == code::kSortA || c == code::kSortD;
    x.kind = command ? LexKind::kOther : LexKind::kCall;
  }
  return x;
}

std::string_view spanOf(std::string_view from, std::string_view to) {
  return std::string_view(from.data(),
                          static_cast<std::size_t>(to.data() + to.size() - from.data()));
}

// ---- TI-89 text ----

constexpr std::string_view kTheta = "\xCE\xB8";
constexpr std::string_view kBigE = "\xF0\x9D\x96\xA4";   // the TI-89 exponent 𝖤
constexpr std::string_view kMinusSign = "\xE2\x88\x92";  // the TI-89 negation −

bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

struct Fixed {
  std::string_view text;
  LexKind kind;
  Op op;
};

// The TI-89 symbols the printer writes, longest first where they share a start.
constexpr Fixed kTi89Symbols[] = {
    {"\\->\\", LexKind::kStore, Op::kNone},
    {"\\!=\\", LexKind::kBinary, Op::kNotEqual},
    {"\xE2\x86\x92", LexKind::kStore, Op::kNone},
    {"\xE2\x89\xA0", LexKind::kBinary, Op::kNotEqual},
    {"\xE2\x89\xA4", LexKind::kBinary, Op::kLessEqual},
    {"\xE2\x89\xA5", LexKind::kBinary, Op::kGreaterEqual},
    {"\xE2\x88\x92", LexKind::kNegate, Op::kNone},
    {"\xE2\x96\xB8"
     "DMS",
     LexKind::kPostfix, Op::kNone},
    {"\xE2\x8A\xBA", LexKind::kPostfix, Op::kNone},
    {"\xC2\xB0", LexKind::kPostfix, Op::kNone},
    {"\xCA\xB3", LexKind::kPostfix, Op::kNone},
    {"!", LexKind::kPostfix, Op::kNone},
    {"=", LexKind::kBinary, Op::kEqual},
    {"<", LexKind::kBinary, Op::kLess},
    {">", LexKind::kBinary, Op::kGreater},
    {"+", LexKind::kBinary, Op::kPlus},
    {"-", LexKind::kBinary, Op::kMinus},
    {"*", LexKind::kBinary, Op::kTimes},
    {"/", LexKind::kBinary, Op::kDivide},
    {"^", LexKind::kBinary, Op::kPower},
    {"&", LexKind::kBinary, Op::kConcat},
    {"(", LexKind::kOpen, Op::kNone},
    {")", LexKind::kClose, Op::kNone},
    {"{", LexKind::kOpenBrace, Op::kNone},
    {"}", LexKind::kCloseBrace, Op::kNone},
    {"[", LexKind::kOpenBracket, Op::kNone},
    {"]", LexKind::kCloseBracket, Op::kNone},
    {",", LexKind::kComma, Op::kNone},
};

// Values written as one character: π, ℯ, 𝒊.
constexpr std::string_view kTi89Constants[] = {"\xCF\x80", "\xE2\x84\xAF", "\xF0\x9D\x92\x8A"};

// ---- the parser ----

// Thrown inside the parser when an expression nests deeper than kMaxNesting.
struct TooDeep {};

class Parser {
 public:
  Parser(std::span<const Lexeme> x, std::size_t pos, Expression& e) : x_(x), pos_(pos), e_(e) {}

  std::size_t pos() const { return pos_; }

  NodeId expression() {
    const Level level(*this);
    return orLevel();
  }

 private:
  // One more level of the parser's own recursion while it lives.
  class Level {
   public:
    explicit Level(Parser& p) : p_(p) {
      if (++p_.depth_ > kMaxNesting) throw TooDeep{};
    }
    ~Level() { --p_.depth_; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

   private:
    Parser& p_;
  };

  // Every node with children goes in through here: a left chain (1+1+…+1, 1!!…!) deepens the
  // tree without deepening the parser.
  NodeId add(Node n, std::span<const NodeId> kids) {
    const NodeId id = e_.add(std::move(n), kids);
    if (e_[id].depth > kMaxNesting) throw TooDeep{};
    return id;
  }

  const Lexeme* peek() const { return pos_ < x_.size() ? &x_[pos_] : nullptr; }
  bool at(LexKind k) const { return pos_ < x_.size() && x_[pos_].kind == k; }
  bool atOp(Op op) const { return at(LexKind::kBinary) && x_[pos_].op == op; }
  // Where a closing bracket may be left out: before a store arrow and at the end.
  bool atImplicitClose() const { return pos_ == x_.size() || at(LexKind::kStore); }

  NodeId binary(Op op, NodeId a, NodeId b) {
    Node n;
    n.kind = NodeKind::kBinary;
    n.op = op;
    n.type = binaryType(op, e_[a].type, e_[b].type);
    const NodeId kids[] = {a, b};
    return add(std::move(n), kids);
  }

  static Type binaryType(Op op, Type a, Type b) {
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
        return a == Type::kList || b == Type::kList ? Type::kList : Type::kBoolean;
      case Op::kConcat:
        return Type::kString;
      default:
        break;
    }
    if (a == Type::kList || b == Type::kList) return Type::kList;
    if (a == Type::kMatrix || b == Type::kMatrix) return Type::kMatrix;
    if (op == Op::kPlus && (a == Type::kString || b == Type::kString)) return Type::kString;
    if (a == Type::kUnknown || b == Type::kUnknown) return Type::kUnknown;
    return Type::kNumber;
  }

  static Type asValue(Type t) { return t == Type::kBoolean ? Type::kNumber : t; }

  template <typename Next, typename Match>
  NodeId leftChain(Next next, Match match) {
    NodeId left = next();
    while (left != kFailed && match()) {
      const Op op = x_[pos_++].op;
      const NodeId right = next();
      if (right == kFailed) return kFailed;
      left = binary(op, left, right);
    }
    return left;
  }

  NodeId orLevel() {
    return leftChain([this] { return andLevel(); },
                     [this] { return atOp(Op::kOr) || atOp(Op::kXor); });
  }
  NodeId andLevel() {
    return leftChain([this] { return notLevel(); }, [this] { return atOp(Op::kAnd); });
  }
  NodeId notLevel() {
    if (!at(LexKind::kPrefixNot)) return relation();
    ++pos_;
    const Level level(*this);
    const NodeId operand = notLevel();
    if (operand == kFailed) return kFailed;
    return unary(Op::kNot, operand, Type::kBoolean);
  }
  NodeId relation() {
    return leftChain([this] { return sum(); },
                     [this] {
                       return atOp(Op::kEqual) || atOp(Op::kNotEqual) || atOp(Op::kLess) ||
                              atOp(Op::kGreater) || atOp(Op::kLessEqual) || atOp(Op::kGreaterEqual);
                     });
  }
  NodeId sum() {
    return leftChain([this] { return product(); },
                     [this] { return atOp(Op::kPlus) || atOp(Op::kMinus); });
  }

  bool startsOperand() const {
    if (pos_ >= x_.size()) return false;
    switch (x_[pos_].kind) {
      case LexKind::kNumber:
      case LexKind::kString:
      case LexKind::kName:
      case LexKind::kCall:
      case LexKind::kOpen:
      case LexKind::kOpenBrace:
      case LexKind::kOpenBracket:
      case LexKind::kNegate:
        return true;
      default:
        return false;
    }
  }

  NodeId product() {
    NodeId left = combinations();
    while (left != kFailed) {
      Op op = Op::kNone;
      if (atOp(Op::kTimes) || atOp(Op::kDivide)) {
        op = x_[pos_++].op;
      } else if (startsOperand()) {
        op = Op::kImplied;
      } else {
        break;
      }
      const NodeId right = combinations();
      if (right == kFailed) return kFailed;
      left = binary(op, left, right);
    }
    return left;
  }
  NodeId combinations() {
    return leftChain([this] { return concat(); },
                     [this] { return atOp(Op::kPermutations) || atOp(Op::kCombinations); });
  }
  NodeId concat() {
    return leftChain([this] { return negation(); }, [this] { return atOp(Op::kConcat); });
  }
  NodeId negation() {
    if (!at(LexKind::kNegate)) return power();
    ++pos_;
    const Level level(*this);
    const NodeId operand = negation();
    if (operand == kFailed) return kFailed;
    return unary(Op::kNegate, operand, asValue(e_[operand].type));
  }
  NodeId power() {
    NodeId left = postfix();
    while (left != kFailed && (atOp(Op::kPower) || atOp(Op::kXRoot))) {
      const Op op = x_[pos_++].op;
      NodeId right = kFailed;
      if (at(LexKind::kNegate)) {
        ++pos_;
        const NodeId operand = postfix();
        if (operand == kFailed) return kFailed;
        right = unary(Op::kNegate, operand, asValue(e_[operand].type));
      } else {
        right = postfix();
      }
      if (right == kFailed) return kFailed;
      left = binary(op, left, right);
    }
    return left;
  }
  NodeId postfix() {
    NodeId operand = primary();
    while (operand != kFailed && at(LexKind::kPostfix)) {
      Node n;
      n.kind = NodeKind::kPostfix;
      n.code = x_[pos_].code;
      if (n.code == 0) n.text = std::string(x_[pos_].text);
      n.type = asValue(e_[operand].type);
      ++pos_;
      const NodeId kids[] = {operand};
      operand = add(std::move(n), kids);
    }
    return operand;
  }

  NodeId unary(Op op, NodeId operand, Type type) {
    Node n;
    n.kind = NodeKind::kUnary;
    n.op = op;
    n.type = type;
    const NodeId kids[] = {operand};
    return add(std::move(n), kids);
  }

  // Comma-separated expressions up to the closing lexeme; true when it was written.
  bool items(LexKind close, std::vector<NodeId>& out, bool& failed) {
    failed = false;
    if (at(close)) {
      ++pos_;
      return true;
    }
    for (;;) {
      const NodeId item = expression();
      if (item == kFailed) {
        failed = true;
        return false;
      }
      out.push_back(item);
      if (at(LexKind::kComma)) {
        ++pos_;
        continue;
      }
      if (at(close)) {
        ++pos_;
        return true;
      }
      if (atImplicitClose()) return false;
      failed = true;
      return false;
    }
  }

  NodeId withItems(Node n, LexKind close) {
    std::vector<NodeId> kids;
    bool failed = false;
    n.closed = items(close, kids, failed);
    if (failed) return kFailed;
    return add(std::move(n), kids);
  }

  NodeId primary() {
    const Lexeme* x = peek();
    if (x == nullptr) return kFailed;
    Node n;
    switch (x->kind) {
      case LexKind::kNumber:
        ++pos_;
        n.kind = NodeKind::kNumber;
        n.type = Type::kNumber;
        n.text = std::string(x->text);
        return e_.add(std::move(n));
      case LexKind::kString:
        ++pos_;
        n.kind = NodeKind::kString;
        n.type = Type::kString;
        n.closed = x->closed;
        n.text = std::string(x->text);
        return e_.add(std::move(n));
      case LexKind::kName:
        return name(*x);
      case LexKind::kCall: {
        ++pos_;
        n.kind = NodeKind::kCall;
        n.code = x->code;
        if (x->code == 0) n.text = std::string(x->text);
        const NodeId call = withItems(std::move(n), LexKind::kClose);
        if (call == kFailed) return kFailed;
        // not( takes one value, which the TI-89's prefix not needs.
        if (e_[call].code == code::kNot && e_[call].count != 1) return kFailed;
        e_[call].type = callType(e_, call);
        return call;
      }
      case LexKind::kOpen: {
        ++pos_;
        n.kind = NodeKind::kGroup;
        const NodeId inner = expression();
        if (inner == kFailed) return kFailed;
        n.type = e_[inner].type;
        if (at(LexKind::kClose)) {
          ++pos_;
        } else if (atImplicitClose()) {
          n.closed = false;
        } else {
          return kFailed;
        }
        const NodeId kids[] = {inner};
        return add(std::move(n), kids);
      }
      case LexKind::kOpenBrace:
        ++pos_;
        n.kind = NodeKind::kList;
        n.type = Type::kList;
        return withItems(std::move(n), LexKind::kCloseBrace);
      case LexKind::kOpenBracket:
        ++pos_;
        return matrix();
      case LexKind::kNegate: {
        ++pos_;
        const Level level(*this);
        const NodeId operand = power();
        if (operand == kFailed) return kFailed;
        return unary(Op::kNegate, operand, asValue(e_[operand].type));
      }
      default:
        return kFailed;
    }
  }

  NodeId matrix() {
    Node m;
    m.kind = NodeKind::kMatrix;
    m.type = Type::kMatrix;
    std::vector<NodeId> rows;
    while (at(LexKind::kOpenBracket)) {
      ++pos_;
      Node row;
      row.kind = NodeKind::kList;
      row.type = Type::kList;
      const NodeId r = withItems(std::move(row), LexKind::kCloseBracket);
      if (r == kFailed) return kFailed;
      rows.push_back(r);
      if (!e_[r].closed) break;
    }
    if (rows.empty()) return kFailed;
    if (at(LexKind::kCloseBracket)) {
      ++pos_;
    } else if (atImplicitClose()) {
      m.closed = false;
    } else {
      return kFailed;
    }
    return add(std::move(m), rows);
  }

  NodeId name(const Lexeme& x) {
    ++pos_;
    Node n;
    n.kind = NodeKind::kName;
    n.code = x.code;
    n.text = x.code == 0 ? std::string(x.text) : ti89Name(x);
    n.type = nameType(x);
    const bool ti83 = x.code != 0;
    // An element of a list or matrix; rand(N) makes a list.
    const bool indexable = ti83 && (n.type == Type::kList || n.type == Type::kMatrix);
    if (ti83 && x.code == code::kRand && at(LexKind::kOpen)) {
      ++pos_;
      n.kind = NodeKind::kCall;
      n.text.clear();
      n.type = Type::kList;
      return withItems(std::move(n), LexKind::kClose);
    }
    if ((indexable && at(LexKind::kOpen)) || (!ti83 && at(LexKind::kOpenBracket))) {
      const LexKind close = ti83 ? LexKind::kClose : LexKind::kCloseBracket;
      const Type element = Type::kNumber;
      ++pos_;
      const NodeId base = e_.add(std::move(n));
      std::vector<NodeId> kids{base};
      bool failed = false;
      Node index;
      index.kind = NodeKind::kIndex;
      index.type = ti83 ? element : Type::kUnknown;
      index.closed = items(close, kids, failed);
      if (failed || kids.size() < 2) return kFailed;
      return add(std::move(index), kids);
    }
    return e_.add(std::move(n));
  }

  static Type nameType(const Lexeme& x) {
    const TokenCode c = x.code;
    if (c == 0) {
      if (x.text == "true" || x.text == "false") return Type::kBoolean;
      for (std::string_view constant : kTi89Constants) {
        if (x.text == constant) return Type::kNumber;
      }
      return Type::kUnknown;
    }
    if (isStringVariable(c)) return Type::kString;
    if (isListCode(c) || c == code::kListName) return Type::kList;
    if (isMatrixCode(c)) return Type::kMatrix;
    if (c == code::kAns || isPicCode(c)) return Type::kUnknown;
    return Type::kNumber;
  }

  static Type callType(const Expression& e, NodeId call) {
    const Node& n = e[call];
    auto arg = [&](std::size_t k) {
      return k < n.count ? e[e.child(call, k)].type : Type::kUnknown;
    };
    switch (n.code) {
      case code::kSub:
        return Type::kString;
      case code::kNot:
        return Type::kBoolean;
      case 0x23:   /* seq( */
      case 0xBB29: /* cumSum( */
      case 0xBB2C: /* ΔList( */
        return Type::kList;
      case 0x14: /* augment( */
        return arg(0);
      case code::kRandInt:
        return n.count >= 3 ? Type::kList : Type::kNumber;
      case code::kDim:
        return arg(0) == Type::kMatrix ? Type::kList : Type::kNumber;
      case code::kLength:
      case 0xBB0F: /* inString( */
        return Type::kNumber;
      case code::kMax:
      case code::kMin:
        return n.count >= 2 && (arg(0) == Type::kList || arg(1) == Type::kList) ? Type::kList
                                                                                : Type::kNumber;
      case 0xB6: /* sum( */
      case 0xB7: /* prod( */
      case 0x21: /* mean( */
      case 0x1F: /* median( */
        return Type::kNumber;
      case 0:
        return Type::kUnknown;
      case 0xBB2A: /* expr( */
        return Type::kUnknown;
      default:
        for (std::size_t k = 0; k < n.count; ++k) {
          if (arg(k) == Type::kList) return Type::kList;
        }
        return Type::kNumber;
    }
  }

  std::span<const Lexeme> x_;
  std::size_t pos_;
  Expression& e_;
  std::uint32_t depth_ = 0;
};

// ---- the printer ----

// How tightly a node binds when printed as TI-89 text.
int precedence(const Expression& e, NodeId id) {
  const Node& n = e[id];
  switch (n.kind) {
    case NodeKind::kBinary:
      switch (n.op) {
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
      if (n.text.empty() && n.code == code::kNot) return 3;  // printed as the prefix not
      // 10^( and ℯ^( print as powers.
      return n.text.empty() && (n.code == code::kTenPower || n.code == 0xBF) ? 9 : 11;
    default:
      return 11;
  }
}

bool maySpellSymbol(char c) {
  return c == '\xFC' || c == '\xC1' || c == '\xF8' || c == '\xE2' || c == '\xCE';
}

void appendEscaped(std::string_view text, Spelling spelling, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!maySpellSymbol(c)) {
      // Copy the run up to the next byte that may begin a symbol.
      std::size_t end = i + 1;
      while (end < text.size() && !maySpellSymbol(text[end])) ++end;
      out.append(text, i, end - i);
      i = end - 1;
      continue;
    }
    std::string_view escape;
    std::size_t length = 1;
    if (c == '\xFC' || text.compare(i, 3, "\xE2\x86\x92") == 0) {
      escape = spelling == Spelling::kEscapes ? "\\->\\" : "\xE2\x86\x92";
      length = c == '\xFC' ? 1 : 3;
    } else if (c == '\xC1' || text.compare(i, 2, kTheta) == 0) {
      escape = spelling == Spelling::kEscapes ? "\\theta\\" : kTheta;
      length = c == '\xC1' ? 1 : 2;
    } else if (c == '\xF8' || text.compare(i, 3, "\xE2\x89\xA0") == 0) {
      escape = spelling == Spelling::kEscapes ? "\\!=\\" : "\xE2\x89\xA0";
      length = c == '\xF8' ? 1 : 3;
    }
    if (escape.empty()) {
      out += c;
    } else {
      out += escape;
      i += length - 1;
    }
  }
}

void printNumber(std::string_view t, std::string& out) {
  bool mantissa = false;
  for (std::size_t i = 0; i < t.size();) {
    if ((t[i] >= '0' && t[i] <= '9') || t[i] == '.') {
      mantissa = true;
      out += t[i++];
    } else if (t.compare(i, 3, "\xE1\xB4\x87") == 0 || t.compare(i, 2, "|E") == 0 ||
               t.compare(i, 4, kBigE) == 0) {
      if (!mantissa) out += '1';
      out += kBigE;
      i += t[i] == '|' ? 2 : t[i] == '\xE1' ? 3 : 4;
    } else if (t.compare(i, 3, "\xE2\x81\xBB") == 0 || t[i] == '~') {
      out += kMinusSign;
      i += t[i] == '~' ? 1 : 3;
    } else if (t.compare(i, 3, kMinusSign) == 0) {
      out += kMinusSign;
      i += 3;
    } else {
      mantissa = true;
      out += t[i++];
    }
  }
}

std::string_view opText(Op op, Spelling spelling) {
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
      return spelling == Spelling::kEscapes ? "\\!=\\" : "\xE2\x89\xA0";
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
    case Op::kTimes:
    case Op::kImplied:
      return "*";
    case Op::kDivide:
      return "/";
    case Op::kConcat:
      return "&";
    case Op::kPower:
      return "^";
    default:
      return "?";
  }
}

// The TI-89 name of a TI-83 Plus function (without its parenthesis).
std::string_view functionName(TokenCode c, std::string_view text) {
  switch (c) {
    case code::kPxlTest:
      return "pxlTest";
    case code::kSub:
      return "mid";
    case code::kLength:
      return "dim";
    case 0xBC:
      return "\xE2\x88\x9A";  // √
    case 0xBF:
      return "\xE2\x84\xAF^";  // ℯ^(
    case code::kTenPower:
      return "10^";
    case 0x24:
      return "nInt";  // fnInt(
    case code::kRand:
      return "rand";
    default:
      break;
  }
  if (text.ends_with('(')) text.remove_suffix(1);
  return text;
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
          out_ += functionName(n.code, tokenText(n.code));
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
          out_ += e_[x].kind == NodeKind::kGroup ? "not" : "not ";
          operand(x, 4, false);
        } else {
          out_ += kMinusSign;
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
        operand(x, 9, true);
        out_ += n.code == code::kSquare ? "^2"
                : n.code == code::kCube ? "^3"
                                        : "^\xE2\x88\x92"
                                          "1";
        return;
      case code::kFrac:
      case code::kDec:
        out_ += n.code == code::kFrac ? "exact(" : "approx(";
        print(x);
        out_ += ')';
        return;
      default:
        break;
    }
    operand(x, 10, false);
    switch (n.code) {
      case code::kDms:
        out_ +=
            "\xE2\x96\xB8"
            "DMS";
        return;
      case code::kTranspose:
        out_ += "\xE2\x8A\xBA";
        return;
      case 0:
        out_ += n.text;
        return;
      default:
        out_ += tokenText(n.code);
        return;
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
      operand(a, 6, true);
      out_ += ')';
      return;
    }
    const int p = precedence(e_, id);
    if (n.op == Op::kPower) {
      operand(a, 9, true);
      out_ += '^';
      const Node& right = e_[b];
      if (right.kind == NodeKind::kUnary && right.op == Op::kNegate) {
        out_ += kMinusSign;  // 2^−1: the negation may follow the power sign
        operand(e_.child(b, 0), 10, false);
      } else {
        operand(b, 9, true);
      }
      return;
    }
    operand(a, p, false);
    out_ += opText(n.op, s_);
    operand(b, p, true);
  }

  const Expression& e_;
  Spelling s_;
  std::string& out_;
};

}  // namespace

NodeId Expression::add(Node node, std::span<const NodeId> children) {
  node.first = static_cast<std::uint32_t>(kids_.size());
  node.count = static_cast<std::uint32_t>(children.size());
  node.depth = 1;
  for (NodeId child : children) node.depth = std::max(node.depth, nodes_[child].depth + 1);
  kids_.insert(kids_.end(), children.begin(), children.end());
  return add(std::move(node));
}

void lexTokens(std::string_view s, std::span<const Token> tokens, std::vector<Lexeme>& out) {
  out.clear();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.is(code::kSpace)) continue;
    if (t.kind == TokenKind::kToken && isDigitCode(t.code)) {
      // A number: digits, point, the exponent and a negation sign right after it.
      auto codeAt = [&](std::size_t j) -> TokenCode {
        return j < tokens.size() && tokens[j].kind == TokenKind::kToken ? tokens[j].code : 0;
      };
      auto isDecimal = [](TokenCode c) {
        return (c >= code::kDigit0 && c <= code::kDigit9) || c == code::kPoint;
      };
      std::size_t j = i;
      while (isDecimal(codeAt(j))) ++j;
      if (codeAt(j) == code::kExponent) {
        ++j;
        if (codeAt(j) == code::kNegate) ++j;
        while (codeAt(j) >= code::kDigit0 && codeAt(j) <= code::kDigit9) ++j;
      }
      Lexeme x;
      x.kind = LexKind::kNumber;
      x.text = spanOf(t.spelling(s), tokens[j - 1].spelling(s));
      out.push_back(x);
      i = j - 1;
      continue;
    }
    if (t.is(code::kListName)) {
      // ʟ and the letters of the list's name.
      std::size_t j = i + 1;
      while (j < tokens.size() && j - i <= 5 && tokens[j].kind == TokenKind::kToken &&
             (isLetterCode(tokens[j].code) ||
              (j > i + 1 && tokens[j].code >= code::kDigit0 && tokens[j].code <= code::kDigit9))) {
        ++j;
      }
      Lexeme x;
      x.kind = j > i + 1 ? LexKind::kName : LexKind::kOther;
      x.code = code::kListName;
      x.text = spanOf(t.spelling(s), tokens[j - 1].spelling(s));
      out.push_back(x);
      i = j - 1;
      continue;
    }
    out.push_back(lexemeOf(t, s));
  }
}

void lexTi89(std::string_view s, std::vector<Lexeme>& out) {
  out.clear();
  std::size_t i = 0;
  auto starts = [&](std::string_view what) { return s.compare(i, what.size(), what) == 0; };
  while (i < s.size()) {
    const char c = s[i];
    Lexeme x;
    const std::size_t begin = i;
    if (c == ' ') {
      ++i;
      continue;
    }
    if (c == '"') {
      const std::size_t end = s.find('"', i + 1);
      x.kind = LexKind::kString;
      x.closed = end != std::string_view::npos;
      x.text = s.substr(i + 1, (x.closed ? end : s.size()) - i - 1);
      i = x.closed ? end + 1 : s.size();
      out.push_back(x);
      continue;
    }
    if (isAsciiDigit(c) || c == '.') {
      while (i < s.size() && (isAsciiDigit(s[i]) || s[i] == '.')) ++i;
      if (starts(kBigE)) {
        i += kBigE.size();
        if (starts(kMinusSign)) i += kMinusSign.size();
        while (i < s.size() && isAsciiDigit(s[i])) ++i;
      }
      x.kind = LexKind::kNumber;
      x.text = s.substr(begin, i - begin);
      out.push_back(x);
      continue;
    }
    // Δ begins a TI-89 name (Δx, Δtbl, ΔList), and ▸ stands inside one (R▸Pr, P▸Rx).
    constexpr std::string_view kDelta = "\xCE\x94", kConversion = "\xE2\x96\xB8";
    if (isAsciiLetter(c) || c == '_' || starts(kTheta) || starts("\\theta\\") || starts(kDelta)) {
      while (i < s.size()) {
        if (isAsciiLetter(s[i]) || isAsciiDigit(s[i]) || s[i] == '_') {
          ++i;
        } else if (starts(kTheta) || starts(kDelta)) {
          i += 2;
        } else if (starts("\\theta\\")) {
          i += 7;
        } else if (i > begin && starts(kConversion)) {
          i += kConversion.size();
        } else {
          break;
        }
      }
      x.text = s.substr(begin, i - begin);
      if (x.text == "and" || x.text == "or" || x.text == "xor") {
        x.kind = LexKind::kBinary;
        x.op = x.text == "and" ? Op::kAnd : x.text == "or" ? Op::kOr : Op::kXor;
      } else if (x.text == "not") {
        x.kind = LexKind::kPrefixNot;
      } else if (i < s.size() && s[i] == '(') {
        x.kind = LexKind::kCall;
        ++i;
      } else {
        x.kind = LexKind::kName;
      }
      out.push_back(x);
      continue;
    }
    if (starts("\xE2\x88\x9A(")) {  // √(
      x.kind = LexKind::kCall;
      x.text = s.substr(i, 3);
      i += 4;
      out.push_back(x);
      continue;
    }
    bool found = false;
    for (std::string_view constant : kTi89Constants) {
      if (starts(constant)) {
        x.kind = LexKind::kName;
        x.text = s.substr(i, constant.size());
        i += constant.size();
        found = true;
        break;
      }
    }
    if (!found) {
      for (const Fixed& f : kTi89Symbols) {
        if (starts(f.text)) {
          x.kind = f.kind;
          x.op = f.op;
          x.text = s.substr(i, f.text.size());
          i += f.text.size();
          found = true;
          break;
        }
      }
    }
    if (!found) {
      // A character of no TI-89 form, whole, so that a message can name it.
      x.kind = LexKind::kOther;
      x.text = s.substr(i, characterLength(s, i));
      i += x.text.size();
    }
    out.push_back(x);
  }
}

ParseResult parseExpression(std::span<const Lexeme> x, std::size_t& pos, Expression& e) {
  const std::size_t start = pos;
  const Expression::Mark before = e.mark();
  Parser parser(x, pos, e);
  bool tooDeep = false;
  NodeId node = kFailed;
  try {
    node = parser.expression();
  } catch (const TooDeep&) {
    tooDeep = true;
    e.rewind(before);  // the nodes of the part read are of no use
  }
  if (node != kFailed) {
    pos = parser.pos();
    return {node, true};
  }
  // Keep the lexemes as written, up to a comma, closing bracket or store arrow of our level.
  std::size_t end = start;
  int depth = 0;
  for (; end < x.size(); ++end) {
    const LexKind k = x[end].kind;
    if (k == LexKind::kOpen || k == LexKind::kCall || k == LexKind::kOpenBrace ||
        k == LexKind::kOpenBracket) {
      ++depth;
    } else if (k == LexKind::kClose || k == LexKind::kCloseBrace || k == LexKind::kCloseBracket) {
      if (depth == 0) break;
      --depth;
    } else if ((k == LexKind::kComma || k == LexKind::kStore) && depth == 0) {
      break;
    }
  }
  if (end == start) end = start + (start < x.size() ? 1 : 0);
  Node raw;
  raw.kind = NodeKind::kRaw;
  if (end > start) {
    std::string_view text = spanOf(x[start].text, x[end - 1].text);
    // A string's lexeme spells only its inside.
    if (x[start].kind == LexKind::kString)
      text = std::string_view(text.data() - 1, text.size() + 1);
    if (x[end - 1].kind == LexKind::kString && x[end - 1].closed) {
      text = std::string_view(text.data(), text.size() + 1);
    }
    raw.text = std::string(text);
  }
  pos = end;
  return {e.add(std::move(raw)), false, tooDeep};
}

void printExpression(const Expression& e, NodeId node, Spelling spelling, std::string& out) {
  Printer(e, spelling, out).print(node);
}

std::string ti89Name(const Lexeme& x) {
  const TokenCode c = x.code;
  std::string out;
  if (c >= code::kLetterA && c <= code::kLetterZ) {
    out += static_cast<char>('a' + (c - code::kLetterA));
  } else if (c == code::kTheta) {
    out = kTheta;
  } else if (isSmallLetterCode(c)) {
    out += static_cast<char>('a' + (c - code::kSmallA) - (c > 0xBBBB ? 1 : 0));
  } else if (isStringVariable(c)) {
    out = "str";
    out += static_cast<char>(c == code::kStr0 ? '0' : '1' + (c - code::kStr1));
  } else if (isListCode(c)) {
    out = "l";
    out += static_cast<char>('1' + (c - code::kList1));
  } else if (isMatrixCode(c)) {
    out = "mat";
    out += static_cast<char>('a' + (c - code::kMatrixA));
  } else if (isPicCode(c)) {
    out = "pic";
    out += static_cast<char>(c == code::kPic0 ? '0' : '1' + (c - code::kPic1));
  } else if (c == code::kListName) {
    out = "l";
    std::string_view name = x.text;
    name.remove_prefix(name.starts_with("|L") ? 2 : 2);  // ʟ is two bytes, as is |L
    for (std::size_t i = 0; i < name.size(); ++i) {
      const char ch = name[i];
      if (ch >= 'A' && ch <= 'Z') {
        out += static_cast<char>(ch - 'A' + 'a');
      } else {
        out += ch;
      }
    }
  } else if (c == code::kGetKey) {
    out = "getKey()";
  } else if (c == code::kRand) {
    out = "rand()";
  } else if (c == code::kPi) {
    out = "\xCF\x80";
  } else if (c == 0xBB31) {
    out = "\xE2\x84\xAF";  // ℯ
  } else if (c == code::kImaginary) {
    out = "\xF0\x9D\x92\x8A";  // 𝒊
  } else if (c == code::kAns) {
    out = "ans(1)";
  }
  return out;
}

}  // namespace quorlen::port
