#include "cli/host_collection.h"

#include <unistd.h>

#include <string>

#include "base/stop.h"
#include "cli/host_files.h"
#include "cli/progress.h"

namespace quorlen {

CollectionResult runOnHost(const CollectionPlan& plan, bool summary, const StandardFiles& closed) {
  ErrorReport report(STDERR_FILENO);
  CollectionResult result;
  // A write past the file-size limit fails with EFBIG and is reported like a full disk; the
  // kernel's SIGXFSZ for it, held back below, must not end the program when it is let through.
  letFileSizeLimitFailWrites();
  {
    // Made before the threads of the collection, which inherit its blocked signals.
    HostFiles files([&report] { report.eraseBeforeStop(); }, closed);
    result = runCollection(plan, files, report);
    report.clear();
  }
  if (summary && result.programs > 1) report.messages(summaryLine(result));
  return result;
}

}  // namespace quorlen
