// The middle of the translation's reader: lexemes become the tree of one expression, each node
// typed. Pure.
#pragma once

#include <cstddef>
#include <span>

#include "port/expression.h"
#include "port/lexemes.h"

namespace quorlen::port {

// Parses lexemes [pos, end) as one expression into `e`. Stops before a comma, closing bracket
// or store arrow that is not its own, and at `end`. `pos` moves past what was read. A closing
// bracket left out before a store arrow or the end is supplied (the node's `closed` is false).
// What does not parse becomes one kRaw node of the lexemes up to the stop, and `ok` is false;
// `tooDeep` too when it nests deeper than kMaxNesting.
struct ParseResult {
  NodeId node = 0;
  bool ok = true;
  bool tooDeep = false;
};
ParseResult parseExpression(std::span<const Lexeme> lexemes, std::size_t& pos, Expression& e);

}  // namespace quorlen::port
