// The programs of one source as the command line names it: a program text file, a TI-83 Plus
// program file with one or several variables, a group file, or standard input. The one place
// where a source's bytes become the programs to convert, each with the names it goes by.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/conversion_drive.h"
#include "convert/engine.h"

namespace quorlen {

// How the source as a whole is called.
struct SourceName {
  std::string display;  // in messages: "GAME.8xp", "STDIN"
  std::string program;  // what its file name makes of a program: "GAME", "prgm"
  // Where `program` comes from: the file's name; a name given for it (--name), which names the
  // single program of a program file too; or a stand-in (standard input without --name), which
  // the program file's own variable name replaces.
  enum class Kind { kFileName, kGiven, kStandIn } kind = Kind::kFileName;
};

// One program of a source.
struct ProgramSource {
  std::string displayName;  // in messages: "GAME.8xp", or "BACKUP.8xg(GAME)" in a file of several
  std::string programName;  // the program converted, in the framing of a text target
  std::string targetName;   // its file in a folder, its variable in a group: "GAME", "game2"
  bool fromProgramFile = false;
  std::string text;                        // the program text
  std::unique_ptr<ConversionFile> stream;  // or the file that holds it, read as it is converted
  // For a program file: the warnings on its tokens of later models, which the file names itself.
  std::vector<Diagnostic> tokenWarnings;
  // A program that cannot be converted at all (assembly, a byte that is no token), with the line.
  std::optional<Diagnostic> error;
  // A variable without a name, given one: the warning that says which.
  std::optional<std::string> nameWarning;
  // For a stream: whether its file changed since it was opened (why), checked once it is read.
  std::function<std::optional<std::string>()> changed;
};

// What one source holds.
struct SourcePrograms {
  std::vector<ProgramSource> programs;  // in the file's order
  std::vector<std::string> notes;       // variables that are not programs, skipped
  std::optional<Diagnostic> error;      // the source as a whole is refused: no programs
};

// The programs of a source's bytes. Bytes that begin as a calculator file are read as a TI-83
// Plus file (every variable of it); anything else is program text. A file of one variable keeps
// the source's names; the variables of a file of several are named by their own names.
SourcePrograms programsOf(std::string bytes, const SourceName& name);

// The name a path gives its program: the file name without its extension.
std::string programNameOfPath(const std::string& path);

}  // namespace quorlen
