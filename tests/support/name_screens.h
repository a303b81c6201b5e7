// What the name screens and the fatal-error path show in a screen dump, for the tests of the
// built program.
#pragma once

#include <string>
#include <vector>

#include "support/child_process.h"

namespace quorlen::e2e {

inline const std::string kFatal = "A Fatal Error has occured and will now end this program";
inline const std::string kWorkFilesReason =
    "OUTSPUT and OUTSPUT2 are work files. Type another name.";
inline const std::string kOutputFileReason = "That is the output file. Type another name, or exit.";

// Row 15 of a screen dump, where the name screens say why they did not take a name.
inline std::string reasonRow(const HeadlessRun& run) {
  std::vector<std::string> lines = dumpLines(run.out);
  if (lines.size() < 15) return "<no row 15>";
  std::string row = lines[14];
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

}  // namespace quorlen::e2e
