// The tree of typed expressions that the parser builds (port/parser.h), the rules rewrite and the
// printer writes (port/printer.h): nodes that know what they hold. Pure.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "port/tokens.h"

namespace quorlen::port {

enum class Type : std::uint8_t { kUnknown, kNumber, kBoolean, kString, kList, kMatrix };

enum class Op : std::uint8_t {
  kNone,
  kOr,
  kXor,
  kAnd,
  kEqual,
  kNotEqual,
  kLess,
  kGreater,
  kLessEqual,
  kGreaterEqual,
  kPlus,
  kMinus,
  kTimes,
  kDivide,
  kImplied,  // a product written without a sign: 4AC, 2(X+1)
  kPermutations,
  kCombinations,
  kConcat,
  kPower,
  kXRoot,  // R ˣ√ X: the R-th root of X
  kNegate,
  kNot,  // the TI-89's prefix not
  kWith  // the TI-89's "with", expr|x=a: the loosest of all
};

enum class NodeKind : std::uint8_t {
  kNumber,   // text: the digits as written (the exponent as ᴇ, |E or 𝖤)
  kString,   // text: what stands between the quotes
  kName,     // a variable or a value with no arguments (getKey, rand, π, true)
  kCall,     // a function and its arguments
  kIndex,    // an element: children are the list or matrix and its indices
  kList,     // {...}
  kMatrix,   // [[...][...]]: children are the rows, each a kList
  kGroup,    // (...) as written
  kUnary,    // op kNegate or kNot
  kBinary,   // op, two children
  kPostfix,  // code: the TI-83 Plus postfix token (², ⁻¹, !, ►Frac, ...); text: a TI-89 one
  kRaw       // text: tokens that did not parse, kept as written
};

using NodeId = std::uint32_t;

struct Node {
  NodeKind kind = NodeKind::kRaw;
  Op op = Op::kNone;
  Type type = Type::kUnknown;
  bool closed = true;  // its closing bracket or quote was written
  TokenCode code = 0;  // the TI-83 Plus token it came from (names, calls, postfix), else 0
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  std::uint32_t depth = 1;  // the levels of the tree it heads: 1 for a leaf
  std::string text;         // the TI-89 spelling where set; otherwise it follows from `code`
};

// The nodes of one statement's expressions. Reused from statement to statement.
class Expression {
 public:
  void clear() {
    nodes_.clear();
    kids_.clear();
  }
  NodeId add(Node node) {
    nodes_.push_back(std::move(node));
    return static_cast<NodeId>(nodes_.size() - 1);
  }
  // A node with these children (copied to the end of the child list).
  NodeId add(Node node, std::span<const NodeId> children);
  Node& operator[](NodeId id) { return nodes_[id]; }
  const Node& operator[](NodeId id) const { return nodes_[id]; }
  std::span<const NodeId> children(NodeId id) const {
    const Node& n = nodes_[id];
    return {kids_.data() + n.first, n.count};
  }
  NodeId child(NodeId id, std::size_t k) const { return kids_[nodes_[id].first + k]; }
  void setChild(NodeId id, std::size_t k, NodeId to) { kids_[nodes_[id].first + k] = to; }
  std::size_t size() const { return nodes_.size(); }

  // Where the nodes end now; rewind() drops every node added after it.
  struct Mark {
    std::size_t nodes = 0;
    std::size_t kids = 0;
  };
  Mark mark() const { return {nodes_.size(), kids_.size()}; }
  void rewind(Mark m) {
    nodes_.resize(m.nodes);
    kids_.resize(m.kids);
  }

 private:
  std::vector<Node> nodes_;
  std::vector<NodeId> kids_;
};

// The deepest tree the parser builds, and the deepest brackets and prefixes it reads: far more
// than any program nests, and few enough that the readers and writers of a tree, which recurse
// along it, stay well within a worker thread's stack. A deeper expression is not read.
constexpr std::uint32_t kMaxNesting = 400;

// What a node holds, worked out here alone: an operator's from its operands', a name's from its
// token, a call's from its function and arguments.
Type binaryType(Op op, Type a, Type b);
// A true/false result used as a value is a number.
constexpr Type asValue(Type t) {
  return t == Type::kBoolean ? Type::kNumber : t;
}
// Of a TI-83 Plus token that names a variable or value (0: a TI-89 name spelled `ti89`).
Type nameType(TokenCode code, std::string_view ti89);
// Of the call `call`, its arguments typed.
Type callType(const Expression& e, NodeId call);

}  // namespace quorlen::port
