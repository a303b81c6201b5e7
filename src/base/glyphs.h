// The PC character set: what each screen byte looks like, and the headless screen dump.
#pragma once

#include <string>
#include <string_view>

#include "base/screen.h"

namespace quorlen {

// The Unicode code point that shows screen byte b (byte 0 shows as a space).
char32_t glyphCodePoint(unsigned char b);
// The same as UTF-8.
std::string_view glyphUtf8(unsigned char b);

// The headless dump: 25 lines, row 1 first, each row's 80 cells as UTF-8 with trailing spaces
// (U+0020) removed, each followed by "\n".
std::string dumpScreen(const Screen& screen);

}  // namespace quorlen
