// What the translation promises to keep, as the check compares it: a home-screen cell (R,C) of
// the TI-83 Plus is the I/O-screen glyph at pixel (8(R−1), 6(C−1)+30) of the TI-89; a graph
// pixel is the same pixel (the 95 × 63 of the TI-83 Plus at the top left of the TI-89's); keys
// by the key the user presses; variables by their TI-89 names; numbers as the TI-83 Plus shows
// them.
#pragma once

#include <string>
#include <vector>

#include "support/basic/machine.h"

namespace quorlen::difftest {

// The screens of a run as the comparison sees them: one line a text row (its kind, the mapped
// cells, then any glyph off the mapped cells), or the graph's pixels and texts.
std::string ti83View(const basic::Machine& m);
std::string ti89View(const basic::Machine& m);

// Two views alike. `strict`: rows compare cell by cell whatever wrote them; else a number that
// Disp wrote compares by its text wherever it stands, and a prompt's row by being a prompt.
bool sameView(const std::string& ti83, const std::string& ti89, bool strict);

// The TI-89 name of a TI-83 Plus variable ("" for one the check does not compare: Ans, the
// window).
std::string ti89Name(const std::string& ti83Name);

// Values alike: numbers to 12 digits, lists element by element, strings exactly. A TI-83 Plus
// real that was never stored is 0.
bool sameValue(const basic::Value& ti83, const basic::Value& ti89);

// A TI-83 Plus text in the characters the TI-89 shows for it.
std::string ti89Glyphs(const std::string& text);

// The rows of a view for a reader.
std::vector<std::string> viewRows(const std::string& view);

}  // namespace quorlen::difftest
