// Quorlen: chooses the front end, builds the run's services and runs the conversion.
//
// Interactive when stdin and stdout are both terminals; otherwise headless: stdin is the key
// stream and the final screen goes to stdout when the run ends.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "base/channels.h"
#include "base/console.h"
#include "base/drive.h"
#include "base/errors.h"
#include "base/glyphs.h"
#include "base/keys.h"
#include "base/random.h"
#include "base/run_state.h"
#include "base/stop.h"
#include "base/terminal.h"
#include "cli/convert_command.h"
#include "driver/calc_source_drive.h"
#include "driver/run.h"

namespace {

using namespace quorlen;

void onStopSignal(int signal) {
  requestStop(128 + signal);
}

// Headless runs end on these signals as on the end of the key stream: channels closed and the
// screen written. No SA_RESTART, so that a blocked read of the key stream returns to look.
void catchStopSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(s, &action, nullptr);
}

bool writeAll(const std::string& text) {
  std::size_t written = std::fwrite(text.data(), 1, text.size(), stdout);
  return written == text.size() && std::fflush(stdout) == 0;
}

int run() {
  bool interactive = ::isatty(0) == 1 && ::isatty(1) == 1;
  std::unique_ptr<Terminal> terminal;
  std::unique_ptr<StreamKeys> stream;
  if (interactive) {
    terminal = std::make_unique<Terminal>();
  } else {
    catchStopSignals();
    stream = std::make_unique<StreamKeys>(0);
  }
  KeySource& keys = terminal ? static_cast<KeySource&>(*terminal) : *stream;

  HostDrive host(".");
  CalcSourceDrive drive(host);
  Channels channels(drive);
  Random random;
  Console console(keys, terminal.get());
  RunState state(console, channels, random);

  int status = kExitFailed;
  std::string stray;  // the message of a failure that should never happen
  try {
    status = runProgram(state);
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (const std::exception& e) {
    stray = e.what();
    if (stray.empty()) stray = "unexpected failure";
  } catch (...) {
    stray = "unexpected failure";
  }
  if (!stray.empty()) status = kExitFailed;
  // Whatever went wrong above, buffered output still reaches the disk.
  try {
    channels.closeAll();
  } catch (...) {
  }

  if (terminal) {
    terminal->flush(console.screen());
    terminal->restore();
  } else if (!writeAll(dumpScreen(console.screen()))) {
    std::perror("quorlen: writing the screen");
    if (status == kExitFinished) status = kExitFailed;
  }
  // After the restore, so that the line lands on a working terminal below the last screen.
  if (!stray.empty()) std::fprintf(stderr, "quorlen: %s\n", stray.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "convert") {
    return runConvertCommand(std::vector<std::string>(argv + 2, argv + argc));
  }
  try {
    return run();
  } catch (const std::exception& e) {
    // Only the setting up can get here (a terminal that cannot be used, no memory).
    std::fprintf(stderr, "quorlen: %s\n", e.what());
    return 1;
  } catch (const ProgramEnd& end) {
    return end.status;
  }
}
