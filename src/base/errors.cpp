/*
 * Maps run-time error numbers to fixed message texts, builds the exception that carries both, and
 * throws the separate object that unwinds the program with its exit status.
 */
#include "base/errors.h"

#include <utility>

namespace quorlen {

std::string_view errorMessage(int number) {
  switch (number) {
    case kIllegalFunctionCall:
      return "Illegal function call";
    case kOverflow:
      return "Overflow";
    case kOutOfStringSpace:
      return "Out of string space";
    case kBadFileNameOrNumber:
      return "Bad file name or number";
    case kFileNotFound:
      return "File not found";
    case kBadFileMode:
      return "Bad file mode";
    case kFileAlreadyOpen:
      return "File already open";
    case kDeviceIoError:
      return "Device I/O error";
    case kDiskFull:
      return "Disk full";
    case kInputPastEnd:
      return "Input past end of file";
    case kBadFileName:
      return "Bad file name";
    case kTooManyFiles:
      return "Too many files";
    case kPermissionDenied:
      return "Permission denied";
    case kPathFileAccessError:
      return "Path/File access error";
    case kPathNotFound:
      return "Path not found";
    // Keeps the lookup total: an exception built with 71 still gets a text, and its number() stays
    // 71.
    default:
      return "Unprintable error";
  }
}

RunTimeError::RunTimeError(int number) : number_(number), what_(errorMessage(number)) {}

RunTimeError::RunTimeError(int number, std::string detail)
    : number_(number), what_(errorMessage(number)), detail_(std::move(detail)) {}

// The pointer leads into this exception's own string, so it must not be used after the exception
// is gone.
const char* RunTimeError::what() const noexcept {
  return what_.c_str();
}

// Throwing, unlike std::exit, runs the destructors of the callers' locals on the way up.
void endProgram(int status) {
  throw ProgramEnd{status};
}

}  // namespace quorlen
