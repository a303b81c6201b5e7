// Reads a calculator file back with the link software's file library (libtifiles, in tests
// only): it checks the layout and computes the checksum on its own. Link PkgConfig::TIFILES.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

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

// The bytes written to a file named `fileName` in a fresh folder, and read back.
inline ReadBack readBack(const std::string& bytes, const std::string& fileName) {
  struct Library {
    Library() { tifiles_library_init(); }
    ~Library() { tifiles_library_exit(); }
  };
  static Library library;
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

}  // namespace quorlen::testing
