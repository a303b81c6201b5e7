#include "terminal/last_screen.h"

#include "base/glyphs.h"
#include "terminal/cell_style.h"

namespace quorlen {

namespace {

std::string capabilityOrNothing(const TerminalCapabilities& capabilities, const char* name) {
  return withoutPadding(capabilities.string(name).value_or(""));
}

std::string colourOrNothing(const TerminalCapabilities& capabilities, const char* name,
                            int colour) {
  return withoutPadding(capabilities.withParameters(name, colour).value_or(""));
}

// The rows up to `lastRow`, with the terminal's own colour sequences; each row ends with the
// colours reset, so that the shell's lines below keep theirs.
std::string repaintedRows(const ShadowScreen& shown, int lastRow, const LastScreenTerminal& t,
                          const TerminalCapabilities& capabilities) {
  const bool colours = t.colours && capabilities.string("setaf").has_value() &&
                       capabilities.string("setab").has_value();
  const std::string reset = capabilityOrNothing(capabilities, "sgr0");
  const std::string bold = capabilityOrNothing(capabilities, "bold");
  const std::string blink = capabilityOrNothing(capabilities, "blink");
  std::string out;
  for (int row = 1; row <= lastRow; ++row) {
    int current = -1;
    for (int column = 1; column <= shown.columns(); ++column) {
      const Cell& cell = shown.at(row, column);
      if (cell.attribute != current) {
        current = cell.attribute;
        out += reset;
        if (colours) {
          out += colourOrNothing(capabilities, "setaf",
                                 terminalColour(foregroundOf(current), t.sixteenColours));
          out += colourOrNothing(capabilities, "setab",
                                 terminalColour(backgroundOf(current), t.sixteenColours));
        }
        if (showsBold(current, t.sixteenColours)) out += bold;
        if (blinks(current)) out += blink;
      }
      if (!t.utf8 && glyphCodePoint(cell.byte) > 0x7E) {
        out += static_cast<char>(terminalGlyph(cell.byte, false));
      } else {
        out += glyphUtf8(cell.byte);
      }
    }
    out += reset;
    out += "\r\n";
  }
  return out;
}

}  // namespace

std::string withoutPadding(const std::string& capability) {
  std::string out;
  for (std::size_t i = 0; i < capability.size(); ++i) {
    if (capability.compare(i, 2, "$<") == 0) {
      const std::size_t end = capability.find('>', i);
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    out += capability[i];
  }
  return out;
}

std::string lastScreenBytes(const ShadowScreen& shown, const LastScreenTerminal& terminal,
                            const TerminalCapabilities& capabilities) {
  // Nothing was ever drawn: the terminal shows what it showed before.
  if (!shown.drawn()) return "";
  const int lastRow = shown.lastRowWithText();
  const std::optional<std::string> alternate = capabilities.string("smcup");
  if (alternate.has_value() && !alternate->empty()) {
    return repaintedRows(shown, lastRow, terminal, capabilities);
  }
  // Without an alternate screen curses' end left the cursor on the terminal's bottom row. The
  // prompt goes on the row after the last one that holds text; what is below (blank rows, a
  // size notice) is cleared.
  const std::optional<std::string> address = capabilities.withParameters("cup", lastRow, 0);
  if (!address.has_value() || lastRow >= terminal.rows) return "\r\n";
  return withoutPadding(*address) + capabilityOrNothing(capabilities, "ed");
}

}  // namespace quorlen
