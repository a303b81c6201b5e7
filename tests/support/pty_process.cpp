/*
 * Runs the built program on a pseudo-terminal of 25 rows by 80 columns and works out what its
 * screen shows. start() forks the child; pump() reads what has arrived, keeps the raw bytes and
 * feeds them to the screen model, whose parser state lasts from one read to the next. The waiting
 * calls repeat pump() up to a deadline, so the picture moves on only while a test is waiting,
 * reading or typing. wait() reaps the child, and the destructor kills one that was not reaped.
 */
#include "support/pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

namespace quorlen::e2e {

namespace {

// In the child, between fork and exec: the terminal settings a terminal window starts with, the
// signals as a shell leaves them for a foreground program, and the program in its folder.
[[noreturn]] void execProgram(const std::filesystem::path& folder,
                              const PtyProcess::Options& options) {
  // A blocked signal mask passes through fork and exec, so one set in the test process would
  // otherwise reach the program.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Ignored signals stay ignored across exec, so they need an explicit reset.
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) signal(s, SIG_DFL);
  // _exit leaves out the exit handlers and stdio buffers copied from the test process. 126 and 127
  // are the statuses a shell uses for a command it cannot run or find.
  if (chdir(folder.c_str()) != 0) _exit(126);
  setenv("TERM", options.term.c_str(), 1);
  setenv("LANG", "C.UTF-8", 1);
  // LC_ALL would override LANG.
  unsetenv("LC_ALL");
  if (!options.shell.empty()) {
    // The argument after the command string becomes $0, so the shell command can start the program
    // as "$0".
    execl("/bin/sh", "sh", "-c", options.shell.c_str(), QUORLEN_BINARY,
          static_cast<char*>(nullptr));
  } else {
    execl(QUORLEN_BINARY, QUORLEN_BINARY, static_cast<char*>(nullptr));
  }
  _exit(127);
}

double secondsOf(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Must agree with the window size that start() gives the terminal; the model's wrapping and
// clamping rest on it.
constexpr int kRows = 25;
constexpr int kColumns = 80;

}  // namespace

TerminalScreen::TerminalScreen() : cells_(kRows, std::vector<std::string>(kColumns, " ")) {}

// Takes one byte at a time and keeps its state in members, so an escape sequence or a UTF-8 glyph
// may be split between two calls.
void TerminalScreen::feed(std::string_view bytes) {
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    switch (state_) {
      case State::kEscape:
        if (c == '[') {
          state_ = State::kCsi;
          params_.clear();
        } else if (c == '(' || c == ')') {
          state_ = State::kCharset;
        } else {
          if (c == 'M') {  // reverse index
            if (row_ == top_) {
              scroll(top_, bottom_, -1);
            } else if (row_ > 1) {
              --row_;
            }
          }
          state_ = State::kText;
        }
        continue;
      case State::kCharset:
        // The byte naming the character set is swallowed, or it would appear as text.
        state_ = State::kText;
        continue;
      case State::kCsi:
        // A byte from 0x40 to 0x7e ends the sequence and names its action; those before it are
        // collected as parameters.
        if (b >= 0x40 && b <= 0x7e) {
          escape(c);
          state_ = State::kText;
        } else {
          params_ += c;
        }
        continue;
      case State::kText:
        break;
    }
    if (glyphLength_ > 0) {
      glyph_ += c;
      if (glyph_.size() == glyphLength_) {
        glyphLength_ = 0;
        put(glyph_);
      }
      continue;
    }
    if (b == 0x1b) {
      state_ = State::kEscape;
    } else if (b < 0x20 || b == 0x7f) {
      control(c);
    } else if (b >= 0xc0) {
      glyph_.assign(1, c);
      // The lead byte tells the glyph's length: 0xe2 gives 3, so two more bytes are awaited before
      // the glyph goes into one cell.
      glyphLength_ = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : 2;
    } else {
      put(std::string(1, c));
    }
  }
}

void TerminalScreen::put(const std::string& glyph) {
  // The wrap is delayed: after a glyph in column 80 the cursor stays there, and the next glyph
  // moves it to a new row. Filling the last cell of the screen therefore does not scroll it.
  if (wrapPending_) {
    column_ = 1;
    lineFeed();
    wrapPending_ = false;
  }
  cells_[row_ - 1][column_ - 1] = glyph;
  last_ = glyph;
  if (column_ == kColumns) {
    wrapPending_ = true;
  } else {
    ++column_;
  }
}

void TerminalScreen::control(char c) {
  wrapPending_ = false;
  if (c == '\r') column_ = 1;
  if (c == '\n' || c == '\v' || c == '\f') lineFeed();
  if (c == '\b' && column_ > 1) --column_;
  // Tab stops are 8 apart: columns 1 to 8 go to 9, and column 80 stays at 80.
  if (c == '\t') column_ = std::min(kColumns, (column_ - 1) / 8 * 8 + 9);
}

// Scrolls just at the bottom of the scroll region; on the last row below a shorter region the
// cursor stays put.
void TerminalScreen::lineFeed() {
  if (row_ == bottom_) {
    scroll(top_, bottom_, 1);
  } else if (row_ < kRows) {
    ++row_;
  }
}

// Moves rows top..bottom up by `lines` (down when negative), blanking the rows that come in.
void TerminalScreen::scroll(int top, int bottom, int lines) {
  // One row goes out and one comes in at the other end of the range, so the rows outside
  // top..bottom keep their places.
  for (int i = 0; i < std::abs(lines); ++i) {
    if (lines > 0) {
      cells_.erase(cells_.begin() + (top - 1));
      cells_.insert(cells_.begin() + (bottom - 1), std::vector<std::string>(kColumns, " "));
    } else {
      cells_.erase(cells_.begin() + (bottom - 1));
      cells_.insert(cells_.begin() + (top - 1), std::vector<std::string>(kColumns, " "));
    }
  }
}

// Reads the parameter at index i, counted from 0: for "5;12", index 1 gives 12. A missing, empty
// or zero parameter gives the fallback, so a cursor move by 0 moves by 1.
int TerminalScreen::param(std::size_t i, int fallback) const {
  std::string p = params_;
  if (!p.empty() && (p[0] == '?' || p[0] == '>')) p.erase(0, 1);
  std::size_t start = 0;
  for (std::size_t n = 0; n < i; ++n) {
    start = p.find(';', start);
    if (start == std::string::npos) return fallback;
    ++start;
  }
  const std::size_t end = p.find(';', start);
  const std::string field = p.substr(start, end == std::string::npos ? end : end - start);
  if (field.empty()) return fallback;
  const int value = std::atoi(field.c_str());
  return value == 0 ? fallback : value;
}

void TerminalScreen::escape(char final) {
  // They would otherwise be taken for ordinary sequences with the same final letter. cursorShown()
  // finds the cursor's modes in the raw output instead.
  if (!params_.empty() && params_[0] == '?') return;  // private modes
  auto blank = [this](int row, int from, int to) {
    for (int c = from; c <= to; ++c) cells_[row - 1][c - 1].assign(1, ' ');
  };
  auto clampRow = [](int r) { return std::clamp(r, 1, kRows); };
  auto clampColumn = [](int c) { return std::clamp(c, 1, kColumns); };
  const int n = param(0, 1);
  wrapPending_ = false;
  switch (final) {
    case 'H':
    case 'f':
      row_ = clampRow(param(0, 1));
      column_ = clampColumn(param(1, 1));
      break;
    case 'd':
      row_ = clampRow(n);
      break;
    case 'G':
    case '`':
      column_ = clampColumn(n);
      break;
    case 'A':
      row_ = clampRow(row_ - n);
      break;
    case 'B':
      row_ = clampRow(row_ + n);
      break;
    case 'C':
      column_ = clampColumn(column_ + n);
      break;
    case 'D':
      column_ = clampColumn(column_ - n);
      break;
    case 'J': {
      // Read again because n falls back to 1, while a missing mode here means 0, from the cursor
      // to the end.
      const int mode = param(0, 0);
      if (mode == 0) {
        blank(row_, column_, kColumns);
        for (int r = row_ + 1; r <= kRows; ++r) blank(r, 1, kColumns);
      } else if (mode == 1) {
        for (int r = 1; r < row_; ++r) blank(r, 1, kColumns);
        blank(row_, 1, column_);
      } else {
        for (int r = 1; r <= kRows; ++r) blank(r, 1, kColumns);
      }
      break;
    }
    case 'K': {
      const int mode = param(0, 0);
      if (mode == 0) blank(row_, column_, kColumns);
      if (mode == 1) blank(row_, 1, column_);
      if (mode == 2) blank(row_, 1, kColumns);
      break;
    }
    case 'X':
      // Erases without moving the cursor: 5 cells from column 78 stop at column 80.
      blank(row_, column_, std::min(kColumns, column_ + n - 1));
      break;
    case '@': {
      auto& line = cells_[row_ - 1];
      // Each insertion drops the last cell, which keeps the row at 80 cells as the other methods
      // expect.
      for (int i = 0; i < n; ++i) {
        line.insert(line.begin() + (column_ - 1), " ");
        line.pop_back();
      }
      break;
    }
    case 'P': {
      auto& line = cells_[row_ - 1];
      for (int i = 0; i < n; ++i) {
        line.erase(line.begin() + (column_ - 1));
        line.emplace_back(" ");
      }
      break;
    }
    case 'L':
      // The cursor's row serves as the top of the scroll, so the rows above it stay. Outside the
      // scroll region nothing happens.
      if (row_ >= top_ && row_ <= bottom_) scroll(row_, bottom_, -n);
      break;
    case 'M':
      if (row_ >= top_ && row_ <= bottom_) scroll(row_, bottom_, n);
      break;
    case 'S':
      scroll(top_, bottom_, n);
      break;
    case 'T':
      scroll(top_, bottom_, -n);
      break;
    case 'b':
      // Adds n more copies of the last glyph: "x" followed by a count of 4 shows five.
      for (int i = 0; i < n && !last_.empty(); ++i) put(last_);
      break;
    case 'r':
      // Without parameters the region is the whole screen again. Setting it also sends the cursor
      // home.
      top_ = clampRow(param(0, 1));
      bottom_ = clampRow(param(1, kRows));
      row_ = 1;
      column_ = 1;
      break;
    default:
      break;  // colours, modes, reports
  }
}

std::string TerminalScreen::row(int row) const {
  std::string text;
  for (const std::string& cell : cells_[row - 1]) text += cell;
  // On a blank row the search gives npos, and npos + 1 is 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Searches row by row with trailing blanks cut off, so a text that runs over two rows, or ends in
// blanks the row has lost, is not found.
bool TerminalScreen::shows(std::string_view text) const {
  for (int r = 1; r <= kRows; ++r) {
    if (row(r).find(text) != std::string::npos) return true;
  }
  return false;
}

std::string TerminalScreen::text() const {
  std::string all;
  for (int r = 1; r <= kRows; ++r) all += row(r) + "\n";
  return all;
}

std::unique_ptr<PtyProcess> PtyProcess::start(const std::filesystem::path& folder,
                                              bool controlling) {
  Options options;
  options.controlling = controlling;
  return start(folder, options);
}

std::unique_ptr<PtyProcess> PtyProcess::start(const std::filesystem::path& folder,
                                              const Options& options) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  pid_t pid = -1;
  // forkpty makes the terminal the child's controlling terminal, which lets it deliver keyboard
  // signals and the hangup. The other branch connects just the three standard streams.
  if (options.controlling) {
    pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) execProgram(folder, options);
  } else {
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return nullptr;
    pid = fork();
    if (pid == 0) {
      setsid();  // a session of its own, without a controlling terminal
      dup2(slave, 0);
      dup2(slave, 1);
      dup2(slave, 2);
      // A slave numbered 0 to 2 is itself one of the standard streams and must stay open.
      if (slave > 2) close(slave);
      close(master);
      execProgram(folder, options);
    }
    // While the parent held the slave open, reading the master would not report the end after the
    // child is gone.
    close(slave);
  }
  if (pid < 0) {
    if (master >= 0) close(master);
    return nullptr;
  }
  // Non-blocking reads let pump() drain what is there and return; close-on-exec keeps the master
  // out of programs started later.
  fcntl(master, F_SETFL, O_NONBLOCK);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  return std::unique_ptr<PtyProcess>(new PtyProcess(pid, master));
}

PtyProcess::~PtyProcess() {
  // Once wait() has reaped the child, its number may belong to another process, so it must not be
  // signalled.
  if (!ended_) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) close(master_);
}

// Waits up to the limit for output, then takes in what is there. False means the terminal has
// ended or is closed; true covers a timeout too, so callers need a deadline of their own.
bool PtyProcess::pump(std::chrono::milliseconds limit) {
  if (master_ < 0) return false;
  pollfd fd{master_, POLLIN, 0};
  if (poll(&fd, 1, static_cast<int>(limit.count())) <= 0) return true;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got > 0) {
      output_.append(buffer, static_cast<std::size_t>(got));
      screen_.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    return false;  // EIO or end: no process has the terminal open any more
  }
}

// Searches the raw bytes, where escape sequences may split a text that looks whole on the screen;
// waitForScreen() suits that case. Passing an earlier output size as from leaves out older
// matches.
bool PtyProcess::readUntil(const std::string& text, std::chrono::milliseconds limit,
                           std::size_t from) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (output_.size() > from && output_.find(text, from) != std::string::npos) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (!pump(std::min(left, std::chrono::milliseconds(100)))) {
      // The last pump may have read the text before it met the end.
      return output_.find(text, from) != std::string::npos;
    }
  }
}

bool PtyProcess::waitForScreen(const std::string& text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (screen_.shows(text)) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (!pump(std::min(left, std::chrono::milliseconds(100)))) return screen_.shows(text);
  }
}

// Returns how many bytes came in, and stops early if the terminal ends.
std::size_t PtyProcess::readFor(std::chrono::milliseconds duration) {
  const std::size_t before = output_.size();
  const auto deadline = std::chrono::steady_clock::now() + duration;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !pump(left)) break;
  }
  return output_.size() - before;
}

void PtyProcess::type(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // The terminal may take part of the bytes or none for now, so the loop goes on from what was
    // taken. Other errors end the typing without a report.
    const ssize_t put = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
      return;
    } else {
      pump(std::chrono::milliseconds(10));  // let the program read before typing on
    }
  }
}

// Closing the master hangs up the terminal, as closing its window does. The -1 tells pump(),
// settings() and the destructor that it is gone.
void PtyProcess::closeTerminal() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

double PtyProcess::cpuSeconds() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The program's name stands in parentheses and may itself hold blanks or parentheses, so the
  // fields are counted from the last one.
  const std::size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return -1;
  std::istringstream fields(stat.substr(paren + 1));
  std::vector<std::string> f;
  for (std::string s; fields >> s;) f.push_back(s);
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  if (f.size() < 13) return -1;
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  // f[0] is field 3, so fields 14 and 15 are f[11] and f[12]. At 100 ticks a second, 250 and 50
  // ticks make 3 seconds.
  return (std::stod(f[11]) + std::stod(f[12])) / ticks;
}

std::optional<PtyProcess::End> PtyProcess::wait(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int raw = 0;
    rusage usage{};
    // WNOHANG returns at once if the child still runs, leaving room to pump; wait4 also gives the
    // child's own processor time.
    const pid_t done = wait4(pid_, &raw, WNOHANG, &usage);
    if (done == pid_) {
      ended_ = true;
      // The rest of what it wrote. The kernel hands the last bytes on to this side in a work
      // of its own, which under load runs well after the program has gone: a read that finds
      // nothing yet is no end. The end is the terminal's end (EIO once no process holds it),
      // which comes only after every byte written before it.
      while (pump(std::chrono::milliseconds(100)) && std::chrono::steady_clock::now() < deadline) {
      }
      End end;
      end.exited = WIFEXITED(raw);
      // A death by signal is given as a shell gives it: signal 9 becomes 137.
      end.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      end.cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
      return end;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    // Pumping goes on while waiting because a program blocked on a full terminal could not end.
    // With the terminal gone pump() returns at once, and the sleep keeps the loop from spinning.
    if (master_ < 0 || !pump(std::chrono::milliseconds(50))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

std::optional<termios> PtyProcess::settings() const {
  termios t{};
  if (master_ < 0 || tcgetattr(master_, &t) != 0) return std::nullopt;
  return t;
}

// The later of the two sequences decides; a cursor that was not hidden counts as shown.
bool PtyProcess::cursorShown() const {
  const std::size_t hidden = output_.rfind("\x1b[?25l");
  const std::size_t shown = output_.rfind("\x1b[?25h");
  return hidden == std::string::npos || (shown != std::string::npos && shown > hidden);
}

}  // namespace quorlen::e2e
