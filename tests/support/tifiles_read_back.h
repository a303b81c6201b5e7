// Reads a calculator file back with the link software's file library (libtifiles, in tests
// only): it checks the layout and computes the checksum on its own. Link PkgConfig::TIFILES.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The library's headers use C's `restrict`.
#define restrict __restrict
#include <tifiles.h>
#undef restrict

#include "support/temp_folder.h"

namespace quorlen::testing {

// What the library reads from a file with a single variable; `status` is 0 when it read it.
struct ReadBack {
  CalcModel model = CALC_NONE;
  int status = -1;
  std::string folder, name;
  unsigned type = 0;
  uint16_t checksum = 0, storedChecksum = 0;  // computed by the library, and as in the file
  std::string data;                           // the variable's data
};

inline void initLibrary() {
  struct Library {
    Library() { tifiles_library_init(); }
    ~Library() { tifiles_library_exit(); }
  };
  static Library library;
}

// The bytes written to a file named `fileName` in a fresh folder, and read back.
inline ReadBack readBack(const std::string& bytes, const std::string& fileName) {
  initLibrary();
  TempFolder folder;
  std::string path = (folder.path() / fileName).string();
  std::ofstream(path, std::ios::binary) << bytes;
  ReadBack result;
  result.model = tifiles_file_get_model(path.c_str());
  std::unique_ptr<FileContent, decltype(&tifiles_content_delete_regular)> content(
      tifiles_content_create_regular(result.model), &tifiles_content_delete_regular);
  result.status = tifiles_file_read_regular(path.c_str(), content.get());
  if (result.status != 0 || content->num_entries != 1) return result;
  const VarEntry& entry = *content->entries[0];
  result.folder = entry.folder;
  result.name = entry.name;
  result.type = entry.type;
  result.checksum = content->checksum;
  result.storedChecksum = content->stored_checksum;
  result.data.assign(reinterpret_cast<const char*>(entry.data), entry.size);
  return result;
}

// One variable of a group as the library reads it.
struct GroupEntry {
  std::string folder, name;
  unsigned type = 0, attr = 0;
  std::string data;
};

inline GroupEntry entryOf(const VarEntry& entry) {
  return {entry.folder, entry.name, entry.type, entry.attr,
          std::string(reinterpret_cast<const char*>(entry.data), entry.size)};
}

// What the library reads from a group file, and the single files it splits it into.
struct GroupReadBack {
  CalcModel model = CALC_NONE;
  int status = -1, ungroupStatus = -1;
  bool isGroup = false;
  std::vector<GroupEntry> entries;
  uint16_t checksum = 0, storedChecksum = 0;
  std::vector<std::vector<GroupEntry>> ungrouped;  // the entries of each single file
};

inline GroupReadBack readBackGroup(const std::string& bytes, const std::string& fileName) {
  initLibrary();
  TempFolder folder;
  std::string path = (folder.path() / fileName).string();
  std::ofstream(path, std::ios::binary) << bytes;
  GroupReadBack result;
  result.model = tifiles_file_get_model(path.c_str());
  result.isGroup = tifiles_file_is_group(path.c_str()) != 0;
  std::unique_ptr<FileContent, decltype(&tifiles_content_delete_regular)> content(
      tifiles_content_create_regular(result.model), &tifiles_content_delete_regular);
  result.status = tifiles_file_read_regular(path.c_str(), content.get());
  if (result.status != 0) return result;
  for (unsigned i = 0; i < content->num_entries; ++i) {
    result.entries.push_back(entryOf(*content->entries[i]));
  }
  result.checksum = content->checksum;
  result.storedChecksum = content->stored_checksum;
  FileContent** singles = nullptr;
  result.ungroupStatus = tifiles_ungroup_content(content.get(), &singles);
  if (result.ungroupStatus != 0) return result;
  for (FileContent** single = singles; *single != nullptr; ++single) {
    std::vector<GroupEntry> entries;
    for (unsigned i = 0; i < (*single)->num_entries; ++i) {
      entries.push_back(entryOf(*(*single)->entries[i]));
    }
    result.ungrouped.push_back(std::move(entries));
  }
  tifiles_content_delete_group(singles);
  return result;
}

// The library's own group of the single files `files` (name and bytes), as it writes it.
inline std::string libraryGroupOf(const std::vector<std::pair<std::string, std::string>>& files) {
  initLibrary();
  TempFolder folder;
  std::vector<std::string> paths;
  for (const auto& [name, bytes] : files) {
    paths.push_back((folder.path() / name).string());
    std::ofstream(paths.back(), std::ios::binary) << bytes;
  }
  std::vector<char*> names;
  for (std::string& path : paths) names.push_back(path.data());
  names.push_back(nullptr);
  const std::string group = (folder.path() / "group.89g").string();
  if (tifiles_group_files(names.data(), group.c_str()) != 0) return "";
  std::ifstream in(group, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file as the library writes it again after reading it, for the model that `fileName`'s
// extension names (whatever model the signature read names): so its signature is the library's.
inline std::string libraryRewriteOf(const std::string& bytes, const std::string& fileName) {
  initLibrary();
  TempFolder folder;
  const std::string path = (folder.path() / fileName).string();
  std::ofstream(path, std::ios::binary) << bytes;
  const CalcModel model = tifiles_file_get_model(path.c_str());
  std::unique_ptr<FileContent, decltype(&tifiles_content_delete_regular)> content(
      tifiles_content_create_regular(model), &tifiles_content_delete_regular);
  if (tifiles_file_read_regular(path.c_str(), content.get()) != 0) return "";
  content->model = model;
  const std::string again = (folder.path() / ("again-" + fileName)).string();
  if (tifiles_file_write_regular(again.c_str(), content.get(), nullptr) != 0) return "";
  std::ifstream in(again, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace quorlen::testing
