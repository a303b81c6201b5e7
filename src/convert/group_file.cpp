/*
 * Gathers each program's TI-89 entry in a spool while names_ and sizes_ grow in step, then writes
 * head and entries to a new target and commits it last. write needs at least one add before it,
 * because the first add makes the spool.
 */
#include "convert/group_file.h"

#include <optional>
#include <system_error>

#include "calc/ti89_program.h"

namespace quorlen {

void GroupFileParts::add(const std::string& variable, std::string_view programFile) {
  const std::string_view entry = ti89GroupEntry(programFile);
  if (!entries_) entries_ = std::make_unique<ByteSpool>(files_.privateFiles(target_));
  entries_->append(entry);
  names_.push_back(variable);
  sizes_.push_back(entry.size());
}

std::string GroupFileParts::write() {
  // The head is built from every name and size, so the target cannot be started before the last
  // program is added.
  const std::string head = ti89GroupHead(names_, sizes_, model_);
  std::string why;
  const std::shared_ptr<CollectionFiles::NewTarget> file = files_.create(target_, why);
  if (!file) return "cannot write: " + why;
  std::uint64_t at = 0;
  auto append = [&](std::string_view bytes) {
    if (const int e = file->writeAt(at, bytes.data(), bytes.size())) {
      throw std::system_error(e, std::generic_category(), "cannot write");
    }
    at += bytes.size();
  };
  append(head);
  ByteSpool::Reader entries = entries_->reader();
  for (std::string_view piece; entries.piece(piece);) append(piece);
  entries_.reset();
  if (std::optional<std::string> e = file->commit()) return "cannot write: " + *e;
  return "";
}

}  // namespace quorlen
