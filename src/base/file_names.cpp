/*
 * Turns a channel file name with backslashes into a drive path and tells whether an entry is
 * there. resolveFileName drives the rest: the name is split and checked first, so the drive is not
 * asked about a name with a refused byte or component. Folders are then walked down from the root,
 * and the last component is looked up by rules of its own. Errno values from the drive leave here
 * as raised error numbers.
 */
#include "base/file_names.h"

#include <cerrno>

#include "base/drive.h"
#include "base/errors.h"
#include "base/paths.h"

namespace quorlen {

namespace {

bool refusedByte(unsigned char c) {
  if (c < 32) return true;
  switch (c) {
    case '"':
    case '+':
    case ',':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|':
    case '*':
    case '?':
      return true;
    default:
      return false;
  }
}

// A drive that cannot look into a folder.
int lookupError(int error) {
  // ENOENT and ENOTDIR, like every errno not named here, end as kPathNotFound.
  switch (error) {
    case EACCES:
    case EPERM:
      return kPermissionDenied;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case EIO:
      return kDeviceIoError;
    case ENAMETOOLONG:
    case ELOOP:
      return kBadFileName;
    default:
      return kPathNotFound;
  }
}

// The entries of `folder` that match `name` whatever its case, in byte order.
std::vector<std::string> matches(Drive& drive, const std::string& folder, std::string_view name) {
  std::vector<std::string> names;
  if (int e = drive.list(folder, names)) raise(lookupError(e));
  std::vector<std::string> found;
  // Nothing is sorted here: the byte order is the one list gives, and the filter keeps it.
  for (std::string& entry : names) {
    if (sameNameIgnoringCase(entry, name)) found.push_back(std::move(entry));
  }
  return found;
}

EntryKind kindOf(Drive& drive, const std::string& path) {
  EntryKind kind = EntryKind::kNone;
  int e = drive.kind(path, kind);
  // A missing entry is an answer the caller acts on, not a failure to raise.
  if (e == ENOENT) return EntryKind::kNone;
  if (e) raise(lookupError(e));
  return kind;
}

}  // namespace

std::vector<std::string_view> splitFileName(std::string_view name) {
  // The prefix must go before the byte check, which refuses ':'. So "c:\A\B.TXT" goes on as
  // "A\B.TXT", while "D:\X" raises.
  if (name.size() >= 3 && (name[0] == 'C' || name[0] == 'c') && name[1] == ':' && name[2] == '\\') {
    name.remove_prefix(3);
  }
  for (char c : name) {
    if (refusedByte(static_cast<unsigned char>(c))) raise(kBadFileName);
  }
  std::vector<std::string_view> components;
  // A trailing backslash leaves an empty last component and raises, as does "C:\" alone. The views
  // point into the caller's characters, which must outlive them.
  for (;;) {
    std::size_t cut = name.find('\\');
    std::string_view part = name.substr(0, cut);
    if (part.empty() || part == "." || part == ".." || part.find('/') != std::string_view::npos) {
      raise(kBadFileName);
    }
    components.push_back(part);
    if (cut == std::string_view::npos) break;
    name.remove_prefix(cut + 1);
  }
  return components;
}

std::string_view workFileName(std::string_view component) {
  for (std::string_view name : kWorkFileNames) {
    if (sameNameIgnoringCase(component, name)) return name;
  }
  return {};
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

ResolvedName resolveFileName(Drive& drive, std::string_view name) {
  if (name.empty()) raise(kBadFileNameOrNumber);
  std::vector<std::string_view> components = splitFileName(name);
  std::string folder;
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    std::string exact = joinPath(folder, components[i]);
    if (kindOf(drive, exact) == EntryKind::kDirectory) {
      folder = std::move(exact);
      continue;
    }
    bool found = false;
    // A plain file may match ahead of the folder, so matches that are not folders are passed over.
    // The first folder is final: a later failure below it does not try the next one.
    for (const std::string& entry : matches(drive, folder, components[i])) {
      std::string path = joinPath(folder, entry);
      if (kindOf(drive, path) == EntryKind::kDirectory) {
        folder = std::move(path);
        found = true;
        break;
      }
    }
    if (!found) raise(kPathNotFound);
  }
  ResolvedName result;
  // The path takes the table's spelling and the folder is not listed. With only "OUTSPUT.TXT" on
  // the drive, that name gives "outsput.txt" and exists stays false.
  if (std::string_view work = workFileName(components.back()); !work.empty()) {
    result.path = joinPath(folder, work);
    result.exists = kindOf(drive, result.path) != EntryKind::kNone;
    return result;
  }
  result.path = joinPath(folder, components.back());
  if (kindOf(drive, result.path) != EntryKind::kNone) {
    result.exists = true;
    return result;
  }
  // Capitals sort first: asked for "a.Txt" with "A.TXT" and "a.txt" present, front() is "A.TXT".
  std::vector<std::string> found = matches(drive, folder, components.back());
  if (!found.empty()) {
    result.path = joinPath(folder, found.front());
    result.exists = true;
  }
  return result;
}

}  // namespace quorlen
