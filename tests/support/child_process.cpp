/*
 * Starts programs with pipes on stdin, stdout and stderr, feeds them keys and collects what they
 * write and how they end. runProcess does it all in one call; HeadlessProcess spreads the same
 * steps over its constructor, type() and finish(), and its destructor cleans up when finish() did
 * not run. Both go through gather, which reads the output or kills the program at the deadline,
 * and then reap. That order matters, since a program blocked on a full output pipe would never end
 * by itself.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace quorlen::e2e {

namespace fs = std::filesystem;

namespace {

int decodeStatus(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

void closeFd(int& fd) {
  if (fd >= 0) close(fd);
  // -1 marks the descriptor as closed, so a second call does nothing and poll() skips it.
  fd = -1;
}

// Reads stdout and stderr of the program to their end (closing each at its end) while `keys` go
// to `toChild`, which is closed once they are all written; kills the program at `deadline`.
void gather(pid_t pid, int& fromOut, int& fromErr, int& toChild, const std::string& keys,
            std::chrono::steady_clock::time_point deadline, HeadlessRun& run) {
  std::size_t written = 0;
  // Serving one pipe after the other could hang, with the program stuck on a full stdout that
  // nobody reads while keys are still being sent. The loop ends with the output, even if keys are
  // left over.
  while (fromOut >= 0 || fromErr >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd fds[3] = {{fromOut, POLLIN, 0}, {fromErr, POLLIN, 0}, {toChild, POLLOUT, 0}};
    if (poll(fds, 3, static_cast<int>(left.count())) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
      // revents is also set when the other end closes; the read then returns 0 and this end is
      // closed too.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        closeFd(i == 0 ? fromOut : fromErr);
      }
    }
    if (toChild >= 0 && fds[2].revents != 0) {
      const ssize_t put = ::write(toChild, keys.data() + written, keys.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      // A full pipe (EAGAIN) is tried again on a later turn; another error, such as EPIPE from a
      // program that has ended, drops the remaining keys.
      if (written == keys.size() || (put < 0 && errno != EAGAIN && errno != EINTR)) {
        closeFd(toChild);
      }
    }
  }
  closeFd(fromOut);
  closeFd(fromErr);
}

// Waits for the program and records how it ended.
void reap(pid_t pid, HeadlessRun& run) {
  int raw = 0;
  rusage usage{};
  while (wait4(pid, &raw, 0, &usage) < 0 && errno == EINTR) {
  }
  run.status = decodeStatus(raw);
  run.killed = WIFSIGNALED(raw);
  run.maxResidentKb = usage.ru_maxrss;
}

}  // namespace

HeadlessRun runHeadless(const fs::path& folder, const std::string& keys,
                        std::chrono::milliseconds limit) {
  return runProcess(folder, {QUORLEN_BINARY}, keys, limit);
}

std::string pathWithTheProgram() {
  const char* path = std::getenv("PATH");
  return fs::path(QUORLEN_BINARY).parent_path().string() + ":" +
         (path != nullptr ? path : "/usr/bin:/bin");
}

HeadlessRun runInstalled(const fs::path& folder, const std::string& keys) {
  ChildSetup setup;
  setup.environment = {"PATH=" + pathWithTheProgram()};
  return runProcess(folder, {QUORLEN_BINARY}, keys, std::chrono::seconds(30), setup);
}

HeadlessRun runProcess(const fs::path& folder, const std::vector<std::string>& argv,
                       const std::string& keys, std::chrono::milliseconds limit) {
  return runProcess(folder, argv, keys, limit, ChildSetup{});
}

HeadlessRun runProcess(const fs::path& folder, const std::vector<std::string>& argv,
                       const std::string& keys, std::chrono::milliseconds limit,
                       const ChildSetup& setup) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The added entries come first, so that getenv, which takes the first match, finds an added PATH
  // before the inherited one.
  std::vector<std::string> environment = setup.environment;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  std::vector<char*> envp;
  // Pointers are taken only once the vector is complete, since growing it can move the strings.
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  int in[2], out[2], err[2];
  // With O_CLOEXEC the program keeps just the copies dup2 makes; if it inherited in[1] as well,
  // its stdin would never reach the end.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe2");
  }
  const pid_t pid = fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    if (chdir(folder.c_str()) != 0) _exit(126);
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (!setup.stdoutFile.empty()) {
      // Opened after chdir, so a relative path starts at the folder; without O_CREAT the file must
      // exist.
      const int fd = open(setup.stdoutFile.c_str(), O_WRONLY);
      if (fd < 0 || dup2(fd, 1) != 1) _exit(126);
    }
    if (setup.umask) ::umask(static_cast<mode_t>(*setup.umask));
    if (setup.fileSizeLimit) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigaction(SIGXFSZ, &ignore, nullptr);
      const rlimit size{*setup.fileSizeLimit, *setup.fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(126);
    }
    if (setup.openFileLimit) {
      const rlimit files{*setup.openFileLimit, *setup.openFileLimit};
      if (setrlimit(RLIMIT_NOFILE, &files) != 0) _exit(126);
    }
    // The search for args[0] uses the PATH of the test process, not the one in envp. Status 126
    // means the setup failed, 127 that the program could not be started.
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  // While this process held out[1] or err[1], reading the output would never reach its end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  int toChild = in[1];
  int fromOut = out[0];
  int fromErr = err[0];
  // The program may end before it has read every key: a closed pipe must not kill the test.
  fcntl(toChild, F_SETFL, O_NONBLOCK);
  // Done after the fork, or the program would inherit the ignored SIGPIPE; the previous action is
  // put back once the run is over.
  struct sigaction ignorePipe {};
  ignorePipe.sa_handler = SIG_IGN;
  struct sigaction previous {};
  sigaction(SIGPIPE, &ignorePipe, &previous);

  HeadlessRun run;
  if (keys.empty()) closeFd(toChild);
  gather(pid, fromOut, fromErr, toChild, keys, std::chrono::steady_clock::now() + limit, run);
  closeFd(toChild);
  reap(pid, run);
  sigaction(SIGPIPE, &previous, nullptr);
  return run;
}

HeadlessProcess::HeadlessProcess(const fs::path& folder, bool blockedOutput) {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe2");
  }
  if (blockedOutput) {
    // The smallest pipe the system allows, filled to the last byte.
    fcntl(out[1], F_SETPIPE_SZ, 4096);
    // Non-blocking, so that the fill loop stops at a full pipe instead of hanging.
    fcntl(out[1], F_SETFL, O_NONBLOCK);
    const std::string filler(4096, '.');
    for (;;) {
      const ssize_t put = ::write(out[1], filler.data(), filler.size());
      if (put <= 0) break;
      filler_ += static_cast<std::size_t>(put);
    }
    // The flag belongs to the open pipe, which the program will share, so it is cleared before the
    // fork to make the program's writes block.
    fcntl(out[1], F_SETFL, 0);
  }
  pid_ = fork();
  if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid_ == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    execl(QUORLEN_BINARY, QUORLEN_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  keys_ = in[1];
  out_ = out[0];
  err_ = err[0];
}

HeadlessProcess::~HeadlessProcess() {
  // After finish() the pid is already reaped and may belong to another process, so it must not be
  // signalled.
  if (!ended_) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  closeFd(keys_);
  closeFd(out_);
  closeFd(err_);
}

void HeadlessProcess::type(const std::string& keys) {
  std::size_t done = 0;
  while (done < keys.size()) {
    const ssize_t put = ::write(keys_, keys.data() + done, keys.size() - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put < 0 && errno != EINTR) {
      return;
    }
  }
}

bool HeadlessProcess::sleeping() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The state follows the name in parentheses, as in "123 (name) S"; the last parenthesis is taken
  // since the name may hold one itself. A missing file leaves stat empty and gives false.
  const std::size_t paren = stat.rfind(')');
  return paren != std::string::npos && stat.compare(paren, 3, ") S") == 0;
}

HeadlessRun HeadlessProcess::finish(std::chrono::milliseconds limit) {
  HeadlessRun run;
  int noKeys = -1;  // the key stream stays open while the output is read
  gather(pid_, out_, err_, noKeys, "", std::chrono::steady_clock::now() + limit, run);
  closeFd(keys_);
  reap(pid_, run);
  ended_ = true;
  // The filler was first in the pipe; a run killed early may have delivered less of it than was
  // written.
  run.out.erase(0, std::min(filler_, run.out.size()));
  return run;
}

std::string sourceFile(const std::string& relativePath) {
  std::ifstream in(fs::path(QUORLEN_SOURCE_DIR) / relativePath, std::ios::binary);
  if (!in) throw std::runtime_error("missing " + relativePath);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "a\n\nb" gives "a", "" and "b", while "a\n" gives just "a".
std::vector<std::string> dumpLines(const std::string& dump) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = dump.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(dump.substr(start, end - start));
  }
  if (start < dump.size()) lines.push_back(dump.substr(start));  // an unterminated tail
  return lines;
}

}  // namespace quorlen::e2e
