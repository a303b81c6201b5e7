// Layer base/: strings, errors, paths, stop requests, random numbers, channels and drives,
// screen, glyphs, console and keys.
//
// The system's one error, the run-time error with its number, and the end of the program.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace quorlen {

// Error numbers raised by the base services.
enum ErrorNumber : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfStringSpace = 14,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kPermissionDenied = 70,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The message text of an error number ("Unprintable error" for a number without one).
std::string_view errorMessage(int number);

class RunTimeError : public std::exception {
 public:
  explicit RunTimeError(int number);
  // `detail` says where and why, for the one line on standard error after a fatal ending
  // ("writing c:\outsput.txt: No space left on device"); the screens never show it.
  RunTimeError(int number, std::string detail);
  int number() const { return number_; }
  const std::string& detail() const { return detail_; }
  const char* what() const noexcept override;

 private:
  int number_;
  std::string what_;
  std::string detail_;
};

// Exit statuses of the program.
enum ExitStatus : int {
  kExitFinished = 0,    // the conversion finished, or the user typed exit
  kExitFailed = 1,      // fatal-error message, unbalanced-block report, unhandled-error report
  kExitKeysRanOut = 2,  // the key stream ended before the program did
};

// Thrown to end the program; it unwinds to main, which closes the channels and restores the
// terminal. Deliberately not a std::exception, so that nothing catches it by accident.
struct ProgramEnd {
  int status;
};

[[noreturn]] void endProgram(int status);

// Throws RunTimeError(number), without a detail.
[[noreturn]] inline void raise(int number) {
  throw RunTimeError(number);
}

}  // namespace quorlen
