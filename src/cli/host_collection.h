// A collection on the real file system, its messages and progress line on standard error.
#pragma once

#include "convert/collection.h"

namespace quorlen {

// Runs the plan; with `summary`, a collection of more than one program ends with the summary
// line on standard error.
CollectionResult runOnHost(const CollectionPlan& plan, bool summary);

}  // namespace quorlen
