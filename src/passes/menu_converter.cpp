#include "passes/menu_converter.h"

#include "base/errors.h"
#include "base/strings.h"

namespace quorlen {

namespace {

// The statement is taken apart the way it is read: one character at a time from a position
// that moves on, each read a midStr of one character. A read beyond the end gives "", a read
// past the largest position overflows. The scans below find their character directly but end
// where those reads would, and fail where they would.

void checkReadable(long p) {
  if (p > kMaxStringLength || p < -kMaxStringLength - 1) throw RunTimeError(kOverflow);
  if (p < 1) throw RunTimeError(kIllegalFunctionCall);
}

// Reads from p until the character x has been read; returns the position after it. A scan that
// never meets x reads on past the end of the statement until the position overflows.
long scanFor(std::string_view s, long p, char x) {
  checkReadable(p);
  std::size_t found = s.find(x, static_cast<std::size_t>(p - 1));
  if (found == std::string_view::npos) throw RunTimeError(kOverflow);
  long at = static_cast<long>(found) + 1;
  checkReadable(at);
  return at + 1;
}

// Reads from p until a "," has been read or the position is one past the end, testing both
// before each read; returns the position where it stopped.
long readLabel(std::string_view s, long p) {
  long length = static_cast<long>(s.size());
  if (p == length + 1) return p;
  if (p > length + 1) throw RunTimeError(kOverflow);  // reads "" until the position overflows
  checkReadable(p);
  std::size_t found = s.find(',', static_cast<std::size_t>(p - 1));
  long stop = found == std::string_view::npos ? length : static_cast<long>(found) + 1;
  checkReadable(stop);
  return stop + 1;
}

struct MenuOption {
  std::string text;
  std::string label;
  bool quoted = false;  // the text stood in quotes; an unquoted one is an expression
};

// A title or option text as the dialog shows it: quoted text stays quoted, an expression (a
// string variable such as Str8) goes in as it is.
std::string dialogText(const std::string& text, bool quoted) {
  return quoted ? "\"" + text + "\"" : text;
}

}  // namespace

std::string menuVariable(long menuNumber) {
  if (menuNumber <= 1) return "MS";
  return "MS" + std::to_string(menuNumber - 1);
}

std::vector<std::string> buildMenu(std::string_view statement, long menuNumber) {
  const long length = static_cast<long>(statement.size());
  long p = 0;
  std::string title;
  const bool titleQuoted = leftStr(statement, 6) == "Menu(\"";
  if (titleQuoted) {
    p = scanFor(statement, 7, '"');
    title = midStr(statement, 7, p - 8);
  } else {
    p = scanFor(statement, 6, ',');
    title = midStr(statement, 6, p - 7);
    p = p - 1;
  }

  std::vector<MenuOption> options;
  while (p != length) {
    MenuOption option;
    long s = 0;
    option.quoted = midStr(statement, p + 1, 1) == "\"";
    if (option.quoted) {
      p = p + 2;
      s = p;
      p = scanFor(statement, p, '"');
      option.text = midStr(statement, s, p - s - 1);
      p = p + 1;
    } else {
      p = p + 1;
      s = p;
      p = scanFor(statement, p, ',');
      option.text = midStr(statement, s, p - s - 1);
    }
    s = p;
    p = readLabel(statement, p);
    option.label = midStr(statement, s, p - s - 1);
    options.push_back(std::move(option));
    // A label ended by the next-to-last character: no option can follow.
    if (p == length) break;
    p = p - 1;
  }

  const std::string variable = menuVariable(menuNumber);
  std::string dropDown = "DropDown \"Please Select:\",{";
  for (std::size_t k = 0; k < options.size(); ++k) {
    if (k > 0) dropDown += ',';
    dropDown += dialogText(options[k].text, options[k].quoted);
  }
  dropDown += "},";
  dropDown += variable;

  std::vector<std::string> lines;
  lines.reserve(6 + 2 * options.size());
  lines.emplace_back("Dialog");
  lines.push_back("Title " + dialogText(title, titleQuoted));
  lines.emplace_back("Text \"\"");
  lines.push_back(std::move(dropDown));
  lines.emplace_back("Text \"\"");
  lines.emplace_back("EndDlog");
  for (std::size_t k = 0; k < options.size(); ++k) {
    lines.push_back("If " + variable + "=" + formatNumber(static_cast<double>(k + 1)));
    lines.push_back("Goto " + options[k].label);
  }
  return lines;
}

void convertMenu(RunState& state) {
  state.console.setColor(4);
  state.console.printLine("FIXING MENU...");
  std::vector<std::string> lines = buildMenu(state.currentStatement, state.menuNumber);
  state.console.setColor(13);
  state.console.printLine("FIXED MENU");
  for (const std::string& line : lines) state.channels.writeLine(2, line);
  state.menuNumber = state.menuNumber + 1;
}

}  // namespace quorlen
