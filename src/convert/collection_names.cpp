/*
 * Gives each program of a collection its variable, target path and output name, or the error line
 * that keeps it out. next() fills a place from the target's kind. An unusable TI-89 name goes to
 * rename(), or is an error on standard output. What is left is checked against the names already
 * taken. The sets and maps grow from call to call, so a result depends on the calls before it: of
 * two programs with one name, the first keeps it.
 */
#include "convert/collection_names.h"

#include <optional>
#include <string_view>
#include <utility>

#include "base/file_names.h"
#include "calc/ti89_program.h"

namespace quorlen {

namespace {

// Changes ASCII letters only; the bytes of a character such as θ pass through untouched, whatever
// the locale.
std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view fileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A dot at the very start is part of the name, so ".89p" stays whole, while "a.b.89p" gives "a.b".
// The result is a view into `name` and lives no longer than its text.
std::string_view stemOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

// An empty folder gives the bare name; a slash added there would lead to the root.
std::string inFolder(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string errorLine(const std::string& where, const std::string& text) {
  return where + ": error: " + text + "\n";
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A name that prgm can call on the TI-83 Plus: up to 8 letters, digits and θ, not a digit first.
bool callable(std::string_view name) {
  // Counts characters while `i` counts bytes: "θ1" is three bytes but two characters, so eight θ
  // still pass.
  std::size_t count = 0;
  for (std::size_t i = 0; i < name.size(); ++count) {
    const char c = name[i];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9' && i > 0)) {
      ++i;
    } else if (name.compare(i, 2, "\xCE\xB8") == 0) {
      i += 2;
    } else {
      return false;
    }
  }
  return count >= 1 && count <= 8;
}

}  // namespace

bool ProgramNames::needsTi89Names() const {
  return kind_ == TargetKind::kTi89Program &&
         (place_ == TargetPlace::kFolder || place_ == TargetPlace::kGroupFile ||
          place_ == TargetPlace::kStandardOutput || place_ == TargetPlace::kNowhere);
}

void ProgramNames::expect(std::string_view targetName) {
  // A name with a problem stays out, since its program will not keep it and it need not be held
  // back.
  const std::string variable = lowered(targetName);
  if (!ti89NameProblem(variable)) expected_.insert(variable);
}

void ProgramNames::rename(ProgramPlace& p, const std::string& displayName,
                          const std::string& targetName) {
  // Kept because p.variable is overwritten below, while the map and the warning still need the old
  // name.
  const std::string original = p.variable;
  // A prgm call by this name can lead to one program only, so a second one gets an error and no
  // free name of its own.
  if (auto earlier = renamedFrom_.find(original); earlier != renamedFrom_.end()) {
    p.error = errorLine(displayName, "the program name " + original + " is already that of " +
                                         earlier->second + ": this one is not written");
    return;
  }
  // expected_ holds back the names of programs still to come, given_ those already handed out,
  // earlier free names included.
  p.variable = freeTi89Name(
      targetName,
      [this](std::string_view name) { return expected_.count(name) > 0 || given_.count(name) > 0; },
      &search_);
  renamedFrom_.emplace(original, displayName + ", which gets " + p.variable);
  // next() built the path from the unusable name, so it is made again here; in the other places
  // outputName stays as the source has it.
  if (place_ == TargetPlace::kFolder) {
    p.targetPath = inFolder(targetPath_, p.variable + programExtension_);
    p.outputName = p.variable;
  }
  std::string text =
      (isValidTi89Name(original) ? "the TI-89 keeps the name " + original + " for itself"
                                 : "\"" + original + "\" is no TI-89 program name") +
      ": " +
      (place_ == TargetPlace::kNowhere ? "into a group or a folder of program files it is written"
                                       : "it is written") +
      " as " + p.variable;
  // The entry is made even when translated_ is false; that flag changes only the wording here.
  if (callable(targetName)) {
    renames_.emplace(upper(targetName), p.variable);
    text += translated_ ? ", and prgm" + upper(targetName) +
                              " in the collection's programs calls " + p.variable + "()"
                        : "; with --exact its prgm calls stay as written";
  }
  p.warning = displayName + ": warning: " + text + "\n";
}

ProgramPlace ProgramNames::next(const std::string& displayName, const std::string& targetName) {
  ProgramPlace p;
  switch (place_) {
    case TargetPlace::kFile: {
      // The source's own name plays no part: "out/Game.89p" gives the variable "game" and the
      // output name "Game".
      const std::string_view stem = stemOf(fileNameOf(targetPath_));
      p.targetPath = targetPath_;
      p.variable = lowered(stem);
      p.outputName = stem;
      return p;
    }
    case TargetPlace::kFolder: {
      const std::string extension = kind_ == TargetKind::kText ? ".txt" : programExtension_;
      // Text files keep the case of the name, program files do not: "GAME" becomes GAME.txt or
      // game.89p.
      const std::string fileName = kind_ == TargetKind::kText ? targetName : lowered(targetName);
      p.targetPath = inFolder(targetPath_, fileName + extension);
      p.outputName = fileName;
      if (!workFileName(fileName + extension).empty()) {
        p.error = errorLine(displayName, p.targetPath +
                                             " would be a work file of the interactive run: this "
                                             "program is not written");
        return p;
      }
      break;
    }
    case TargetPlace::kStandardOutput:
    case TargetPlace::kGroupFile:
    case TargetPlace::kNowhere:
      p.outputName = targetName;
      break;
  }
  p.variable = lowered(targetName);
  if (needsTi89Names()) {
    if (std::optional<std::string> problem = ti89NameProblem(p.variable)) {
      if (place_ == TargetPlace::kStandardOutput) {
        p.error = errorLine(displayName, *problem);
        return p;
      }
      rename(p, displayName, targetName);
      // Returns before anything is recorded, so a refused program holds no name against later
      // ones.
      if (!p.error.empty()) return p;
    }
  }
  given_.insert(p.variable);
  // Two programs of one target file, or of one variable in a group, are an error for the second.
  const bool byVariable = place_ == TargetPlace::kGroupFile || place_ == TargetPlace::kNowhere;
  if (place_ != TargetPlace::kFolder && !byVariable) return p;
  // In a folder the path decides, so the texts Game.txt and GAME.txt do not clash although both
  // have the variable "game".
  const std::string key = byVariable ? p.variable : p.targetPath;
  // emplace() leaves an existing entry alone, so a third program of the same name is also told of
  // the first. The refused place keeps its path and variable, so `error` must be looked at before
  // they are used.
  auto [at, added] = taken_.emplace(key, displayName);
  if (added) return p;
  switch (place_) {
    case TargetPlace::kGroupFile:
      p.error = errorLine(displayName, "the group already holds a program " + key + ", from " +
                                           at->second + ": this one is left out");
      break;
    case TargetPlace::kNowhere:
      p.error = errorLine(
          displayName, "the program name " + key + " is already that of " + at->second +
                           ": into a group or a folder of program files this one is not written");
      break;
    default:
      p.error = errorLine(displayName, key + " is already the target of " + at->second +
                                           ": this program is not written");
      break;
  }
  return p;
}

}  // namespace quorlen
