// The drive a conversion's passes run on, and the files behind it: the source and the target
// under fixed names, the two work files, and any other private file the conversion needs (its
// spilled messages). Each is a ConversionFile: bytes in memory for a small program, a file on
// the disk for a long one, which the caller makes (cli/ has the host's). Every pipeline that
// runs the passes without a screen sets its drive up here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/drive.h"

namespace quorlen {

// One file of a conversion: bytes read and written at an offset. Reads of one file may come
// from several threads at once once nothing writes it.
class ConversionFile {
 public:
  virtual ~ConversionFile() = default;
  // Reads up to `size` bytes at `offset`; `got` is 0 at the end. Gives 0 or an errno value.
  virtual int readAt(std::uint64_t offset, char* data, std::size_t size, std::size_t& got) = 0;
  virtual int writeAt(std::uint64_t offset, const char* data, std::size_t size) = 0;
  // Cuts the file to length 0.
  virtual int cut() = 0;
  // The bytes a reader or a writer of it gathers for each call; 0 to call it every time.
  virtual std::size_t blockSize() const = 0;
  // The bytes themselves for a file in memory, else nullptr.
  virtual std::string* bytes() { return nullptr; }
};

// A file in memory holding `bytes`.
std::unique_ptr<ConversionFile> fileInMemory(std::string bytes = {});

// Makes a new, empty private file; gives 0 or an errno value.
using MakeConversionFile = std::function<int(std::unique_ptr<ConversionFile>&)>;

// A maker of files in memory, each with room for `reserve` bytes from the start.
MakeConversionFile filesInMemory(std::size_t reserve = 0);

// Reads a file line by line, each line ended by CR LF (a last line without it counts too).
class FileLines {
 public:
  explicit FileLines(ConversionFile& file) : file_(file) {}
  // The next line without its end, valid until the next call; false at the end.
  bool next(std::string_view& line);
  // The errno value of a failed read, or 0.
  int error() const { return error_; }

 private:
  bool fill();
  ConversionFile& file_;
  std::string_view memory_;  // the rest of a file in memory
  bool inMemory_ = false;
  bool started_ = false;
  std::vector<char> block_;
  std::size_t begin_ = 0, end_ = 0;
  std::uint64_t offset_ = 0;
  bool atEnd_ = false;
  int error_ = 0;
};

class ConversionDrive : public Drive {
 public:
  // The files' paths on the drive, and their names for the channels.
  static constexpr const char* kSourcePath = "source.txt";
  static constexpr const char* kSourceName = "c:\\source.txt";
  static constexpr const char* kTargetPath = "target.txt";
  static constexpr const char* kTargetName = "c:\\target.txt";

  // The target appears on the drive when the passes first open it.
  // Without a target file one is made with `makeFile`.
  ConversionDrive(std::unique_ptr<ConversionFile> source, std::shared_ptr<ConversionFile> target,
                  MakeConversionFile makeFile);

  int list(const std::string& folder, std::vector<std::string>& names) override;
  int kind(const std::string& path, EntryKind& kind) override;
  int openRead(const std::string& path, std::unique_ptr<DriveFile>& file) override;
  int openWrite(const std::string& path, std::unique_ptr<DriveFile>& file) override;
  int createNew(const std::string& path, std::unique_ptr<DriveFile>& file, MadeFile& made) override;
  int remove(const std::string& path) override;
  int removeIfSame(const std::string& path, const FileIdentity& identity) override;
  int identify(const std::string& path, FileIdentity& identity) override;
  // No other run sees these files: the lock is always had.
  int lock(const std::string& folder, std::unique_ptr<DriveLock>& lock) override;

  // The file at a drive path, or nullptr when there is none.
  ConversionFile* file(const std::string& path);
  ConversionFile& target() { return *target_; }
  // A new private file, on the same kind of storage as the work files.
  int makeFile(std::unique_ptr<ConversionFile>& file) const { return makeFile_(file); }

 private:
  std::map<std::string, std::shared_ptr<ConversionFile>> files_;
  std::shared_ptr<ConversionFile> target_;
  MakeConversionFile makeFile_;
  // A file of a new name, or made anew, gets a number never given before.
  std::uint64_t inodeOf(const std::string& path);
  std::map<std::string, std::uint64_t> inodes_;
  std::uint64_t lastInode_ = 0;
  // A new file at `path`: the target's file for the target, else a made one.
  int fresh(const std::string& path, std::shared_ptr<ConversionFile>& file);
};

}  // namespace quorlen
