#include "cli/host_collection.h"

#include <unistd.h>

#include <string>

#include "cli/host_files.h"
#include "cli/progress.h"

namespace quorlen {

CollectionResult runOnHost(const CollectionPlan& plan, bool summary) {
  ErrorReport report(STDERR_FILENO);
  CollectionResult result;
  {
    // Made before the threads of the collection, which inherit its blocked signals.
    HostFiles files([&report] { report.eraseBeforeStop(); });
    result = runCollection(plan, files, report);
    report.clear();
  }
  if (summary && result.programs > 1) report.messages(summaryLine(result));
  return result;
}

}  // namespace quorlen
