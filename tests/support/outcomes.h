// How a call ended: the number of the run-time error it raised, or the status it ended the
// program with.
#pragma once

#include <optional>
#include <utility>

#include "base/errors.h"

namespace quorlen::testing {

// The number of the RunTimeError that f raises, or 0 when it raises none.
template <typename F>
int errorOf(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const RunTimeError& e) {
    return e.number();
  }
  return 0;
}

// The RunTimeError that f raises, with its detail, or nothing when it raises none.
template <typename F>
std::optional<RunTimeError> raisedBy(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const RunTimeError& e) {
    return e;
  }
  return std::nullopt;
}

// The status of the ProgramEnd that f throws, or -1 when it returns.
template <typename F>
int endStatus(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return -1;
}

}  // namespace quorlen::testing
