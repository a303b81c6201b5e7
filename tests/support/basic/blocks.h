// The blocks both dialects open alike: For with its counter, If with Then and Else. Each
// dialect gives its own kind numbers and words.
#pragma once

#include <string_view>

#include "support/basic/machine.h"

namespace quorlen::basic {

// For(v,a,b[,s]) / For v,a,b[,s]: v starts at a; the body runs while v ≤ b (≥ b for a negative
// step), checked before each pass.
void enterFor(Machine& m, const Statement& st, int kind);
// At the block's end: v steps on, and the body runs again or the loop is left.
void nextFor(Machine& m, const Block& b);

// An If with a block: on `yes` the block opened at `opener` runs from `body`; else what follows
// its Else (the word `elseWord`), or what follows its end.
void enterIfBlock(Machine& m, bool yes, std::size_t opener, std::size_t body, int kind,
                  std::string_view elseWord);

}  // namespace quorlen::basic
