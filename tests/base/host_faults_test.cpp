// The host drive under a real file-size limit: a write past it fails with EFBIG, as a write on a
// full disk fails. The file gathers what the channels write into large blocks, so the failure
// shows at the write that fills a block or at the close; it is never dropped.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "base/channels.h"
#include "base/drive.h"
#include "base/errors.h"
#include "support/outcomes.h"
#include "support/temp_folder.h"

namespace quorlen {
namespace {

// A file-size limit on this process while it lives, with SIGXFSZ ignored.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &savedAction_);
    const rlimit limit{bytes, saved_.rlim_max};
    applied_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    sigaction(SIGXFSZ, &savedAction_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool applied() const { return applied_; }

 private:
  rlimit saved_{};
  struct sigaction savedAction_ {};
  bool applied_ = false;
};

TEST(HostFaults, AWriteStoppedByTheFileSizeLimitFailsAtItsBlockOrAtTheClose) {
  struct Case {
    const char* what;
    std::size_t bytes;  // written in lines of 100
    rlim_t limit;
    bool atClose;  // the failure shows at the close (else at a write)
  };
  const Case cases[] = {
      {"a file smaller than a block", 40'000, 30'000, true},
      {"the last block of a larger one", 200'000, 198'000, true},
      {"a full block", 200'000, 100'000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder folder;
    HostDrive drive(folder.path().string());
    Channels channels(drive);
    std::optional<RunTimeError> failure;
    bool atClose = false;
    {
      FileSizeLimit limit(c.limit);
      ASSERT_TRUE(limit.applied());
      failure = testing::raisedBy([&] {
        channels.openOutput("c:\\OUT.txt", 1);
        for (std::size_t written = 0; written < c.bytes; written += 100) {
          channels.writeLine(1, std::string(98, 'x'));
        }
        atClose = true;
        channels.closeAll();
      });
    }
    channels.closeAll();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->number(), kDiskFull);
    EXPECT_EQ(failure->detail(), "writing c:\\OUT.txt: File too large");
    EXPECT_EQ(atClose, c.atClose);
    EXPECT_LE(std::filesystem::file_size(folder.path() / "OUT.txt"), c.limit);
  }
}

}  // namespace
}  // namespace quorlen
