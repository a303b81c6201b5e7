#include "passes/source_map.h"

#include <algorithm>

namespace quorlen {

void SourceMap::sourceLineSplit(long statements) {
  statementEnds_.push_back(statements);
}

void SourceMap::statementBegins(long statement, long workLines) {
  starts_.push_back(Start{workLines, statement});
}

long SourceMap::ofStatement(long statement) const {
  if (statement < 1) return 0;
  auto it = std::lower_bound(statementEnds_.begin(), statementEnds_.end(), statement);
  if (it == statementEnds_.end()) return 0;
  return static_cast<long>(it - statementEnds_.begin()) + 1;
}

long SourceMap::statementOfWorkLine(long workLine) const {
  // The last statement that began before this line.
  auto it = std::upper_bound(starts_.begin(), starts_.end(), workLine - 1,
                             [](long lines, const Start& s) { return lines < s.workLines; });
  if (it == starts_.begin()) return 0;
  return std::prev(it)->statement;
}

}  // namespace quorlen
