// The one error of the calculator-file layer: a file that cannot be read or written.
#pragma once

#include <stdexcept>
#include <string>

namespace quorlen {

struct CalcFileError : std::runtime_error {
  // `what`: the cause in plain words ("checksum does not match: the file is damaged").
  CalcFileError(std::string what, long line = 0);  // NOLINT(google-explicit-constructor)
  // The 1-based line of the program text where a bad token stands; 0 when the file as a whole
  // is at fault.
  long line;
};

}  // namespace quorlen
