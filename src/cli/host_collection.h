// A collection on the real file system, its messages and progress line on standard error.
#pragma once

#include "cli/standard_files.h"
#include "convert/collection.h"

namespace quorlen {

// Runs the plan; with `summary`, a collection of more than one program ends with the summary
// line on standard error. A closed standard input or output is no "-" to read or write.
CollectionResult runOnHost(const CollectionPlan& plan, bool summary, const StandardFiles& closed);

}  // namespace quorlen
