// The token table and the TI-89 character set, generated at build time from the TSV files in
// data/ (see data/make_tables.cpp).
#pragma once

#include <cstddef>

#include "calc/ti83_program.h"

namespace quorlen::tables {

// Every row of data/ti83plus-tokens.tsv in its order, escapes resolved.
extern const Ti83Token kTi83Tokens[];
extern const std::size_t kTi83TokenCount;

// A TI-89 byte and the Unicode character it shows.
struct Ti89Char {
  char32_t codePoint;
  unsigned char byte;
};
// Every row of data/ti89-charset.tsv, sorted by code point.
extern const Ti89Char kTi89Chars[];
extern const std::size_t kTi89CharCount;

}  // namespace quorlen::tables
