// Parts of the TI-89 rules shared by its files.
#pragma once

#include <string>

#include "support/basic/machine.h"

namespace quorlen::basic {

Value callTi89(Machine& m, const Expr& e);
Value evaluateTi89Text(Machine& m, const std::string& text);
// A number as the TI-89 writes it in FLOAT 6 (string(, the approximate mode): 6 digits.
std::string formatTi89Number(double x);
// The TI-89 code of a key given by its TI-83 Plus code (0: a key the TI-89 does not report).
int ti89KeyCode(int ti83Code);

}  // namespace quorlen::basic
