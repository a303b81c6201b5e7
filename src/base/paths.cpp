/*
 * Cuts and joins paths purely as text, without asking a drive or tidying dots and doubled slashes.
 * The cutting functions return views into their argument, whose characters must outlive them.
 */
#include "base/paths.h"

namespace quorlen {

std::string_view pathFolder(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string_view pathName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string joinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty()) path += '/';
  path += name;
  return path;
}

std::string_view nameStem(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // Only the last dot cuts: "a.b.txt" gives "a.b", and nameExtension gives ".txt".
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string_view nameExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
}

}  // namespace quorlen
