// The program in a real terminal: a private tmux server with one 80 x 25 pane, driven with
// send-keys and read back with capture-pane.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace quorlen::e2e {

// The pane and what runs in it.
struct PaneOptions {
  int rows = 25;     // of 80 columns
  std::string term;  // TERM for the program; empty: tmux's own (tmux-256color)
  // The command and its arguments; empty: the program without arguments.
  std::vector<std::string> command;
  std::string environment;  // NAME=value words put before the command
};

class TmuxSession {
 public:
  // Starts the program in `folder` inside a new pane. When the program has ended, the pane's
  // shell writes its exit status and `stty -a` of the same terminal into files of `scratch`.
  // Gives nothing when tmux is missing or cannot start a server here.
  static std::unique_ptr<TmuxSession> start(const testing::TempFolder& scratch,
                                            const std::filesystem::path& folder,
                                            const PaneOptions& options = {});
  ~TmuxSession();  // ends the private server
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The pane's rows as text (trailing spaces removed by tmux).
  std::vector<std::string> screen() const;
  // The pane's rows with their colours and attributes as SGR escape sequences.
  std::vector<std::string> screenWithColours() const;
  // Polls the pane until some row holds `text`; false when `limit` passes first.
  bool waitFor(const std::string& text,
               std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
  // Types text literally.
  void type(const std::string& text) const;
  // Presses keys by tmux name ("Enter", "C-c", "BSpace").
  void press(const std::string& keyName) const;
  // A tmux format of the pane, such as "#{cursor_flag}".
  std::string paneFormat(const std::string& format) const;

  // Once the program has ended: its exit status and the terminal settings after it. Waits up to
  // `limit` for the pane's shell to write them.
  std::optional<int> exitStatus(std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
  std::string settingsAfterExit() const;

 private:
  TmuxSession(const testing::TempFolder& scratch, std::string socket);
  HeadlessRun tmux(std::vector<std::string> args) const;

  const testing::TempFolder& scratch_;
  std::string socket_;
  int rows_ = 25;
};

}  // namespace quorlen::e2e
