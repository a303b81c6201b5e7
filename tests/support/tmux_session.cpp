/*
 * Runs a program in a detached tmux server and lets a test type into it and read its screen.
 * start() builds one shell line that runs the program and then leaves its exit status and terminal
 * settings as files in the scratch folder. Keys and screen captures go through short tmux client
 * calls on the session's own socket, while exitStatus() and settingsAfterExit() read those files.
 * The settings are complete once exitStatus() has returned a value.
 */
#include "support/tmux_session.h"

#include <string>
#include <thread>
#include <utility>

namespace quorlen::e2e {

namespace {

constexpr auto kCommandLimit = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(100);
const std::string kPane = "quorlen";

// The program's path and the scratch paths hold no single quote (mkdtemp, build folder).
std::string quoted(const std::string& s) {
  return "'" + s + "'";
}

}  // namespace

TmuxSession::TmuxSession(const testing::TempFolder& scratch, std::string socket)
    : scratch_(scratch), socket_(std::move(socket)) {}

// The socket option goes in front of the caller's arguments, so the "-f" that start() passes still
// lands before the tmux subcommand.
HeadlessRun TmuxSession::tmux(std::vector<std::string> args) const {
  args.insert(args.begin(), {"tmux", "-S", socket_});
  return runProcess(scratch_.path(), args, "", kCommandLimit);
}

// Returns null when tmux cannot be run or the session does not start.
std::unique_ptr<TmuxSession> TmuxSession::start(const testing::TempFolder& scratch,
                                                const std::filesystem::path& folder,
                                                const PaneOptions& options) {
  if (runProcess(scratch.path(), {"tmux", "-V"}, "", kCommandLimit).status != 0) return nullptr;
  // No status line (the pane keeps all 25 rows); the pane stays readable after the program.
  scratch.write("tmux.conf",
                "set -g status off\n"
                "set -g remain-on-exit on\n"
                "set -g default-terminal tmux-256color\n"
                "set -g history-limit 0\n");
  const std::string statusFile = (scratch.path() / "status").string();
  const std::string sttyFile = (scratch.path() / "stty").string();
  // The environment stays unquoted so that the shell reads it as assignments for the program
  // alone: "A=1" with term "xterm" gives A=1 TERM=xterm 'program'.
  std::string program = options.environment;
  if (!options.term.empty()) program += " TERM=" + options.term;
  // Appended piece by piece: g++ 12 at -O3 warns falsely on " " + a temporary string.
  auto addWord = [&program](const std::string& word) {
    program += ' ';
    program += quoted(word);
  };
  if (options.command.empty()) {
    addWord(QUORLEN_BINARY);
  } else {
    for (const std::string& word : options.command) addWord(word);
  }
  // $? must be read straight after the program. The rename comes last, so a poll never finds a
  // half-written status or one without its settings.
  const std::string command = program + "; echo $? > " + quoted(statusFile + ".tmp") +
                              "; stty -a > " + quoted(sttyFile) + "; mv " +
                              quoted(statusFile + ".tmp") + " " + quoted(statusFile) +
                              // A dead pane shows no cursor: keep the terminal alive to ask it.
                              "; exec sleep 600";
  std::unique_ptr<TmuxSession> session(
      new TmuxSession(scratch, (scratch.path() / "tmux.sock").string()));
  session->rows_ = options.rows;
  const HeadlessRun started = session->tmux(
      {"-f", (scratch.path() / "tmux.conf").string(), "new-session", "-d", "-s", kPane, "-x", "80",
       "-y", std::to_string(options.rows), "-c", folder.string(), command});
  if (started.status != 0) {
    session->socket_.clear();  // nothing to end
    return nullptr;
  }
  return session;
}

TmuxSession::~TmuxSession() {
  // Also ends the sleeping shell. The socket lies in the scratch folder, so the session must go
  // before the folder does.
  if (!socket_.empty()) tmux({"kill-server"});
}

// Exactly rows_ rows: missing ones are added empty, so a test can index any row.
std::vector<std::string> TmuxSession::screen() const {
  const HeadlessRun run = tmux({"capture-pane", "-p", "-t", kPane});
  std::vector<std::string> rows = dumpLines(run.out);
  rows.resize(static_cast<std::size_t>(rows_));
  return rows;
}

std::vector<std::string> TmuxSession::screenWithColours() const {
  const HeadlessRun run = tmux({"capture-pane", "-p", "-e", "-t", kPane});
  std::vector<std::string> rows = dumpLines(run.out);
  rows.resize(static_cast<std::size_t>(rows_));
  return rows;
}

// Looks before checking the deadline, so even a zero limit gets one look. The text must fit within
// one row.
bool TmuxSession::waitFor(const std::string& text, std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    for (const std::string& row : screen()) {
      if (row.find(text) != std::string::npos) return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// With -l the text is literal: "Enter" types five letters here, but presses the key in press().
void TmuxSession::type(const std::string& text) const {
  tmux({"send-keys", "-t", kPane, "-l", text});
}

void TmuxSession::press(const std::string& keyName) const {
  tmux({"send-keys", "-t", kPane, keyName});
}

std::string TmuxSession::paneFormat(const std::string& format) const {
  std::string out = tmux({"display-message", "-p", "-t", kPane, format}).out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Empty on timeout and also when the file holds no number.
std::optional<int> TmuxSession::exitStatus(std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (std::optional<std::string> status = scratch_.read("status")) {
      try {
        return std::stoi(*status);
      } catch (...) {
        return std::nullopt;
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::string TmuxSession::settingsAfterExit() const {
  return scratch_.read("stty").value_or("");
}

}  // namespace quorlen::e2e
