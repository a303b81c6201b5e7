// A drive for tests that passes every call to another drive but can fail any of them with any
// host error: disk full on the nth write, an I/O error on read, permission denied on open, or a
// file that vanishes between two steps.
#pragma once

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/drive.h"

namespace quorlen::testing {

enum class DriveOp {
  kList,
  kKind,
  kOpenRead,
  kOpenWrite,
  kRemove,
  kRead,
  kWrite,
  kTruncate,
  kClose,
  kIdentify,
  kLock
};

class FaultyDrive : public Drive {
 public:
  explicit FaultyDrive(Drive& inner) : inner_(inner) {}

  // The nth call (from 1, counted from now) of `op` on a path containing `pathPart` fails with
  // `error`; with nth = 0 every such call fails.
  void failAt(DriveOp op, int nth, int error, std::string pathPart = "") {
    rules_.push_back(Rule{op, nth, error, std::move(pathPart), 0});
  }
  void clearFaults() { rules_.clear(); }
  // Called before every operation, with the operation and its path: lets a test change the
  // inner drive at an exact moment (a file vanishing between passes).
  std::function<void(DriveOp, const std::string&)> beforeCall;

  int list(const std::string& folder, std::vector<std::string>& names) override {
    if (int e = check(DriveOp::kList, folder)) return e;
    return inner_.list(folder, names);
  }
  int kind(const std::string& path, EntryKind& k) override {
    if (int e = check(DriveOp::kKind, path)) return e;
    return inner_.kind(path, k);
  }
  int openRead(const std::string& path, std::unique_ptr<DriveFile>& file) override {
    if (int e = check(DriveOp::kOpenRead, path)) return e;
    std::unique_ptr<DriveFile> inner;
    if (int e = inner_.openRead(path, inner)) return e;
    file = std::make_unique<File>(*this, path, std::move(inner));
    return 0;
  }
  int openWrite(const std::string& path, std::unique_ptr<DriveFile>& file) override {
    if (int e = check(DriveOp::kOpenWrite, path)) return e;
    std::unique_ptr<DriveFile> inner;
    if (int e = inner_.openWrite(path, inner)) return e;
    file = std::make_unique<File>(*this, path, std::move(inner));
    return 0;
  }
  // A new file is opened for writing, and removing a name only while it stands for a file is
  // removing it: they fail as those do.
  int createNew(const std::string& path, std::unique_ptr<DriveFile>& file,
                MadeFile& made) override {
    if (int e = check(DriveOp::kOpenWrite, path)) return e;
    std::unique_ptr<DriveFile> inner;
    if (int e = inner_.createNew(path, inner, made)) return e;
    file = std::make_unique<File>(*this, path, std::move(inner));
    return 0;
  }
  int remove(const std::string& path) override {
    if (int e = check(DriveOp::kRemove, path)) return e;
    return inner_.remove(path);
  }
  int removeIfSame(const std::string& path, const FileIdentity& identity) override {
    if (int e = check(DriveOp::kRemove, path)) return e;
    return inner_.removeIfSame(path, identity);
  }
  int identify(const std::string& path, FileIdentity& identity) override {
    if (int e = check(DriveOp::kIdentify, path)) return e;
    return inner_.identify(path, identity);
  }
  int lock(const std::string& folder, std::unique_ptr<DriveLock>& held) override {
    if (int e = check(DriveOp::kLock, folder)) return e;
    return inner_.lock(folder, held);
  }

 private:
  struct Rule {
    DriveOp op;
    int nth;
    int error;
    std::string pathPart;
    int seen;
  };

  class File : public DriveFile {
   public:
    File(FaultyDrive& d, std::string path, std::unique_ptr<DriveFile> inner)
        : drive_(d), path_(std::move(path)), inner_(std::move(inner)) {}
    int read(char* data, std::size_t size, std::size_t& got) override {
      got = 0;
      if (int e = drive_.check(DriveOp::kRead, path_)) return e;
      return inner_->read(data, size, got);
    }
    int write(const char* data, std::size_t size) override {
      if (int e = drive_.check(DriveOp::kWrite, path_)) return e;
      return inner_->write(data, size);
    }
    int truncate() override {
      if (int e = drive_.check(DriveOp::kTruncate, path_)) return e;
      return inner_->truncate();
    }
    int close() override {
      int e = drive_.check(DriveOp::kClose, path_);
      int inner = inner_->close();
      return e ? e : inner;
    }

   private:
    FaultyDrive& drive_;
    std::string path_;
    std::unique_ptr<DriveFile> inner_;
  };

  int check(DriveOp op, const std::string& path) {
    if (beforeCall) beforeCall(op, path);
    for (Rule& r : rules_) {
      if (r.op != op || path.find(r.pathPart) == std::string::npos) continue;
      ++r.seen;
      if (r.nth == 0 || r.seen == r.nth) return r.error;
    }
    return 0;
  }

  Drive& inner_;
  std::vector<Rule> rules_;
};

}  // namespace quorlen::testing
