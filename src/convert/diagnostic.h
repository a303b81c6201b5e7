// A message of the convert command about a line of the source.
#pragma once

#include <string>

namespace quorlen {

struct Diagnostic {
  long line = 0;         // line of the source; 0 when the message is about no one line
  bool isError = false;  // an error (nothing is written) or a warning
  std::string text;
  bool isNote = false;       // a note: what the translation did on the line
  bool aboutTarget = false;  // about the target as a whole, which it is named by
};

}  // namespace quorlen
