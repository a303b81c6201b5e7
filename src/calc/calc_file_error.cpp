/*
 * Builds the exception from a cause and a line number.
 */
#include "calc/calc_file_error.h"

#include <utility>

namespace quorlen {

// The base class keeps the text that what() returns.
CalcFileError::CalcFileError(std::string what, long line_)
    : std::runtime_error(std::move(what)), line(line_) {}

}  // namespace quorlen
