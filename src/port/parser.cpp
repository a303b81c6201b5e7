/*
 * Reads lexemes by recursive descent and builds a typed tree in the Expression. There is one
 * method per level of binding, and each calls the next tighter one: expression() takes the loosest
 * operator, "with", and primary() reads single values and brackets, which lead back to
 * expression(). All of them share pos_, which moves forward as lexemes are consumed. A syntax
 * error travels up as kFailed, while too deep a nesting is thrown; parseExpression() catches both
 * and keeps the text as one raw node.
 */
#include "port/parser.h"

#include "port/ti89_names.h"

namespace quorlen::port {

namespace {

// No node has this id, so it must be tested for before an id is used as an index into the tree.
constexpr NodeId kFailed = 0xFFFFFFFF;

// Thrown inside the parser when an expression nests deeper than kMaxNesting.
struct TooDeep {};

// Ids are kept between steps rather than Node references, since adding a node can move the vector
// that holds them all.
class Parser {
 public:
  Parser(std::span<const Lexeme> x, std::size_t pos, Expression& e) : x_(x), pos_(pos), e_(e) {}

  std::size_t pos() const { return pos_; }

  NodeId expression() {
    const Level level(*this);
    return leftChain([this] { return orLevel(); }, [this] { return atOp(Op::kWith); });
  }

 private:
  // One more level of the parser's own recursion while it lives.
  class Level {
   public:
    explicit Level(Parser& p) : p_(p) {
      // The outermost expression() takes a level too, so a value inside 399 brackets is read and
      // one inside 400 is not. When this throws, the destructor does not run and depth_ stays one
      // too high; that does no harm, because parseExpression() makes a new Parser for each call
      // and drops it after a throw.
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
    // In 1+1+…+1 the tree is as deep as the number of ones, so 400 of them pass and the 401st
    // throws. The node is already stored by then, and the rewind in parseExpression() removes it.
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

  template <typename Next, typename Match>
  NodeId leftChain(Next next, Match match) {
    // Groups from the left: 8-3-2 first joins 8 and 3, then takes that node as the left side of
    // the second minus. `match` must accept binary lexemes alone, because the operator is taken
    // from the lexeme it accepted. An operator with nothing readable behind it fails the whole
    // chain.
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
    // The operand is a whole relation, so not A=B negates the comparison, while in not A and B the
    // "and" is left for andLevel().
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

  // Tells whether a product goes on without a sign. A negation sign counts, so 2⁻3 is 2 times ⁻3;
  // the minus of a difference is a kBinary lexeme and does not.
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
    // Written and implied products share one rank and group from the left. 1/2X joins 1 and 2
    // under the division first and then multiplies by X, giving (1/2)X and not 1/(2X).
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
    // Powers bind tighter than the sign, so ⁻3² is the negative of 3². The recursion takes several
    // signs in a row, each at the cost of one Level.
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
      // The exponent's sign is taken here with just a postfix() operand. Left to primary(), the
      // sign would take in the powers after it as well: 2^⁻3^2 would become 2^⁻(3^2) instead of
      // (2^⁻3)^2.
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
    // Postfix operators stack from the inside out, so in X²! the factorial applies to the square.
    // The text is kept only when there is no token code to print from.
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
    // There are three outcomes: true when the closing lexeme was read, false with `failed` unset
    // when it was left out where that is allowed, and `failed` set on an error. An empty list is
    // accepted, but a comma must have an expression behind it, so {1,} fails.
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
        // The type can be set only now, because callType() reads the arguments through the stored
        // node.
        e_[call].type = callType(e_, call);
        return call;
      }
      case LexKind::kOpen: {
        ++pos_;
        n.kind = NodeKind::kGroup;
        const NodeId inner = expression();
        if (inner == kFailed) return kFailed;
        // The brackets stay in the tree as a node of their own, with the type of what they hold,
        // so L1 in brackets is still a list.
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
      // A sign gets here only behind another sign in an exponent, as the second one in 2^⁻⁻3,
      // because negation() and power() take the first.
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
    // The outer bracket has been read already, and each turn reads one row with its own. Something
    // like [1,2] has no inner bracket, so it leaves `rows` empty and fails.
    while (at(LexKind::kOpenBracket)) {
      ++pos_;
      Node row;
      row.kind = NodeKind::kList;
      row.type = Type::kList;
      const NodeId r = withItems(std::move(row), LexKind::kCloseBracket);
      if (r == kFailed) return kFailed;
      rows.push_back(r);
      // A row lacks its bracket only at the end or before a store arrow, so no further row can
      // follow and the outer bracket is missing too: [[1,2][3,4 gives an open second row and an
      // open matrix.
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
    n.type = nameType(x.code, x.text);
    const bool ti83 = x.code != 0;
    // An element of a list or matrix; rand(N) makes a list.
    const bool indexable = ti83 && (n.type == Type::kList || n.type == Type::kMatrix);
    // The node turns from a name into a call, and its text is cleared so that the printer picks
    // the function's name from the code.
    if (ti83 && x.code == code::kRand && at(LexKind::kOpen)) {
      ++pos_;
      n.kind = NodeKind::kCall;
      n.text.clear();
      n.type = Type::kList;
      return withItems(std::move(n), LexKind::kClose);
    }
    // Round brackets index only what is known to be a list or a matrix: L1(3) is an element, but
    // X(3) is left for product() to read as X times 3. A TI-89 name is indexed by square brackets
    // whatever its type, so the element's type stays unknown.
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
      // The base is the first child, so fewer than two children means that no index was written,
      // as in L1().
      if (failed || kids.size() < 2) return kFailed;
      return add(std::move(index), kids);
    }
    return e_.add(std::move(n));
  }

  std::span<const Lexeme> x_;
  std::size_t pos_;
  Expression& e_;
  std::uint32_t depth_ = 0;
};

}  // namespace

ParseResult parseExpression(std::span<const Lexeme> x, std::size_t& pos, Expression& e) {
  const std::size_t start = pos;
  // Taken before any node is added, so that a rewind leaves earlier expressions in `e` and their
  // ids intact.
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
    // `pos` moves only on success; after a failure the scan below starts again from `start`,
    // wherever the parser stopped.
    pos = parser.pos();
    return {node, true};
  }
  // Keep the lexemes as written, up to a comma, closing bracket or store arrow of our level.
  std::size_t end = start;
  // Counts open brackets so that commas inside them do not stop the scan; a call counts as one
  // because its lexeme includes the parenthesis. In max(1,,2),5 the two inner commas are passed at
  // depth 1, the bracket brings the depth back to 0, and the last comma ends the raw text at
  // max(1,,2).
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
  // When the first lexeme is itself a stop, it is taken anyway so that `pos` moves on. At the end
  // of the input nothing is left to take, and the raw node gets an empty text.
  if (end == start) end = start + (start < x.size() ? 1 : 0);
  Node raw;
  raw.kind = NodeKind::kRaw;
  if (end > start) {
    std::string_view text = spanOf(x[start].text, x[end - 1].text);
    // A string's lexeme spells only its inside.
    if (x[start].kind == LexKind::kString)
      text = std::string_view(text.data() - 1, text.size() + 1);
    // The closing quote lies one character past the view and is there only when the string was
    // closed, so an unclosed one must not be extended. Strings in the middle need no such step, as
    // the span already covers their quotes.
    if (x[end - 1].kind == LexKind::kString && x[end - 1].closed) {
      text = std::string_view(text.data(), text.size() + 1);
    }
    raw.text = std::string(text);
  }
  pos = end;
  return {e.add(std::move(raw)), false, tooDeep};
}

}  // namespace quorlen::port
