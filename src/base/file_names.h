// Channel file names: their characters, their folders, and the drive entry they stand for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorlen {

class Drive;

// The components of a name below the drive root. "C:\" or "c:\" in front names the root and may
// be left out; a backslash separates folders. Raises 64 for a byte the drive does not take and
// for a component that could lead outside the root ("", ".", "..", or one holding a slash).
std::vector<std::string_view> splitFileName(std::string_view name);

// The converter's two work files, the statement file first: the names they have on the drive.
inline constexpr std::string_view kStatementFileName = "outsput2.txt";
inline constexpr std::string_view kWorkFileName = "outsput.txt";
inline constexpr std::string_view kWorkFileNames[] = {kStatementFileName, kWorkFileName};

// The work file that a name component stands for whatever its case, or "" when it is none.
std::string_view workFileName(std::string_view component);

// Equal when the two differ at most in the case of the 26 letters.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

struct ResolvedName {
  std::string path;     // drive path: host names joined by '/'
  bool exists = false;  // an entry of that name is on the drive
};

// Finds the drive entry a name stands for. Each component matches an entry whatever its case: an
// exact match wins, otherwise the first match in byte order; a name that matches nothing keeps
// its last component as written. A work file is the only exception: its name stands for the
// file of exactly that name and never for a file whose name differs from it in case. Raises 52 for
// an empty name, 64 as splitFileName, 76 for a missing folder, and the mapped number when the drive
// refuses to look.
ResolvedName resolveFileName(Drive& drive, std::string_view name);

}  // namespace quorlen
