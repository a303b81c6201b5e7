// The real file system under a collection: sources read whole (standard input for "-") or as
// they are converted, regular files only; targets replaced through a new file beside them, flushed
// to the disk before the rename, their folders flushed once after the renames; and the stop
// signals held back while any target is being put in place.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>

#include "cli/host_conversion_files.h"
#include "cli/standard_files.h"
#include "convert/collection.h"

namespace quorlen {

class HostFiles : public CollectionFiles {
 public:
  // From here on the stop signals (base/stop.h) wait until no target is being written, then
  // end the program as they would have; `beforeStop` runs first (it clears the progress line).
  // Make it before any thread that should inherit the blocked signals. A standard file that
  // was `closed` at the start is an error to read or write as "-".
  explicit HostFiles(std::function<void()> beforeStop = {}, StandardFiles closed = {});
  ~HostFiles() override;
  HostFiles(const HostFiles&) = delete;
  HostFiles& operator=(const HostFiles&) = delete;

  Read read(const std::string& path) override;
  std::optional<FileIdentity> identity(const std::string& path) override;
  std::optional<std::string> write(const std::string& path, std::string_view bytes) override;
  Opened open(const std::string& path) override;
  std::shared_ptr<NewTarget> create(const std::string& path, std::string& error) override;
  MakeConversionFile privateFiles(const std::string& path) override;
  std::vector<Unflushed> flush() override;

 private:
  void watch();
  // The temporary files that have a name, removed before a stop signal ends the program.
  void namedTemporary(const std::string& name, bool exists);
  std::mutex temporariesMutex_;
  std::set<std::string> temporaries_;

  TargetFolders folders_;
  std::function<void()> beforeStop_;
  std::shared_mutex writing_;  // shared by each write, taken whole by a stop signal
  std::atomic<bool> stopping_{false};
  int signals_ = -1;  // a signalfd of the stop signals
  int wake_ = -1;     // an eventfd that ends the watch
  bool blocked_ = false;
  sigset_t before_{};  // the signal mask before
  mode_t newFileMode_ = 0644;
  StandardFiles closed_;
  std::thread watcher_;
};

// The text of an errno value.
std::string systemErrorText(int error);

}  // namespace quorlen
