/*
 * Splits attribute bytes with masks and maps colours and characters to what the terminal can show.
 */
#include "terminal/cell_style.h"

#include "base/glyphs.h"

namespace quorlen {

int terminalColour(int pc, bool sixteenColours) {
  // Swaps bits 0 and 2: PC 12 gives kOrder[4] = 1, then 9 with sixteen colours.
  static constexpr int kOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kOrder[pc & 7] + ((pc & 8) != 0 && sixteenColours ? 8 : 0);
}

int foregroundOf(int attribute) {
  return attribute & 0x0F;
}

int backgroundOf(int attribute) {
  // The mask drops the blink bit: 0x9E gives 1, not 9.
  return (attribute >> 4) & 0x07;
}

bool blinks(int attribute) {
  return (attribute & 0x80) != 0;
}

bool showsBold(int attribute, bool sixteenColours) {
  return foregroundOf(attribute) >= 8 && !sixteenColours;
}

char32_t terminalGlyph(unsigned char b, bool utf8) {
  const char32_t glyph = glyphCodePoint(b);
  if (!utf8 && glyph > 0x7E) return b == 0 || b == 255 ? U' ' : U'?';
  return glyph;
}

}  // namespace quorlen
