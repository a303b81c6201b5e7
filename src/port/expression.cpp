/*
 * Gives nodes their depth and works out what they hold: a number, a boolean, a string, a list or a
 * matrix. Results flow from the leaves upwards, since children are stored before their parent and
 * are already typed when the parent is. The type functions store nothing: the caller writes what
 * they return into the node.
 */
#include "port/expression.h"

#include <algorithm>

#include "port/lexemes.h"

namespace quorlen::port {

// The children must already be in nodes_, because their depths are read here, and the span must
// not view kids_, whose storage the insert may move. `first` is taken before the insert: with 7
// ids stored, two children get first 7 and count 2 and land in slots 7 and 8.
NodeId Expression::add(Node node, std::span<const NodeId> children) {
  node.first = static_cast<std::uint32_t>(kids_.size());
  node.count = static_cast<std::uint32_t>(children.size());
  node.depth = 1;
  for (NodeId child : children) node.depth = std::max(node.depth, nodes_[child].depth + 1);
  kids_.insert(kids_.end(), children.begin(), children.end());
  return add(std::move(node));
}

Type binaryType(Op op, Type a, Type b) {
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
    case Op::kWith:
      return a;  // the expression's, the condition put into it
    default:
      break;
  }
  // The order of these tests settles mixed operands. A list wins over a matrix and both win over
  // an unknown, so unknown+list is a list while unknown+number stays unknown.
  if (a == Type::kList || b == Type::kList) return Type::kList;
  if (a == Type::kMatrix || b == Type::kMatrix) return Type::kMatrix;
  if (op == Op::kPlus && (a == Type::kString || b == Type::kString)) return Type::kString;
  if (a == Type::kUnknown || b == Type::kUnknown) return Type::kUnknown;
  return Type::kNumber;
}

Type nameType(TokenCode c, std::string_view ti89) {
  if (c == 0) {
    if (ti89 == "true" || ti89 == "false") return Type::kBoolean;
    return isTi89Constant(ti89) ? Type::kNumber : Type::kUnknown;
  }
  if (isStringVariable(c)) return Type::kString;
  if (isListCode(c) || c == code::kListName) return Type::kList;
  if (isMatrixCode(c)) return Type::kMatrix;
  if (c == code::kAns || isPicCode(c)) return Type::kUnknown;
  return Type::kNumber;
}

Type callType(const Expression& e, NodeId call) {
  const Node& n = e[call];
  // An argument that was not written reads as kUnknown, so dim( with no arguments gives kNumber
  // and reads no child.
  auto arg = [&](std::size_t k) { return k < n.count ? e[e.child(call, k)].type : Type::kUnknown; };
  switch (n.code) {
    case code::kSub:
      return Type::kString;
    case code::kNot:
    case code::kPxlTest:  // 1 or 0 on the TI-83 Plus, true or false on the TI-89
      return Type::kBoolean;
    case code::kSeq:
    case code::kCumSum:
    case code::kDeltaList:
      return Type::kList;
    case code::kAugment:
      return arg(0);
    case code::kRandInt:
      return n.count >= 3 ? Type::kList : Type::kNumber;
    case code::kDim:
      return arg(0) == Type::kMatrix ? Type::kList : Type::kNumber;
    case code::kLength:
    case code::kInString:
      return Type::kNumber;
    case code::kMax:
    case code::kMin:
      return n.count >= 2 && (arg(0) == Type::kList || arg(1) == Type::kList) ? Type::kList
                                                                              : Type::kNumber;
    case code::kSum:
    case code::kProd:
    case code::kMean:
    case code::kMedian:
      return Type::kNumber;
    case 0:
      return Type::kUnknown;
    case code::kExpr:
      return Type::kUnknown;
    default:
      // One list among the arguments makes the whole result a list, as in sin({1,2}).
      for (std::size_t k = 0; k < n.count; ++k) {
        if (arg(k) == Type::kList) return Type::kList;
      }
      return Type::kNumber;
  }
}

}  // namespace quorlen::port
