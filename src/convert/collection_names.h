// The names the programs of a collection get where they go, worked out in one place for check
// and convert: each program's variable, its target file, and the error of a name that cannot be
// used there (no TI-89 name, one the TI-89 keeps for itself, a work file's name, or one that an
// earlier program of the collection already has). Into a group or a folder of program files (and
// in check, which names as into a folder of .89p) a program whose name the TI-89 keeps or cannot
// take gets a free name instead, with a warning that names both. Messages about a name are about
// the program's source, and go under its name.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "calc/free_name.h"
#include "convert/engine.h"

namespace quorlen {

// Where the converted programs go.
enum class TargetPlace {
  kFile,            // one program into the file `targetPath`, its variable named after that file
  kStandardOutput,  // one program onto standard output
  kFolder,          // each program into `targetPath`/NAME.89p or NAME.txt
  kGroupFile,       // every program into the one TI-89 group file `targetPath`
  kNowhere,         // converted and reported, nothing written: named as into a folder of .89p
};

// A program as it goes to its place.
struct ProgramPlace {
  std::string targetPath;  // the file it is written into; "" when it has none of its own
  std::string variable;    // its TI-89 variable, lower case
  std::string outputName;  // the program written, in the framing lines of a text target
  std::string error;       // the error line when it cannot go there; "" when it can
  std::string warning;     // the warning line of a program that got a free name; "" else
};

class ProgramNames {
 public:
  // `programExtension`: of a program file in a folder (".89p"). `translated`: the prgm calls of
  // a program that gets a free name take it (not in the exact conversion).
  ProgramNames(TargetPlace place, TargetKind kind, std::string targetPath,
               std::string programExtension = ".89p", bool translated = true)
      : place_(place),
        kind_(kind),
        targetPath_(std::move(targetPath)),
        programExtension_(std::move(programExtension)),
        translated_(translated) {}

  // Whether the programs need TI-89 names in this place (those of a single .89p file come from
  // the file's name, which the command line checks).
  bool needsTi89Names() const;

  // Before the first next(): the name of a program of the collection (`targetName` as next()
  // takes it), which no free name may take.
  void expect(std::string_view targetName);

  // The place of the next program in the collection's order: `displayName` as messages call it,
  // `targetName` as its source names it ("GAME", "NONAME").
  ProgramPlace next(const std::string& displayName, const std::string& targetName);

  // The free names given so far, by the name prgm calls the program with.
  const ProgramRenames& renames() const { return renames_; }

 private:
  TargetPlace place_;
  TargetKind kind_;
  std::string targetPath_;
  std::string programExtension_;
  bool translated_;
  std::map<std::string, std::string> taken_;     // target path or variable -> the program it is of
  std::set<std::string, std::less<>> expected_;  // the usable variables of the collection
  std::set<std::string, std::less<>> given_;     // the variables given so far
  ProgramRenames renames_;
  FreeNameSearch search_;
  std::map<std::string, std::string> renamedFrom_;  // a renamed variable -> the program it is of
  // A free name in place of p.variable, or the error of a second program of its name.
  void rename(ProgramPlace& p, const std::string& displayName, const std::string& targetName);
};

}  // namespace quorlen
