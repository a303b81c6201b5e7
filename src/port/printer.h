// The back of the translation: a tree written as TI-89 text. It decides nothing: a node is
// written as the rules left it, a name or function by its TI-89 spelling. Pure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "port/expression.h"

namespace quorlen::port {

// How the printer writes the store arrow, theta and the not-equal sign: as the TI-89 text
// file's escapes (\->\, \theta\, \!=\) or as the characters (→ θ ≠).
enum class Spelling : std::uint8_t { kEscapes, kCharacters };

// Text kept as written, appended to `out` with the store arrow, theta and the not-equal sign in
// the spelling asked for.
void printText(std::string_view text, Spelling spelling, std::string& out);

// The node as TI-89 text, appended to `out`.
void printExpression(const Expression& e, NodeId node, Spelling spelling, std::string& out);

}  // namespace quorlen::port
