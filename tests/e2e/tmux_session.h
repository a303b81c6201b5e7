// The program in a real terminal: a private tmux server with one 80 x 25 pane, driven with
// send-keys and read back with capture-pane.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/child_process.h"

namespace quorlen::e2e {

class TmuxSession {
 public:
  // Starts the program in `folder` inside a new pane. When the program has ended, the pane's
  // shell writes its exit status and `stty -a` of the same terminal into files of `scratch`.
  // Gives nothing when tmux is missing or cannot start a server here.
  static std::unique_ptr<TmuxSession> start(const ScratchFolder& scratch,
                                            const std::filesystem::path& folder);
  ~TmuxSession();  // ends the private server
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The pane's 25 rows as text (trailing spaces removed by tmux).
  std::vector<std::string> screen() const;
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
  TmuxSession(const ScratchFolder& scratch, std::string socket);
  HeadlessRun tmux(std::vector<std::string> args) const;

  const ScratchFolder& scratch_;
  std::string socket_;
};

}  // namespace quorlen::e2e
