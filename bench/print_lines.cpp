// Printing speed of the console, and its appetite while it waits for keys.
//
//   print_lines                 100,000 printLine calls on the screen model alone
//   print_lines --terminal      the same through the console onto this terminal
//   print_lines --idle-poll S   a pollKey loop over an unchanged screen for S seconds
//   print_lines --idle-wait     one waitKey (press a key to end it)
//   --lines N                   the number of lines (default 100,000)
//
// The terminal modes report on stderr after the terminal is restored, so that a run inside
// tmux can keep the figures:  print_lines --terminal 2> figures.txt

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/console.h"
#include "base/errors.h"
#include "base/screen.h"
#include "terminal/terminal.h"

namespace {

using namespace quorlen;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto tv = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return tv(usage.ru_utime) + tv(usage.ru_stime);
}

std::string lineText(long i) {
  return "Line " + std::to_string(i) + " of the listing: Disp \"HELLO\",A+B";
}

// Prints like the final display does: a colour per line, then the line.
template <typename Target>
double printLines(Target& target, long count) {
  auto start = Clock::now();
  for (long i = 1; i <= count; ++i) {
    target.setColor(i % 15 + 1);
    target.printLine(lineText(i));
  }
  return seconds(Clock::now() - start);
}

int usage() {
  std::fputs("usage: print_lines [--terminal | --idle-poll SECONDS | --idle-wait] [--lines N]\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  enum class Mode { kModel, kTerminal, kIdlePoll, kIdleWait } mode = Mode::kModel;
  long lines = 100'000;
  double idleSeconds = 10;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--terminal") {
      mode = Mode::kTerminal;
    } else if (arg == "--idle-poll" && i + 1 < argc) {
      mode = Mode::kIdlePoll;
      idleSeconds = std::atof(argv[++i]);
    } else if (arg == "--idle-wait") {
      mode = Mode::kIdleWait;
    } else if (arg == "--lines" && i + 1 < argc) {
      lines = std::atol(argv[++i]);
    } else {
      return usage();
    }
  }

  if (mode == Mode::kModel) {
    Screen screen;
    double took = printLines(screen, lines);
    std::printf("model: %ld printLine calls in %.3f s (%.1f ns per line)\n", lines, took,
                took * 1e9 / static_cast<double>(lines));
    return 0;
  }

  std::string report;
  try {
    Terminal terminal;
    Console console(terminal, &terminal);
    char buffer[200];
    if (mode == Mode::kTerminal) {
      auto start = Clock::now();
      double cpu = cpuSeconds();
      printLines(console, lines);
      terminal.flush(console.screen());
      double took = seconds(Clock::now() - start);
      std::snprintf(buffer, sizeof buffer,
                    "terminal: %ld printLine calls in %.3f s (%.1f us per line), cpu %.3f s\n",
                    lines, took, took * 1e6 / static_cast<double>(lines), cpuSeconds() - cpu);
    } else {
      console.printLine("Waiting for keys; the figures follow on stderr.");
      auto start = Clock::now();
      double cpu = cpuSeconds();
      long polls = 0;
      if (mode == Mode::kIdlePoll) {
        while (seconds(Clock::now() - start) < idleSeconds) {
          console.pollKey();
          ++polls;
        }
      } else {
        console.waitKey();
      }
      double took = seconds(Clock::now() - start);
      double used = cpuSeconds() - cpu;
      std::snprintf(buffer, sizeof buffer, "%s: %.2f s, cpu %.4f s (%.3f %%), %ld polls\n",
                    mode == Mode::kIdlePoll ? "idle poll" : "idle wait", took, used,
                    100.0 * used / took, polls);
    }
    report = buffer;
    terminal.restore();
  } catch (const ProgramEnd& end) {
    std::fprintf(stderr, "ended with status %d\n", end.status);
    return end.status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "print_lines: %s\n", e.what());
    return 1;
  }
  std::fputs(report.c_str(), stderr);
  return 0;
}
