// The program on a pseudo-terminal that the test holds itself: every byte the program writes to
// the terminal, its exact exit status and processor time, the terminal's settings after it, and
// the terminal going away under it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorlen::e2e {

// What an xterm-like terminal of 25 rows and 80 columns shows after the bytes fed to it: text,
// cursor moves, erasing and scrolling; colours and modes are ignored.
class TerminalScreen {
 public:
  TerminalScreen();
  void feed(std::string_view bytes);
  // A row (1..25) as text, without trailing spaces.
  std::string row(int row) const;
  bool shows(std::string_view text) const;
  std::string text() const;  // every row, each followed by a line feed

 private:
  void put(const std::string& glyph);
  void control(char c);
  void escape(char final);
  void lineFeed();
  void scroll(int top, int bottom, int lines);
  int param(std::size_t i, int fallback) const;

  std::vector<std::vector<std::string>> cells_;  // a UTF-8 character per cell
  int row_ = 1;
  int column_ = 1;
  bool wrapPending_ = false;
  int top_ = 1;
  int bottom_ = 25;
  std::string last_;  // the last character put, for repeats
  enum class State { kText, kEscape, kCharset, kCsi } state_ = State::kText;
  std::string params_;
  std::string glyph_;  // a UTF-8 sequence being gathered
  std::size_t glyphLength_ = 0;
};

class PtyProcess {
 public:
  struct Options {
    // The terminal is the program's controlling terminal (so Ctrl+C raises SIGINT, as in a
    // terminal window); without, the program only has it on stdin, stdout and stderr.
    bool controlling = true;
    std::string term = "xterm-256color";
    // A shell command line to run instead of the program alone, as `sh -c`; "$0" in it is the
    // program (for redirections such as `exec "$0" > screen.txt`).
    std::string shell;
  };

  // Starts the program in `folder` on a new 80 x 25 terminal. Gives nothing when no
  // pseudo-terminal can be had.
  static std::unique_ptr<PtyProcess> start(const std::filesystem::path& folder,
                                           const Options& options);
  static std::unique_ptr<PtyProcess> start(const std::filesystem::path& folder,
                                           bool controlling = true);
  ~PtyProcess();  // kills the program if it still runs
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Everything the program has written to the terminal so far.
  const std::string& output() const { return output_; }

  // Reads until the output holds `text` after position `from`; false when `limit` passes first.
  bool readUntil(const std::string& text, std::chrono::milliseconds limit, std::size_t from = 0);
  // Reads until some row of the terminal shows `text`; false when `limit` passes first.
  bool waitForScreen(const std::string& text, std::chrono::milliseconds limit);
  // What the terminal shows now.
  const TerminalScreen& screen() const { return screen_; }
  // Reads for `duration`; gives the number of bytes that came.
  std::size_t readFor(std::chrono::milliseconds duration);
  // Types bytes on the terminal's keyboard.
  void type(const std::string& bytes);
  // Closes the terminal's master side: the terminal is gone.
  void closeTerminal();

  // The program's processor time so far (user and system), from /proc.
  double cpuSeconds() const;

  struct End {
    bool exited = false;  // ended by exit (not killed by a signal)
    int status = -1;      // the exit status, or 128 + n when killed by signal n
    double cpuSeconds = 0;
  };
  // Reads on until the program has ended; nothing when `limit` passes first.
  std::optional<End> wait(std::chrono::milliseconds limit);

  // The terminal's settings as the program left them (the master side shares them).
  std::optional<termios> settings() const;
  // The program showed the cursor after it last hid it.
  bool cursorShown() const;

 private:
  PtyProcess(pid_t pid, int master) : pid_(pid), master_(master) {}
  // Reads what is there, waiting up to `limit` for something; false at the terminal's end.
  bool pump(std::chrono::milliseconds limit);

  pid_t pid_;
  int master_;
  bool ended_ = false;
  std::string output_;
  TerminalScreen screen_;
};

}  // namespace quorlen::e2e
