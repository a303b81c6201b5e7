// Many programs in one command: every program of every source converted on several threads at
// once, the messages of each program together and in the order given, each target written as
// soon as its program is converted. The file system and standard error stay behind two small
// interfaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/collection_names.h"
#include "convert/conversion_drive.h"
#include "convert/engine.h"

namespace quorlen {

struct CollectionPlan {
  std::vector<std::string> sources;  // paths in the order given; "-" is standard input
  TargetPlace place = TargetPlace::kNowhere;
  std::string targetPath;
  TargetKind kind = TargetKind::kTi89Program;  // the form of each program
  ConvertOptions convert;                      // how each program is converted
  std::optional<std::string> stdinName;        // the name of the program on standard input
  unsigned jobs = 1;                           // threads that convert at once
};

// A file as the file system knows it, whatever path leads to it: FileIdentity of base/drive.h.

// The file system as the collection sees it. Called from several threads at once.
class CollectionFiles {
 public:
  struct Read {
    std::string bytes;
    std::string error;                     // why it could not be read; empty when it was
    std::optional<FileIdentity> identity;  // of a file that was read
  };
  virtual ~CollectionFiles() = default;
  // The bytes of a source; "-" reads standard input.
  virtual Read read(const std::string& path) = 0;
  // The file a path leads to (through links), or nothing when there is none.
  virtual std::optional<FileIdentity> identity(const std::string& path) = 0;
  // Replaces a target with `bytes` as a whole; "-" writes standard output. Gives why it could not
  // be written, or nothing.
  virtual std::optional<std::string> write(const std::string& path, std::string_view bytes) = 0;

  // A source to be read as it is converted: program text in a regular file comes as `stream`,
  // anything else whole as read() gives it.
  struct Opened : Read {
    std::unique_ptr<ConversionFile> stream;
    // Whether the stream's file changed since it was opened (why, or nothing): a program read
    // while it changed is not one snapshot of it, and nothing is written for it. Valid while
    // the stream lives.
    std::function<std::optional<std::string>()> changed;
  };
  virtual Opened open(const std::string& path);
  // A new file that takes the place of target `path` at commit(), written meanwhile as the
  // conversion goes; destroyed uncommitted, it leaves the target as it was and no file behind.
  class NewTarget : public ConversionFile {
   public:
    // Written as `file`, which must outlive it.
    explicit NewTarget(ConversionFile& file) : file_(file) {}
    int readAt(std::uint64_t offset, char* data, std::size_t size, std::size_t& got) override {
      return file_.readAt(offset, data, size, got);
    }
    int writeAt(std::uint64_t offset, const char* data, std::size_t size) override {
      return file_.writeAt(offset, data, size);
    }
    int cut() override { return file_.cut(); }
    std::size_t blockSize() const override { return file_.blockSize(); }
    std::string* bytes() override { return file_.bytes(); }
    // Gives why it could not be put in place, or nothing.
    virtual std::optional<std::string> commit() = 0;

   private:
    ConversionFile& file_;
  };
  // Gives nullptr and why in `error` when the target cannot be made. By default the new file is
  // kept in memory and given to write() at commit().
  virtual std::shared_ptr<NewTarget> create(const std::string& path, std::string& error);
  // The maker of the private files (work files, spooled messages) of the conversion into `path`.
  virtual MakeConversionFile privateFiles(const std::string& path);
  // Puts every target replaced so far on the disk, each folder once after its renames. A target
  // counts as written once it has replaced the old one: a flush that fails after that is a
  // warning about the target (or the folder of several), never a failure.
  struct Unflushed {
    std::string where;  // the target, or the folder of several
    std::string text;
  };
  virtual std::vector<Unflushed> flush() { return {}; }
};

// Standard error as the collection sees it. Called from one thread, in the order given.
class CollectionReport {
 public:
  virtual ~CollectionReport() = default;
  // The lines about one program (or a source that gave none), each ended by a line feed.
  virtual void messages(std::string_view text) = 0;
  // The program now awaited: number `position` (from 1) of `total`, shown as `name`.
  virtual void progress(std::size_t position, std::size_t total, const std::string& name) = 0;
};

struct CollectionResult {
  std::size_t programs = 0;   // every program, and every source that gave none
  std::size_t converted = 0;  // written (or, for kNowhere, converted)
  std::size_t failed = 0;
  bool remarks = false;  // a warning or an error was reported
};

// Reads every source, converts every program in it and writes the targets. Nothing is written
// for a program that failed; the others go on. A program counts as converted exactly when its
// target has replaced the old one (or, for kNowhere, when it converted); when it returns, every
// such target is on the disk, or a warning says that its folder could not be flushed. It holds
// the programs' texts, and little more: a long program is converted on private files, and a
// group file's programs wait in one until it is written.
CollectionResult runCollection(const CollectionPlan& plan, CollectionFiles& files,
                               CollectionReport& report);

// "2,000 programs: 1,987 converted, 13 failed" and a line feed.
std::string summaryLine(const CollectionResult& result);

// The messages of a conversion as lines "SOURCE:LINE: warning: TEXT"; an error about the target
// as a whole is under `target`'s name.
std::string formatDiagnostics(const std::vector<Diagnostic>& diagnostics, bool targetError,
                              const std::string& source, const std::string& target);
// One of those lines, added to `text`.
void appendDiagnostic(std::string& text, const Diagnostic& d, bool targetError,
                      const std::string& source, const std::string& target);

}  // namespace quorlen
