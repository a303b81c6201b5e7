// Files as the program must write them, shared by the headless and the terminal tests.
#pragma once

#include "support/target_files.h"

namespace quorlen::e2e {

using testing::crlf;
using testing::header;
using testing::kDemo89;
using testing::kFooter;
using testing::operator+;

}  // namespace quorlen::e2e
