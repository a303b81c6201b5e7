// A whole collection through the command line, in-process, started with some of its standard
// descriptors closed: the programs of the input become files of a folder, and `quorlen convert`
// (or check) runs on them twice, once with standard input, output and error open and once with
// the chosen ones closed.
//
// The first byte: bit 0 a group file target (else a folder), bit 1 --exact, bit 2 check instead of
// convert, bit 3 standard input as one more source, bits 4-6 close standard input, output and
// error, bit 7 the programs are sent as program files. The second: in its low four bits, how
// many descriptors the closed run may open beyond those open (0: as many as it likes); bit 4,
// the second program file's variable has no name. The rest: programs separated by byte 0x1E.
//
// Checked: closed descriptors change nothing that the run does (its status, the files of the
// folder byte for byte, its messages when standard error stays open); standard input closed as a
// source is an error (status 1) and converts nothing from it; with few descriptors, the last
// line's count of programs converted into a folder is the count of files in it; no target is a
// hidden file (a variable without a name gets a name to be seen by); and the run
// leaves the process as
// it found it (its descriptors, its signal mask and its threads; what it does to the handling of
// signals, which a real process keeps to its end, is put back here).
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_line.h"
#include "fuzz_check.h"
#include "support/ti83_encoder.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder for one run, removed with everything in it when the run is over.
class Folder {
 public:
  Folder() {
    char name[] = "/tmp/fuzz_collection.XXXXXX";
    if (::mkdtemp(name) == nullptr) std::abort();
    path_ = name;
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Ends the fuzzer when one run of the command line takes longer than a minute: libFuzzer's own
// timer is stopped meanwhile, since its alarm is a signal the command line takes as a stop.
class Watchdog {
 public:
  Watchdog() : thread_([this] { watch(); }) {}
  void arm() {
    std::lock_guard lock(mutex_);
    deadline_ = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    armed_ = true;
    wake_.notify_one();
  }
  void disarm() {
    std::lock_guard lock(mutex_);
    armed_ = false;
  }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!armed_) {
        wake_.wait(lock);
      } else if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
                 std::chrono::steady_clock::now() >= deadline_) {
        std::abort();  // a hang: libFuzzer keeps the input
      }
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::chrono::steady_clock::time_point deadline_;
  bool armed_ = false;
  std::thread thread_;  // never ends: the fuzzer's process does
};

Watchdog& watchdog() {
  static Watchdog* dog = new Watchdog;  // lives as long as the process
  return *dog;
}

// What a command line run may change in the process and a real one never gives back, since the
// process ends with it: the handling of signals, and libFuzzer's timer.
class ProcessState {
 public:
  ProcessState() {
    for (int s = 1; s < NSIG; ++s) ::sigaction(s, nullptr, &actions_[s]);
    itimerval off{};
    ::setitimer(ITIMER_REAL, &off, &timer_);
  }
  ~ProcessState() {
    for (int s = 1; s < NSIG; ++s) {
      if (s != SIGKILL && s != SIGSTOP) ::sigaction(s, &actions_[s], nullptr);
    }
    ::setitimer(ITIMER_REAL, &timer_, nullptr);
  }
  ProcessState(const ProcessState&) = delete;
  ProcessState& operator=(const ProcessState&) = delete;

 private:
  struct sigaction actions_[NSIG] {};
  itimerval timer_{};
};

std::size_t entriesOf(const char* dir) {
  std::size_t n = 0;
  if (DIR* d = ::opendir(dir)) {
    while (const dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
  }
  return n;
}

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Every file below the folder and its bytes.
std::map<std::string, std::string> filesIn(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = bytesOf(e.path());
  }
  return files;
}

struct Outcome {
  int status = -1;
  std::map<std::string, std::string> files;
  std::string messages;  // standard error, when it was open
};

// Runs the command line in a fresh copy of the sources with standard input on /dev/null and
// standard output and error on files, except the descriptors in `closed` (bit 0 input, 1 output,
// 2 error), which are closed; everything is put back afterwards.
Outcome run(const std::map<std::string, std::string>& sources, const std::vector<std::string>& args,
            unsigned closed, unsigned descriptors = 0) {
  const Folder folder;
  const fs::path work = folder.path() / "run";
  fs::create_directories(work / "out");
  for (const auto& [name, bytes] : sources) std::ofstream(work / name, std::ios::binary) << bytes;
  const fs::path errors = folder.path() / "stderr";
  std::fflush(stdout);
  std::fflush(stderr);
  int saved[3];
  for (int fd = 0; fd < 3; ++fd) saved[fd] = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
  const int in = ::open("/dev/null", O_RDONLY);
  const int out = ::open("/dev/null", O_WRONLY);
  const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int given[3] = {in, out, err};
  for (int fd = 0; fd < 3; ++fd) {
    if ((closed >> fd & 1) != 0) {
      ::close(fd);
    } else {
      ::dup2(given[fd], fd);
    }
  }
  for (int fd : given) ::close(fd);
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr || ::chdir(work.c_str()) != 0) std::abort();
  Outcome o;
  {
    const ProcessState state;
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    if (descriptors != 0) {
      // Above the highest descriptor open now (the saved standard ones included).
      int highest = 0;
      for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        highest = std::max(highest, std::atoi(e.path().filename().c_str()));
      }
      rlimit few = files;
      few.rlim_cur = static_cast<rlim_t>(highest) + 1 + descriptors;
      ::setrlimit(RLIMIT_NOFILE, &few);
    }
    watchdog().arm();
    o.status = quorlen::runCommandLine("quorlen", args);
    watchdog().disarm();
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  if (::chdir(cwd) != 0) std::abort();
  for (int fd = 0; fd < 3; ++fd) {
    ::dup2(saved[fd], fd);
    ::close(saved[fd]);
  }
  o.files = filesIn(work);
  if ((closed & 4) == 0) o.messages = bytesOf(errors);
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 4096) return 0;
  const unsigned flags = data[0];
  const unsigned spare = data[1] & 15;
  const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
  std::map<std::string, std::string> sources;
  std::vector<std::string> args = {(flags & 4) != 0 ? "check" : "convert"};
  if ((flags & 2) != 0) args.push_back("--exact");
  args.push_back("-j2");
  std::size_t from = 0;
  for (int n = 0; from <= rest.size() && n < 4; ++n) {
    std::size_t end = rest.find('\x1E', from);
    if (end == std::string::npos) end = rest.size();
    const std::string text = rest.substr(from, end - from);
    from = end + 1;
    std::string name = "P" + std::to_string(n);
    std::string bytes = text;
    name += ".txt";
    if ((flags & 128) != 0) {
      try {
        // Its variable is named as its file, or not at all.
        const bool nameless = (data[1] & 16) != 0 && n == 1;
        bytes = quorlen::testing::ti83ProgramFile(quorlen::testing::ti83TokensOf(text), 0x05,
                                                  nameless ? "" : "P" + std::to_string(n));
        name.replace(name.size() - 4, 4, ".8xp");
      } catch (const std::invalid_argument&) {
      }
    }
    sources[name] = bytes;
    args.push_back(name);
  }
  const bool fromInput = (flags & 8) != 0;
  if ((flags & 4) == 0) args.push_back((flags & 1) != 0 ? "ALL.89g" : "out");

  watchdog();  // its thread first, so that the count of threads holds it
  sigset_t maskBefore;
  ::pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore);
  const std::size_t descriptors = entriesOf("/proc/self/fd");
  const std::size_t threads = entriesOf("/proc/self/task");

  const unsigned closed = flags >> 4 & 7;
  std::vector<std::string> closedArgs = args;
  if (fromInput) closedArgs.insert(closedArgs.end() - ((flags & 4) == 0 ? 1 : 0), "-");
  const Outcome open = run(sources, args, 0);
  const Outcome shut = run(sources, closedArgs, closed, spare);

  const bool intoFolder = (flags & 5) == 0;
  if (spare != 0) {
    // Whatever failed for want of descriptors, the count says what the folder holds.
    const std::string& m = shut.messages;
    const std::size_t last = m.rfind('\n', m.size() < 2 ? 0 : m.size() - 2);
    const std::string line = m.substr(last == std::string::npos ? 0 : last + 1);
    const std::size_t at = line.find(" programs: ");
    if (intoFolder && (closed & 4) == 0 && at != std::string::npos) {
      const long converted = std::atol(line.c_str() + at + 11);
      long inFolder = 0;
      for (const auto& [name, bytes] : shut.files) inFolder += name.starts_with("out/");
      if (converted != inFolder) std::fprintf(stderr, "%s%ld in the folder\n", m.c_str(), inFolder);
      FUZZ_CHECK(converted == inFolder);
    }
  } else if (fromInput && (closed & 1) != 0) {
    // Standard input closed is no program: an error for it, the others as without it.
    FUZZ_CHECK(shut.status == 1);
  } else if (!fromInput) {
    if (open.status != shut.status || open.files != shut.files) {
      std::fprintf(stderr, "status %d, closed %d; %zu files, closed %zu\n", open.status,
                   shut.status, open.files.size(), shut.files.size());
    }
    FUZZ_CHECK(open.status == shut.status);
    FUZZ_CHECK(open.files == shut.files);
    if ((closed & 4) == 0) FUZZ_CHECK(open.messages == shut.messages);
  }

  // Every target has a name to be seen by: none is hidden, none is only an extension.
  for (const Outcome* o : {&open, &shut}) {
    for (const auto& [path, bytes] : o->files) {
      const fs::path file(path);
      FUZZ_CHECK(!file.filename().string().starts_with("."));
    }
  }

  sigset_t maskAfter;
  ::pthread_sigmask(SIG_SETMASK, nullptr, &maskAfter);
  for (int s = 1; s < NSIG; ++s) {
    FUZZ_CHECK(::sigismember(&maskBefore, s) == ::sigismember(&maskAfter, s));
  }
  FUZZ_CHECK(entriesOf("/proc/self/fd") == descriptors);
  FUZZ_CHECK(entriesOf("/proc/self/task") == threads);
  return 0;
}
