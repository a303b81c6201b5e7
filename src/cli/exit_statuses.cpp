/*
 * Holds the meaning of each exit status as a table and lays it out as help text. The general usage
 * asks for all rows, a command's help only for its own and those that hold for every command.
 */
#include "cli/exit_statuses.h"

#include <vector>

namespace quorlen {

// Rows with the same status have to stay next to each other, because the layout prints a status
// only where it differs from the row printed before.
std::span<const ExitStatusRow> exitStatuses() {
  static const ExitStatusRow table[] = {
      {"0", "quorlen", "the conversion finished, or exit was typed"},
      {"0", "quorlen convert", "every program converted, with or without warnings"},
      {"0", "quorlen check", "nothing to say (a note is neither a warning nor an error)"},
      {"1", "quorlen",
       "the run ended after the fatal-error message, a report on unbalanced blocks or the "
       "report of an error raised while an error was handled; or the terminal was refused, or "
       "the last screen could not be written to standard output"},
      {"1", "quorlen convert",
       "an error in a program (nothing is written for it), or a SOURCE or TARGET that could "
       "not be read or written"},
      {"1", "quorlen check", "a warning or an error"},
      {"2", "quorlen", "the key stream ran out before the program ended"},
      {"64", kEveryCommand,
       "a usage error: an argument, option or name that the command does not take; the "
       "message says which"},
      {"128 + n", kEveryCommand, "ended by signal n (130 for Ctrl+C, 143 for SIGTERM)"},
  };
  return table;
}

namespace {

constexpr std::size_t kColumns = 80;
constexpr std::size_t kStatusColumn = 2;
// The longest status, "128 + n", ends at column 9 and leaves two spaces. A status longer than nine
// characters would be cut off by the resize in exitStatusText.
constexpr std::size_t kTextColumn = 11;
constexpr std::size_t kGoingOn = kTextColumn + 2;  // where a wrapped meaning goes on

// `text` from column `at` of the line being written, wrapped at spaces.
void wrapInto(std::string& out, std::string_view text, std::size_t at) {
  std::size_t column = at;
  bool lineStart = true;
  while (!text.empty()) {
    std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    // A line may fill all 80 columns. The first word never wraps and gets no space, since the text
    // before it already ends in one.
    if (!lineStart && column + 1 + word.size() > kColumns) {
      out += "\n" + std::string(kGoingOn, ' ');
      column = kGoingOn;
    } else if (!lineStart) {
      out += ' ';
      ++column;
    }
    lineStart = false;
    out += word;
    column += word.size();
    // The last word has no space after it, and npos + 1 would be 0: nothing would be removed and
    // the loop would never end.
    text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
  }
  out += '\n';
}

}  // namespace

std::string exitStatusText(std::string_view command) {
  std::string out = "Exit status:\n";
  std::string_view last;
  for (const ExitStatusRow& row : exitStatuses()) {
    // Skipped rows do not touch `last`, so the first row shown for a status carries it even if the
    // table has others before it.
    if (!command.empty() && row.command != command && row.command != kEveryCommand) continue;
    std::string line;
    if (row.status != last) {
      line = std::string(kStatusColumn, ' ') + std::string(row.status);
      line.resize(kTextColumn, ' ');
    } else {
      line = std::string(kTextColumn, ' ');
    }
    last = row.status;
    line += std::string(row.command) + ": ";
    out += line;
    // For "0" and "quorlen" the line is 11 + 9 = 20 columns long, so the meaning starts there and
    // goes on at column 13 after a wrap.
    wrapInto(out, row.meaning, line.size());
  }
  return out;
}

}  // namespace quorlen
