// The translation's one reader of a statement: its tokens, its lexemes, and the statement taken
// apart into its command, its arguments parsed as expressions and its store target.
#pragma once

#include "port/translation_context.h"

namespace quorlen::port {

// Reads c.text into c.st and c.e (the tokens and lexemes into the state); false for an empty
// statement.
bool readStatement(Context& c);

}  // namespace quorlen::port
