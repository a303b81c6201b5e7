// Layer cli/: the process, its arguments, the shells of the two commands, the standard files
// and the exit statuses.
//
// The command line: no arguments runs the converter, --help and --version describe it, and a
// command word hands the rest of the arguments to that command.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/standard_files.h"

namespace quorlen {

// Exit status of a command line that cannot be understood.
constexpr int kExitUsage = 64;

// How the process was started, beyond its arguments.
struct ProcessStart {
  std::string startedAs;  // the program's path as it was started (argv[0])
  StandardFiles closed;   // the standard files it was started without
};

struct Command {
  std::string_view name;
  // Gets the arguments after the command word; prints its own messages, gives the exit status.
  int (*run)(const std::vector<std::string>& args, const ProcessStart& start);
  // Its arguments in the usage, word by word ("[-j N]", "SOURCE..."), and a line of examples
  // of it; "..." and none when empty.
  std::vector<std::string> arguments = {};
  std::string_view examples = {};
};

// The commands that can follow the program name.
std::span<const Command> commands();

// What a command line asks for.
struct Invocation {
  enum class Kind { kInteractive, kHelp, kVersion, kCommand, kUsageError };
  Kind kind = Kind::kInteractive;
  const Command* command = nullptr;  // kCommand
  std::vector<std::string> args;     // kCommand: the arguments after its word
};

Invocation parseArguments(const std::vector<std::string>& args, std::span<const Command> table);

// The short usage, ended by a line feed.
std::string usageText(std::span<const Command> table);
// The usage of a usage error: one line, and one naming --help; each ended by a line feed.
std::string shortUsageText(std::span<const Command> table);
// "quorlen " and the version.
std::string versionText();

// Runs what the arguments (without the program name) ask for and gives the exit status. First
// of all it holds the standard files open.
int runCommandLine(const std::string& startedAs, const std::vector<std::string>& args);

}  // namespace quorlen
