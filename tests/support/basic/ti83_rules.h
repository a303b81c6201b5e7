// Parts of the TI-83 Plus rules shared by its files (and, for sorting and labels, the TI-89's).
#pragma once

#include <set>
#include <string>

#include "support/basic/machine.h"

namespace quorlen::basic {

Value callTi83(Machine& m, const Expr& e);
// Typed text read as the TI-83 Plus reads an expression, and worked out.
Value evaluateTi83Text(Machine& m, const std::string& text);
// A label written as an argument of Menu( ("1", "AB").
std::string labelOfExpr(const Expr& e);
void sortList(Value& list, bool descending);

}  // namespace quorlen::basic
