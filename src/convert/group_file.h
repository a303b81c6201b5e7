// A TI-89 group file of a collection, put together as its programs convert: each program's
// entry waits in a private file beside the target, so that the collection does not hold them,
// and the file is written from its head and those entries at the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calc/models.h"
#include "convert/collection.h"
#include "convert/spool.h"

namespace quorlen {

class GroupFileParts {
 public:
  GroupFileParts(CollectionFiles& files, std::string target, Model model)
      : files_(files), target_(std::move(target)), model_(model) {}

  // Program `variable`, whose program file is `programFile`, is the next one of the group.
  // Throws when it cannot be kept.
  void add(const std::string& variable, std::string_view programFile);
  bool empty() const { return names_.empty(); }

  // Writes the group file over its target: why it was not written, or "" once it has replaced
  // the old one. Throws on a failure of its private file.
  std::string write();

 private:
  CollectionFiles& files_;
  std::string target_;
  Model model_;
  std::unique_ptr<ByteSpool> entries_;
  std::vector<std::string> names_;
  std::vector<std::uint64_t> sizes_;
};

}  // namespace quorlen
