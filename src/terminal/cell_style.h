// How a screen cell shows on a terminal: its colours by the terminal's numbers, bright
// foregrounds as bold where the terminal has only eight colours, and its glyph.
#pragma once

namespace quorlen {

// The terminal's colour number for PC colour `pc` (0..15): the PC counts blue, green, cyan,
// red; terminals red, green, yellow, blue. The bright half (8..15) only with 16 colours.
int terminalColour(int pc, bool sixteenColours);
// A cell's attribute byte: blink (0x80) | background (0..7) * 16 | foreground (0..15).
int foregroundOf(int attribute);
int backgroundOf(int attribute);
bool blinks(int attribute);
// Bright foregrounds show as bold on a terminal of eight colours.
bool showsBold(int attribute, bool sixteenColours);
// The character that shows screen byte `b`: its glyph, or on a terminal without UTF-8 a space
// for the blanks (0 and 255) and '?' for the other glyphs beyond ASCII.
char32_t terminalGlyph(unsigned char b, bool utf8);

}  // namespace quorlen
