// Paths as the drive and the host write them: components joined by '/'. A drive path has no
// leading slash, and "" is the drive root.
#pragma once

#include <string>
#include <string_view>

namespace quorlen {

// What stands before the last '/': the folder of the path, "" when there is none.
std::string_view pathFolder(std::string_view path);
// What stands after the last '/': the name of the entry.
std::string_view pathName(std::string_view path);
// `name` in `folder`; a name in the root ("") is the name alone.
std::string joinPath(std::string_view folder, std::string_view name);

// A file name without its extension, and its extension with the dot: both cut at the last dot,
// unless that dot is the first byte (".profile" has no extension).
std::string_view nameStem(std::string_view name);
std::string_view nameExtension(std::string_view name);

}  // namespace quorlen
