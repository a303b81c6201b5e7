// Layer port/: what the TI-89 rejects in a TI-83 Plus program. May include passes/, calc/ and
// base/.
//
// What the TI-89 will reject or run differently in a TI-83 Plus statement, and what to write
// instead. Pure: a statement of the statement file in, warning texts out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorlen {

// One text for each kind of trouble the statement holds, in a fixed order; none for a statement
// the TI-89 takes as it is converted. Texts of strings are not looked at. Tokens of later models
// are looked for by their text unless `laterTokens` is false (a program file names them itself).
std::vector<std::string> statementWarnings(std::string_view statement, bool laterTokens = true);

// The warning for a token that only later models have.
std::string laterTokenWarning(std::string_view text, std::string_view model);

}  // namespace quorlen
