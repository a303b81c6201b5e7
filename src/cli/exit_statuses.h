// The exit statuses of every command, in one table: --help prints it, and the README and the
// manual page hold the same rows (a test compares them).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quorlen {

struct ExitStatusRow {
  std::string_view status;   // "0", "1", "2", "64", "128 + n"
  std::string_view command;  // "quorlen", "quorlen convert", "quorlen check" or kEveryCommand
  std::string_view meaning;
};

inline constexpr std::string_view kEveryCommand = "every command";

std::span<const ExitStatusRow> exitStatuses();

// The table as --help shows it, after a line "Exit status:": the rows of `command` and those of
// every command, or all rows when `command` is empty. Wrapped to 80 columns.
std::string exitStatusText(std::string_view command = {});

}  // namespace quorlen
