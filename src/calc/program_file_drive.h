// Layer calc/: calculator files (the .8xp reader, the .89p writer, their tables, the three
// symbols of program text) and this drive over them.
//
// The drive of an interactive run, seen through TI-83 Plus program files: NAME.8xp shows as the
// program text NAME.txt when there is no NAME.txt, and a file that begins with the signature of
// a TI-83 Plus program file reads as its program text, whatever its name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/drive.h"

namespace quorlen {

class ProgramFileDrive : public Drive {
 public:
  explicit ProgramFileDrive(Drive& inner) : inner_(inner) {}

  int list(const std::string& folder, std::vector<std::string>& names) override;
  int kind(const std::string& path, EntryKind& kind) override;
  // A program file that cannot be read as a program raises RunTimeError 57 with the cause as
  // its detail.
  int openRead(const std::string& path, std::unique_ptr<DriveFile>& file) override;
  int openWrite(const std::string& path, std::unique_ptr<DriveFile>& file) override;
  int createNew(const std::string& path, std::unique_ptr<DriveFile>& file, MadeFile& made) override;
  int remove(const std::string& path) override;
  int removeIfSame(const std::string& path, const FileIdentity& identity) override;
  // A .txt name that stands for a program file is that file.
  int identify(const std::string& path, FileIdentity& identity) override;
  int lock(const std::string& folder, std::unique_ptr<DriveLock>& lock) override;

 private:
  // The program file that `path` stands for when it is a .txt name with no file of its own;
  // "" otherwise.
  std::string programFileFor(const std::string& path);

  Drive& inner_;
};

}  // namespace quorlen
