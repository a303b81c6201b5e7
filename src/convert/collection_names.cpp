#include "convert/collection_names.h"

#include <optional>
#include <string_view>
#include <utility>

#include "base/file_names.h"
#include "calc/ti89_program.h"

namespace quorlen {

namespace {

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

std::string_view stemOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string inFolder(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string errorLine(const std::string& where, const std::string& text) {
  return where + ": error: " + text + "\n";
}

}  // namespace

bool ProgramNames::needsTi89Names() const {
  return kind_ == TargetKind::kTi89Program &&
         (place_ == TargetPlace::kFolder || place_ == TargetPlace::kGroupFile ||
          place_ == TargetPlace::kStandardOutput || place_ == TargetPlace::kNowhere);
}

ProgramPlace ProgramNames::next(const std::string& displayName, const std::string& targetName) {
  ProgramPlace p;
  switch (place_) {
    case TargetPlace::kFile: {
      const std::string_view stem = stemOf(fileNameOf(targetPath_));
      p.targetPath = targetPath_;
      p.variable = lowered(stem);
      p.outputName = stem;
      return p;
    }
    case TargetPlace::kFolder: {
      const std::string extension = kind_ == TargetKind::kText ? ".txt" : programExtension_;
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
      p.error = errorLine(displayName, *problem);
      return p;
    }
  }
  // Two programs of one target file, or of one variable in a group, are an error for the second.
  const bool byVariable = place_ == TargetPlace::kGroupFile || place_ == TargetPlace::kNowhere;
  if (place_ != TargetPlace::kFolder && !byVariable) return p;
  const std::string key = byVariable ? p.variable : p.targetPath;
  auto [at, added] = taken_.emplace(key, displayName);
  if (added) return p;
  switch (place_) {
    case TargetPlace::kGroupFile:
      p.error = errorLine(displayName, "the group already holds a program " + key + ", from " +
                                           at->second + ": this one is left out");
      break;
    case TargetPlace::kNowhere:
      p.error =
          errorLine(displayName, "the program name " + key + " is already that of " + at->second +
                                     ": into a folder or a group this one is not written");
      break;
    default:
      p.error = errorLine(displayName, key + " is already the target of " + at->second +
                                           ": this program is not written");
      break;
  }
  return p;
}

}  // namespace quorlen
