/*
 * Shows calculator program files on another drive as readable text. Every .txt lookup goes through
 * programFileFor, which turns the name into a program file when no text file has it; list offers
 * the same names. openRead then goes by the file's first bytes: a program file is decoded whole
 * into memory, and other content is passed on unchanged. Nothing is cached, so each call looks at
 * the folder as it is then. Writing, creating, removing and locking go to the inner drive with the
 * path as given.
 */
#include "calc/program_file_drive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/errors.h"
#include "base/file_names.h"
#include "base/paths.h"
#include "calc/calc_file_error.h"
#include "calc/ti83_program.h"

namespace quorlen {

namespace {

// What is read of a file before its first bytes tell whether it is a program file: more than
// any signature takes.
constexpr std::size_t kFirstBytes = 64;

// The name must be longer than the ending, so a file named just ".txt" does not count and cutting
// the ending off leaves at least one character.
bool endsWithIgnoringCase(std::string_view name, std::string_view ending) {
  return name.size() > ending.size() &&
         sameNameIgnoringCase(name.substr(name.size() - ending.size()), ending);
}

// The run's own work files (in the drive root) are never program files, whatever they hold.
bool isWorkFile(std::string_view path) {
  return !workFileName(path).empty();
}

// Reads bytes kept in memory: the program text of a program file.
class TextFile : public DriveFile {
 public:
  explicit TextFile(std::string bytes) : bytes_(std::move(bytes)) {}
  int read(char* data, std::size_t size, std::size_t& got) override {
    // position_ never passes the size, so the subtraction cannot wrap. Ten bytes read in fours
    // give 4, 4, 2 and then 0, the end of the file.
    got = std::min(size, bytes_.size() - position_);
    std::memcpy(data, bytes_.data() + position_, got);
    position_ += got;
    return 0;
  }
  int write(const char*, std::size_t) override { return EBADF; }
  int truncate() override { return EBADF; }
  // Nothing is left to close: openRead closes the real file before it makes this one.
  int close() override { return 0; }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

// A file of the drive read on after the bytes already taken from its start.
class ResumedFile : public DriveFile {
 public:
  ResumedFile(std::string start, std::unique_ptr<DriveFile> rest)
      : start_(std::move(start)), rest_(std::move(rest)) {}
  int read(char* data, std::size_t size, std::size_t& got) override {
    if (position_ < start_.size()) {
      // A read stops where start_ ends, even when more was asked for: with 64 bytes kept, a
      // request for 100 gets 64 and the next one goes to rest_. A short count is therefore not the
      // end of the file.
      got = std::min(size, start_.size() - position_);
      std::memcpy(data, start_.data() + position_, got);
      position_ += got;
      return 0;
    }
    return rest_->read(data, size, got);
  }
  int write(const char* data, std::size_t size) override { return rest_->write(data, size); }
  int truncate() override { return rest_->truncate(); }
  int close() override { return rest_->close(); }

 private:
  std::string start_;
  std::size_t position_ = 0;
  std::unique_ptr<DriveFile> rest_;
};

// Reads from `file` until `bytes` holds `size` bytes or the file ends.
int readUpTo(DriveFile& file, std::string& bytes, std::size_t size) {
  char buffer[4096];
  while (bytes.size() < size) {
    std::size_t got = 0;
    if (int e = file.read(buffer, std::min(sizeof buffer, size - bytes.size()), got)) return e;
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  return 0;
}

}  // namespace

std::string ProgramFileDrive::programFileFor(const std::string& path) {
  const std::string_view name = pathName(path);
  if (!endsWithIgnoringCase(name, ".txt") || isWorkFile(path)) return "";
  EntryKind k = EntryKind::kNone;
  // An error here does not end the search; only an entry that is surely there does.
  if (inner_.kind(path, k) == 0 && k != EntryKind::kNone) return "";
  const std::string_view folder = pathFolder(path);
  std::vector<std::string> names;
  // A folder that cannot be listed counts as having no program file, so callers fall back on the
  // path itself and report what the inner drive says of it.
  if (inner_.list(std::string(folder), names) != 0) return "";
  const std::string wanted = std::string(name.substr(0, name.size() - 4)) + ".8xp";
  // A text file of the name in any case is the source. Of the program files, as for every
  // name, an exact match wins, otherwise the first in byte order.
  std::string found;
  bool exact = false;
  for (const std::string& entry : names) {
    if (sameNameIgnoringCase(entry, name)) return "";
    // An exact match does not end the loop, because a text file later in the listing still
    // overrules it: GAME.8xp can be followed by game.txt.
    if (exact || !sameNameIgnoringCase(entry, wanted)) continue;
    if (found.empty() || entry == wanted) found = entry;
    exact = entry == wanted;
  }
  return found.empty() ? "" : joinPath(folder, found);
}

int ProgramFileDrive::list(const std::string& folder, std::vector<std::string>& names) {
  if (int e = inner_.list(folder, names)) return e;
  std::vector<std::string> shown;
  for (const std::string& entry : names) {
    if (!endsWithIgnoringCase(entry, ".8xp")) continue;
    const std::string text = entry.substr(0, entry.size() - 4) + ".txt";
    if (isWorkFile(joinPath(folder, text))) continue;
    // `names` must stay unchanged during the loop, which is why the new names gather in `shown`:
    // inserting would invalidate the iteration.
    const bool taken = std::any_of(names.begin(), names.end(), [&](const std::string& other) {
      return sameNameIgnoringCase(other, text);
    });
    // GAME.8xp and game.8xp would both show as the same text name, so only the first is listed.
    const bool listed = std::any_of(shown.begin(), shown.end(), [&](const std::string& other) {
      return sameNameIgnoringCase(other, text);
    });
    if (!taken && !listed) shown.push_back(text);
  }
  if (shown.empty()) return 0;
  names.insert(names.end(), shown.begin(), shown.end());
  std::sort(names.begin(), names.end());
  return 0;
}

int ProgramFileDrive::kind(const std::string& path, EntryKind& kind) {
  const int e = inner_.kind(path, kind);
  // Only "not there", as kNone or ENOENT, leads to the search for a program file; other errors go
  // back as they are.
  if ((e == 0 && kind != EntryKind::kNone) || (e != 0 && e != ENOENT)) return e;
  if (!programFileFor(path).empty()) {
    kind = EntryKind::kFile;
    return 0;
  }
  return e;
}

int ProgramFileDrive::openRead(const std::string& path, std::unique_ptr<DriveFile>& file) {
  if (isWorkFile(path)) return inner_.openRead(path, file);
  std::string real = programFileFor(path);
  if (real.empty()) real = path;
  std::unique_ptr<DriveFile> inner;
  if (int e = inner_.openRead(real, inner)) return e;
  std::string start;
  if (int e = readUpTo(*inner, start, kFirstBytes)) {
    // The read error is the one reported; the result of this close is dropped.
    inner->close();
    return e;
  }
  if (!isTi83ProgramFile(start)) {
    file = std::make_unique<ResumedFile>(std::move(start), std::move(inner));
    return 0;
  }
  std::string bytes = std::move(start);
  // The largest size_t as the limit means reading to the end of the file.
  int e = readUpTo(*inner, bytes, static_cast<std::size_t>(-1));
  // The file is closed before either error is looked at, so a failed read leaves it closed too.
  // The read error comes first.
  const int closed = inner->close();
  if (e == 0) e = closed;
  if (e != 0) return e;
  try {
    file = std::make_unique<TextFile>(ti83ProgramText(bytes));
  } catch (const CalcFileError& error) {
    // The detail names the real file, so a fault met while opening GAME.txt is reported for
    // GAME.8xp.
    std::string detail = "reading " + std::string(pathName(real));
    if (error.line > 0) detail += ", line " + std::to_string(error.line);
    detail += ": ";
    detail += error.what();
    throw RunTimeError(kDeviceIoError, std::move(detail));
  }
  return 0;
}

// The path is not translated: writing GAME.txt never touches GAME.8xp, and once GAME.txt exists it
// is the one that is read.
int ProgramFileDrive::openWrite(const std::string& path, std::unique_ptr<DriveFile>& file) {
  return inner_.openWrite(path, file);
}

int ProgramFileDrive::createNew(const std::string& path, std::unique_ptr<DriveFile>& file,
                                MadeFile& made) {
  return inner_.createNew(path, file, made);
}

int ProgramFileDrive::remove(const std::string& path) {
  return inner_.remove(path);
}

int ProgramFileDrive::removeIfSame(const std::string& path, const FileIdentity& identity) {
  return inner_.removeIfSame(path, identity);
}

int ProgramFileDrive::identify(const std::string& path, FileIdentity& identity) {
  // The same lookup as in openRead, so both settle on the same file while the folder stays
  // unchanged.
  const std::string real = programFileFor(path);
  return inner_.identify(real.empty() ? path : real, identity);
}

int ProgramFileDrive::lock(const std::string& folder, std::unique_ptr<DriveLock>& lock) {
  return inner_.lock(folder, lock);
}

}  // namespace quorlen
