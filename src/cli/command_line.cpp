/*
 * Takes a started process from its arguments to its exit status. parseArguments only classifies
 * the command line into an Invocation; runInvocation then prints a text, calls the command's
 * function or starts the interactive run. The command table feeds both the parsing and the usage
 * texts, so a new row is enough to make a command known and listed. Exceptions that come out of
 * any of these are turned into an exit status at the outermost level.
 */
#include "cli/command_line.h"

#include <cstdio>
#include <exception>

#include "base/errors.h"
#include "base/utf8_text.h"
#include "cli/check_command.h"
#include "cli/collection_arguments.h"
#include "cli/convert_command.h"
#include "cli/exit_statuses.h"
#include "cli/interactive_command.h"

namespace quorlen {

// Built once, on the first call, and kept until the process ends: the span and the Command pointer
// in an Invocation both point into it.
std::span<const Command> commands() {
  static const std::vector<Command> table = [] {
    std::vector<std::string> convert = optionsUsage(true);
    convert.push_back("SOURCE... TARGET");
    std::vector<std::string> check = optionsUsage(false);
    check.push_back("SOURCE...");
    return std::vector<Command>{{"convert", runConvertCommand, convert,
                                 "  quorlen convert GAME.8xp GAME.89p\n"
                                 "  quorlen convert backup.8xg ~/ti89/\n"
                                 "  cat GAME.8xp | quorlen convert - - --to txt\n"},
                                {"check", runCheckCommand, check, "  quorlen check *.8xp\n"}};
  }();
  return table;
}

// The result keeps a pointer into `table`, so the table must outlive it. Without arguments the
// default kind, kInteractive, stands.
Invocation parseArguments(const std::vector<std::string>& args, std::span<const Command> table) {
  Invocation invocation;
  if (args.empty()) return invocation;
  for (const Command& command : table) {
    if (args[0] == command.name) {
      invocation.kind = Invocation::Kind::kCommand;
      invocation.command = &command;
      invocation.args.assign(args.begin() + 1, args.end());
      return invocation;
    }
  }
  const bool help = args[0] == "--help" || args[0] == "-h";
  // --help COMMAND ... is COMMAND --help ...
  if (help && args.size() >= 2) {
    for (const Command& command : table) {
      if (args[1] == command.name) {
        invocation.kind = Invocation::Kind::kCommand;
        invocation.command = &command;
        // "--help convert a.8xp" becomes convert with "--help" and "a.8xp". The extra word is
        // kept, so that the command itself can refuse it.
        invocation.args = {"--help"};
        invocation.args.insert(invocation.args.end(), args.begin() + 2, args.end());
        return invocation;
      }
    }
  }
  // Help followed by a word that is no command gets here with two or more arguments, and so ends
  // as a usage error.
  if (help && args.size() == 1) {
    invocation.kind = Invocation::Kind::kHelp;
  } else if (args.size() == 1 && args[0] == "--version") {
    invocation.kind = Invocation::Kind::kVersion;
  } else {
    invocation.kind = Invocation::Kind::kUsageError;
  }
  return invocation;
}

// One pass over the table writes the usage lines and gathers the examples for the end. With an
// empty table, the parts that speak of commands are left out.
std::string usageText(std::span<const Command> table) {
  std::string text =
      "Usage: quorlen\n"
      "       quorlen --help | --version\n";
  std::string examples;
  for (const Command& command : table) {
    // The seven spaces are as wide as "usage: ", so the options wrap here at the same columns as
    // in a command's own usage line.
    text +=
        usageLines("       quorlen " + std::string(command.name),
                   command.arguments.empty() ? std::vector<std::string>{"..."} : command.arguments);
    examples += command.examples;
  }
  if (!table.empty()) text += "       quorlen COMMAND --help\n";
  text +=
      "\n"
      "Converts a TI-83 Plus BASIC program text file of the current folder into a TI-89\n"
      "BASIC program text file. The two program names are typed on its screens. When\n"
      "standard input is not a terminal, its bytes are the keys and the last screen\n"
      "goes to standard output. -h is --help, here and after each command, and\n"
      "quorlen --help COMMAND is quorlen COMMAND --help.\n";
  if (!examples.empty()) {
    text +=
        "\n"
        "The commands work without any screen, on whole collections of programs; quorlen\n"
        "COMMAND --help explains each. For example:\n";
    text += examples;
  }
  text += "\n" + exitStatusText();
  return text;
}

std::string shortUsageText(std::span<const Command> table) {
  std::string text = "usage: quorlen [--help | --version";
  for (const Command& command : table) text += " | " + std::string(command.name) + " ...";
  return text + "]\n" + helpHint("quorlen");
}

std::string versionText() {
  return std::string("quorlen ") + QUORLEN_VERSION + "\n";
}

namespace {

// Output that cannot be flushed turns only a success into 1; a usage error keeps its 64 even when
// standard error cannot be written.
int print(std::FILE* stream, const std::string& text, int status) {
  std::fputs(text.c_str(), stream);
  // A --help whose output cannot be written has failed.
  if (std::fflush(stream) != 0 && status == 0) return 1;
  return status;
}

int runInvocation(const std::vector<std::string>& args, const ProcessStart& start) {
  const Invocation invocation = parseArguments(args, commands());
  switch (invocation.kind) {
    case Invocation::Kind::kHelp:
      return print(stdout, usageText(commands()), 0);
    case Invocation::Kind::kVersion:
      return print(stdout, versionText(), 0);
    case Invocation::Kind::kUsageError: {
      // After --help or --version the word that does not belong is the next one.
      const bool option = args[0] == "--help" || args[0] == "-h" || args[0] == "--version";
      // args[0] exists, since an empty command line is never a usage error. "--version x" reports
      // x, "--foo x" reports --foo, and a lone word reports itself.
      const std::string& unexpected = option && args.size() > 1 ? args[1] : args[0];
      return print(stderr,
                   "quorlen: unexpected argument: " + validUtf8(unexpected) + "\n" +
                       shortUsageText(commands()),
                   kExitUsage);
    }
    case Invocation::Kind::kCommand:
      return invocation.command->run(invocation.args, start);
    case Invocation::Kind::kInteractive:
      break;
  }
  // Reached only for kInteractive; the other kinds return inside the switch.
  return runInteractiveCommand(start);
}

}  // namespace

int runCommandLine(const std::string& startedAs, const std::vector<std::string>& args) {
  try {
    ProcessStart start;
    start.startedAs = startedAs;
    // This comes before anything opens a file: a new file gets the lowest free descriptor, so with
    // standard error closed it could become descriptor 2 and receive the messages.
    start.closed = holdStandardFilesOpen();
    return runInvocation(args, start);
  } catch (const std::exception& e) {
    // Only the setting up can get here (no memory, a terminal that cannot be used).
    std::fprintf(stderr, "quorlen: %s\n", e.what());
    return 1;
  } catch (const ProgramEnd& end) {
    // A ProgramEnd thrown deep inside a run carries its status up to here, and the stack is
    // unwound on the way, so destructors run as they would not with a call to exit.
    return end.status;
  }
}

}  // namespace quorlen
