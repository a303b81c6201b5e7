// Graph functions and the calculus that takes them, in both dialects: the TI-83 Plus Y₁ … Y₀
// (text stored into one, Y₁(2), Y₁ at X, String►Equ(, Equ►String(, fnInt(, nDeriv(, solve()
// and the TI-89 y1(x) … (Define from text through expr(, nInt(, nDeriv(, nSolve( and the "with"
// operator |).
#pragma once

#include <optional>
#include <string>

#include "support/basic/machine.h"

namespace quorlen::basic {

// Y₁ … Y₉, Y₀.
bool isTi83GraphFunction(const std::string& word);
// The TI-83 Plus functions of this file (nullopt for others); their arguments are not yet worked.
std::optional<Value> callTi83Graph(Machine& m, const Expr& e);
// "text"→Y₁: true when the target is a graph function (then it is stored).
bool storeTi83Graph(Machine& m, const Expr& target, const Value& v);

// The TI-89 functions of this file, and expr( of a text that is a Define.
std::optional<Value> callTi89Graph(Machine& m, const Expr& e);
// a|x=b: a with x holding b; nSolve(…)|bounds.
Value withCondition(Machine& m, const Expr& e);

// The body of a function stored as text, worked out in the running dialect.
Value evaluateFunctionText(Machine& m, const std::string& text);

}  // namespace quorlen::basic
