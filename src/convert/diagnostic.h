// A message of the convert command about a line of the source.
#pragma once

#include <string>

namespace quorlen {

struct Diagnostic {
  long line = 0;             // line of the source; 0 when the message is about no one line
  bool isError = false;      // an error (nothing is written) or a warning
  std::string text;          // without the rule's name
  bool isNote = false;       // a note: what the translation did on the line
  bool aboutTarget = false;  // about the target as a whole, which it is named by
  std::string rule = {};     // the name of the rule the message is of; empty for none
};

// The message's text as the command line shows it: "TEXT [RULE]", or the text alone when the
// message is of no rule.
inline std::string shownText(const Diagnostic& d) {
  return d.rule.empty() ? d.text : d.text + " [" + d.rule + "]";
}

}  // namespace quorlen
