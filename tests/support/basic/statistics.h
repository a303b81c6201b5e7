// The statistics of both dialects: the TI-83 Plus 1-Var Stats, 2-Var Stats, LinReg(ax+b) and
// LinReg(a+bx), which show their results on the home screen and keep them in the result variables
// (x̄, Sx, n, Med, a, r, RegEQ …), and the TI-89 OneVar, TwoVar, LinReg and ShowStat with their
// system variables (nStat, Sx, medStat, regCoef, corr, regEq( …); mean(, median(, stdDev( and
// variance( of a list with frequencies.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/basic/machine.h"

namespace quorlen::basic {

// The TI-83 Plus statistics commands (true when the statement was one).
bool runTi83Statistics(Machine& m, const Statement& st);
// A result variable of the TI-83 Plus, or a statistics function of it (nullopt for others).
std::optional<Value> callTi83Statistics(Machine& m, const Expr& e);

bool runTi89Statistics(Machine& m, const Statement& st);
std::optional<Value> callTi89Statistics(Machine& m, const Expr& e);

}  // namespace quorlen::basic
