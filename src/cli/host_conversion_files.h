// The host's files under a conversion: a source read as it is converted, private files that no
// other name reaches, and a new target that replaces the old one only when it is complete.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "convert/conversion_drive.h"

namespace quorlen {

// A ConversionFile on an open descriptor, which it closes.
class HostConversionFile : public ConversionFile {
 public:
  explicit HostConversionFile(int fd) : fd_(fd) {}
  ~HostConversionFile() override;
  HostConversionFile(const HostConversionFile&) = delete;
  HostConversionFile& operator=(const HostConversionFile&) = delete;

  int readAt(std::uint64_t offset, char* data, std::size_t size, std::size_t& got) override;
  int writeAt(std::uint64_t offset, const char* data, std::size_t size) override;
  int cut() override;
  std::size_t blockSize() const override { return 64 * 1024; }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Opens a file for reading without waiting (a FIFO would block the open), and accepts only a
// regular file. Gives the descriptor, or nothing with the failure's text in `error`.
std::optional<int> openRegularFile(const std::string& path, std::string& error);
// The text for a path that names something other than a regular file or a folder.
inline constexpr const char* kNotRegular = "not a regular file";

// A new private file in `folder` (or, where it cannot be made there, in $TMPDIR or /tmp) that
// has no name at all: nothing else can open it, and it goes when it is closed.
int privateFile(const std::string& folder, std::unique_ptr<ConversionFile>& file);

// The folder of a path ("." for a bare name).
std::string folderOf(const std::string& path);

// The folders that targets are renamed into. Each is opened before the first rename into it, so
// that nothing which can fail comes after a rename, and flushed once after the renames: a
// folder of many targets costs one wait for the disk. Called from several threads at once.
class TargetFolders {
 public:
  TargetFolders() = default;
  ~TargetFolders();
  TargetFolders(const TargetFolders&) = delete;
  TargetFolders& operator=(const TargetFolders&) = delete;

  // Opens `folder` to be flushed unless it is open already: 0, or the errno of the failure.
  int open(const std::string& folder);
  // `target` has been renamed into `folder`, which open() opened.
  void renamed(const std::string& folder, const std::string& target) noexcept;

  // A folder whose flush failed: the targets renamed into it are in place but may not be on the
  // disk yet.
  struct Unflushed {
    std::string folder;
    std::string target;       // the one target renamed into it, or "" for several
    std::size_t targets = 0;  // how many were renamed into it since the last flush
    int error = 0;
  };
  // Flushes every folder renamed into since the last flush, each once.
  std::vector<Unflushed> flush();

 private:
  struct Folder {
    int fd = -1;
    std::size_t renames = 0;
    std::string target;
  };
  std::mutex mutex_;
  std::map<std::string, Folder> folders_;
};

// A new target file, made beside the target and written as a ConversionFile. commit() flushes
// it to the disk, gives it the target's owner and mode (or `newMode` for a new target), makes
// sure its folder can be flushed and renames it over the target; until then the target is as it
// was. The folder is flushed by `folders`, after the rename. Destroying it uncommitted leaves no
// file.
class HostTarget : public ConversionFile {
 public:
  // `named` is told the name of a temporary file while one exists (for its removal at a stop
  // signal), with "" once it is gone.
  using NamedTemporary = std::function<void(const std::string& name, bool exists)>;
  // Gives the failure's text in `error` and nullptr when the target cannot be made.
  static std::unique_ptr<HostTarget> create(const std::string& target, mode_t newMode,
                                            NamedTemporary named, TargetFolders& folders,
                                            std::string& error);
  ~HostTarget() override;

  int readAt(std::uint64_t offset, char* data, std::size_t size, std::size_t& got) override {
    return file_->readAt(offset, data, size, got);
  }
  int writeAt(std::uint64_t offset, const char* data, std::size_t size) override {
    return file_->writeAt(offset, data, size);
  }
  int cut() override { return file_->cut(); }
  std::size_t blockSize() const override { return file_->blockSize(); }

  // Gives the failure's text, or nothing once the target is replaced (its folder still to be
  // flushed by the TargetFolders).
  std::optional<std::string> commit();

 private:
  HostTarget(std::string target, mode_t newMode, NamedTemporary named, TargetFolders& folders,
             int fd, std::string temporary);
  std::string target_;
  mode_t newMode_;
  NamedTemporary named_;
  TargetFolders& folders_;
  std::unique_ptr<HostConversionFile> file_;
  std::string temporary_;  // the name of a named temporary file; "" for one without a name
};

}  // namespace quorlen
