/*
 * Checks how an argument list becomes an Invocation, how the usage, version and cause texts read,
 * and what the built program prints for help and for usage errors. The parsing tests call
 * parseArguments directly, with the small table kTable or with the program's own commands(). The
 * usage tests cut one command's words out of a longer text with usageOf, so that texts wrapped at
 * different columns can be compared. The remaining command tests start QUORLEN_BINARY through
 * e2e::runProcess and compare its exit status, standard output and standard error.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "cli/interactive_command.h"
#include "support/child_process.h"

namespace quorlen {
namespace {

using Args = std::vector<std::string>;
using Kind = Invocation::Kind;

int ranWith(const Args& args, const ProcessStart&) {
  return static_cast<int>(args.size());
}

// Two names are enough to tell a picked command from an unknown one, and they keep the parsing
// cases independent of what commands() holds.
const Command kTable[] = {{"convert", ranWith}, {"check", ranWith}};

// Help asked for before a command becomes that command's first argument, written "--help" even
// when "-h" was typed: {"-h", "convert", "A.txt"} gives convert with {"--help", "A.txt"}. After a
// command the arguments are passed on as typed. Command names match by case, and an empty string
// is a usage error, not the interactive run that an empty list asks for.
TEST(ParseArguments, WhatEachCommandLineAsksFor) {
  struct Case {
    Args args;
    Kind kind;
    const char* command;  // the command picked, for kCommand
    // Compared only where a command is expected; the other kinds leave it empty.
    Args rest;
  };
  const std::vector<Case> cases = {
      {{}, Kind::kInteractive, nullptr, {}},
      {{"--help"}, Kind::kHelp, nullptr, {}},
      {{"--version"}, Kind::kVersion, nullptr, {}},
      {{"convert"}, Kind::kCommand, "convert", {}},
      {{"check", "A.txt", "--help"}, Kind::kCommand, "check", {"A.txt", "--help"}},
      {{"--help", "convert"}, Kind::kCommand, "convert", {"--help"}},
      {{"-h", "check"}, Kind::kCommand, "check", {"--help"}},
      {{"-h", "convert", "A.txt"}, Kind::kCommand, "convert", {"--help", "A.txt"}},
      {{"-h", "CONVERT"}, Kind::kUsageError, nullptr, {}},
      {{"--help", "--help"}, Kind::kUsageError, nullptr, {}},
      {{"--version", "convert"}, Kind::kUsageError, nullptr, {}},
      {{"--version", "x"}, Kind::kUsageError, nullptr, {}},
      {{"CONVERT"}, Kind::kUsageError, nullptr, {}},
      {{"-h"}, Kind::kHelp, nullptr, {}},
      {{"DEMO"}, Kind::kUsageError, nullptr, {}},
      {{""}, Kind::kUsageError, nullptr, {}},
  };
  for (const Case& c : cases) {
    // An empty list has no first argument to show.
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    const Invocation got = parseArguments(c.args, kTable);
    EXPECT_EQ(got.kind, c.kind);
    if (c.command != nullptr) {
      // An assertion that ends the test, because the next line goes through the pointer.
      ASSERT_NE(got.command, nullptr);
      EXPECT_EQ(got.command->name, c.command);
      EXPECT_EQ(got.args, c.rest);
    } else {
      EXPECT_EQ(got.command, nullptr);
    }
  }
}

// The same three answers as with kTable: no entry of the real table may take over the options or
// the empty command line.
TEST(ParseArguments, TheProgramsOwnTableLeavesTheOptionsAlone) {
  EXPECT_EQ(parseArguments({"--help"}, commands()).kind, Kind::kHelp);
  EXPECT_EQ(parseArguments({"--version"}, commands()).kind, Kind::kVersion);
  EXPECT_EQ(parseArguments({}, commands()).kind, Kind::kInteractive);
}

TEST(UsageText, ListsEveryCommand) {
  const std::string usage = usageText(kTable);
  EXPECT_TRUE(usage.starts_with("Usage: quorlen\n       quorlen --help | --version\n"));
  // The seven spaces put each line under the first "quorlen", which follows the seven characters
  // of "Usage: ".
  EXPECT_NE(usage.find("\n       quorlen convert ...\n"), std::string::npos) << usage;
  EXPECT_NE(usage.find("\n       quorlen check ...\n"), std::string::npos) << usage;
  EXPECT_EQ(usage.back(), '\n');
}

// The words of the usage lines that begin with `start`, lines that go on included.
std::string usageOf(const std::string& usage, const std::string& start) {
  std::string words;
  std::istringstream lines(usage);
  bool in = false;
  for (std::string line; std::getline(lines, line);) {
    // Dropping the indentation and joining with one space makes the result independent of the
    // wrapping: a line ending in "[-j N]" and a next line "SOURCE..." give "[-j N] SOURCE...".
    const std::size_t first = line.find_first_not_of(' ');
    // The first blank line ends the search, so a `start` that appears only after it gives an empty
    // string.
    if (first == std::string::npos) break;
    const std::string text = line.substr(first);
    // Another command's line ends the words collected so far. The test needs `in`, as the wanted
    // line itself may begin with "quorlen " or "usage:".
    if (in && (text.starts_with("quorlen ") || text.starts_with("usage:"))) break;
    if (!in && text.starts_with(start)) {
      in = true;
    } else if (!in) {
      continue;
    }
    words += (words.empty() ? "" : " ") + text;
  }
  return words;
}

// The expected words are spelled out once here, then each command's own help is compared with them
// through usageText, so an option added in one place only makes this fail.
TEST(UsageText, EachCommandWithEveryOptionItTakesAsItsOwnHelpShowsIt) {
  const std::string usage = usageText(commands());
  EXPECT_EQ(usageOf(usage, "quorlen convert"),
            "quorlen convert [--exact] [--verbose] [--model 89|92p|v200] [--to 89p|9xp|v2p|txt] "
            "[--name NAME] [-j N] SOURCE... TARGET");
  EXPECT_EQ(usageOf(usage, "quorlen check"),
            "quorlen check [--exact] [--model 89|92p|v200] [--name NAME] [-j N] SOURCE...");
  for (const char* example :
       {"\n  quorlen convert backup.8xg ~/ti89/\n", "\n  quorlen check *.8xp\n",
        "\n  cat GAME.8xp | quorlen convert - - --to txt\n", "\n       quorlen COMMAND --help\n"}) {
    EXPECT_NE(usage.find(example), std::string::npos) << example << usage;
  }
  // No line is wider than the terminal.
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  // Each command's own usage (with its --help, and after a usage error) lists the same.
  for (const char* command : {"convert", "check"}) {
    const e2e::HeadlessRun help = e2e::runProcess(
        QUORLEN_SOURCE_DIR, {QUORLEN_BINARY, command, "--help"}, "", std::chrono::seconds(20));
    const e2e::HeadlessRun wrong = e2e::runProcess(
        QUORLEN_SOURCE_DIR, {QUORLEN_BINARY, command, "--fast"}, "", std::chrono::seconds(20));
    const std::string own = usageOf(usage, std::string("quorlen ") + command);
    // The first 15 characters, "usage: quorlen ", are replaced by "quorlen " to match the form in
    // usageText. Help without a usage line would make substr throw, which fails the test too.
    EXPECT_EQ(
        "quorlen " + usageOf(help.out, "usage:").substr(std::string("usage: quorlen ").size()),
        own);
    std::istringstream helpLines(help.out);
    for (std::string line; std::getline(helpLines, line);) {
      EXPECT_LE(line.size(), 80u) << command << ": " << line;
    }
    EXPECT_EQ(wrong.status, 64);
    // Only 40 characters are looked for, because the error text is still wrapped: the joined words
    // match it only up to its first line break.
    EXPECT_NE(wrong.err.find(usageOf(help.out, "usage:").substr(0, 40)), std::string::npos)
        << wrong.err;
  }
}

// The whole output must equal that of the help asked for after the command, for both spellings of
// the option.
TEST(CommandLine, HelpBeforeACommandIsThatCommandsHelp) {
  for (const char* command : {"convert", "check"}) {
    const e2e::HeadlessRun own = e2e::runProcess(
        QUORLEN_SOURCE_DIR, {QUORLEN_BINARY, command, "-h"}, "", std::chrono::seconds(20));
    for (const char* help : {"-h", "--help"}) {
      SCOPED_TRACE(std::string(help) + " " + command);
      const e2e::HeadlessRun before = e2e::runProcess(
          QUORLEN_SOURCE_DIR, {QUORLEN_BINARY, help, command}, "", std::chrono::seconds(20));
      EXPECT_EQ(before.status, 0) << before.err;
      EXPECT_EQ(before.err, "");
      EXPECT_TRUE(before.out.starts_with(std::string("usage: quorlen ") + command)) << before.out;
      EXPECT_EQ(before.out, own.out);
    }
  }
}

// The program's own usage errors are among the arguments of the built program (tests/e2e).
TEST(CommandLine, ACommandsUsageErrorSaysWhatWasWrongWithItsUsageAndWhereItsHelpIs) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Compared as printed, line breaks and indentation included, unlike the joined words of usageOf.
  const std::string check =
      "usage: quorlen check [--exact] [--model 89|92p|v200] [--name NAME] [-j N]\n"
      "                     SOURCE...\n"
      "Try 'quorlen check --help' for more information.\n";
  const std::vector<Case> cases = {
      {{"check", "--fast"}, "quorlen check: unknown option --fast\n" + check},
      {{"check"}, "quorlen check: a SOURCE is needed\n" + check},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> argv = {QUORLEN_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const e2e::HeadlessRun run =
        e2e::runProcess(QUORLEN_SOURCE_DIR, argv, "", std::chrono::seconds(20));
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
  // convert's usage is its own, and so is its help line.
  const e2e::HeadlessRun convert = e2e::runProcess(
      QUORLEN_SOURCE_DIR, {QUORLEN_BINARY, "convert", "A.txt"}, "", std::chrono::seconds(20));
  EXPECT_EQ(convert.status, 64);
  // Just the start and the end are compared here; the options in between are covered by the usage
  // test above.
  EXPECT_TRUE(convert.err.starts_with(
      "quorlen convert: SOURCE and TARGET are needed\nusage: quorlen convert [--exact]"))
      << convert.err;
  EXPECT_TRUE(convert.err.ends_with("\nTry 'quorlen convert --help' for more information.\n"))
      << convert.err;
}

TEST(VersionText, NamesTheProgramAndItsVersion) {
  const std::string version = versionText();
  EXPECT_TRUE(version.starts_with("quorlen ")) << version;
  EXPECT_GT(version.size(), std::string("quorlen \n").size());
  // find gives the first line end, so its being the last character means there is exactly one.
  EXPECT_EQ(version.find('\n'), version.size() - 1);
}

// The number and the message come from the error code, and a detail follows after one space;
// without one, nothing trails the bracket. Control bytes in a detail come out as visible
// characters, since a raw escape would act on the terminal.
TEST(CauseLine, NumberMessageAndDetail) {
  EXPECT_EQ(causeLine(RunTimeError(kInputPastEnd)), "error 62 (Input past end of file)");
  EXPECT_EQ(causeLine(RunTimeError(kDiskFull, "writing c:\\outsput.txt: No space left on device")),
            "error 61 (Disk full) writing c:\\outsput.txt: No space left on device");
  // Tab, escape, DEL and the store arrow as the screen shows them.
  EXPECT_EQ(causeLine(RunTimeError(kIllegalFunctionCall, "in line 1: \t\x1b\x7f\xfc")),
            "error 5 (Illegal function call) in line 1: \u25CB\u2190\u2302\u207F");
}

}  // namespace
}  // namespace quorlen
