// The state one run shares between its steps: the console, the channels, the random numbers and
// the module-level values of the conversion. Passed by reference to every step.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/channels.h"
#include "base/console.h"
#include "base/drive.h"
#include "base/errors.h"
#include "base/file_names.h"
#include "base/keys.h"
#include "base/random.h"
#include "passes/source_map.h"

namespace quorlen {

// The two work files of a run by their channel names. The statement file is written both ways;
// the names compare without regard to case, and the splitter, which creates it, gives it the
// small letters.
inline const std::string kStatementFile = "C:\\" + std::string(kStatementFileName);
inline const std::string kStatementFileLower = "c:\\" + std::string(kStatementFileName);
inline const std::string kWorkFile = "c:\\" + std::string(kWorkFileName);

// The step of the passes that runs, as they record it.
enum class PassStep {
  kNone,        // no pass has begun
  kSplitting,   // the splitter
  kFirstPass,   // the first pass and the framing around it
  kMenu,        // the menu converter, within the first pass
  kSecondPass,  // the second pass and the copy step after it
};

// Where the framing put the parts of a converted program, as work-file lines written before each
// part begins and after it ends: the program text ("()" through "EndPrgm") and the converted
// statements inside it. A target-file line has the number of its work-file line.
struct FramingLines {
  long programTextFrom = 0;
  long statementsFrom = 0;
  long statementsTo = 0;
  long programTextTo = 0;
};

struct RunState {
  RunState(Console& c, Channels& ch, Random& r) : console(c), channels(ch), random(r) {}

  Console& console;
  Channels& channels;
  Random& random;

  // What the passes record as they go, so that a message about a failure names where it was.
  PassStep step = PassStep::kNone;
  long statementsTaken = 0;  // statement-file lines the first pass has taken (or begun to)
  long workLinesTaken = 0;   // work-file lines the second pass has taken (or begun to)
  std::string currentLine;   // the work-file line the second pass is working on
  FramingLines framing;      // as the framing wrote the work file

  std::string currentStatement;  // the statement the first pass is working on
  long menuNumber = 1;           // picks the variable of the next converted menu
  std::string outputName;        // typed on the output-name screen
  std::string inputName;         // typed on the input-name screen
  // The error that ended the run on the fatal-error path or with the unhandled-error report.
  std::optional<RunTimeError> endingError;

  // A statement already read from the statement file that the first pass takes as its next
  // current statement before it reads on (the joiner leaves the statement after an If here).
  std::optional<std::string> pendingStatement;

  // The files the two names stand for. A run that is not typed (the convert command) sets them
  // apart from the names, which then go only into the framing lines.
  std::string sourcePath;  // "" for "C:\" + input name + ".txt"
  std::string targetPath;  // "" for "c:\" + output name + ".txt"
  // Where each statement came from; only the convert command keeps one (the interactive run
  // names no source lines, and a map of a long program costs memory).
  SourceMap* sourceMap = nullptr;

  std::string sourceFile() const {
    return sourcePath.empty() ? "C:\\" + inputName + ".txt" : sourcePath;
  }
  std::string targetFile() const {
    return targetPath.empty() ? "c:\\" + outputName + ".txt" : targetPath;
  }
};

// One run wired on a drive, each part on the one before it: the channels on the drive, the
// console on the keys (shown by `display`, when there is one), the random numbers, and the run
// state over them. Both commands, the test rigs, the fuzz target and the benchmarks wire their
// runs so; the drive and the keys are the caller's.
struct RunOnDrive {
  RunOnDrive(Drive& drive, KeySource& keys, Display* display = nullptr,
             Random::Clock clock = localTimeOfDay)
      : channels(drive),
        console(keys, display),
        random(std::move(clock)),
        state(console, channels, random) {}
  RunOnDrive(const RunOnDrive&) = delete;
  RunOnDrive& operator=(const RunOnDrive&) = delete;

  Channels channels;
  Console console;
  Random random;
  RunState state;
};

}  // namespace quorlen
