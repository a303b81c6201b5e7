// The statement rewriter: one work-file line in, its TI-89 form and the blocks it opens out.
// Pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "passes/blocks.h"

namespace quorlen {

struct RewriteResult {
  std::vector<BlockKind> openedKinds;  // in the order of the table of block kinds
  bool isBlockEnd = false;             // the line is exactly "End"
  std::string text;                    // the rewritten line (when not a block end)
  std::optional<std::string> echo;     // a line to print on the console before writing
};

RewriteResult rewriteStatement(std::string_view line);

}  // namespace quorlen
