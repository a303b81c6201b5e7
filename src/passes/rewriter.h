// The statement rewriter: one work-file line in, its TI-89 form and block facts out. Pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorlen {

struct RewriteResult {
  std::vector<std::string> openedKinds;  // "THEN", "FOR", "WHILE", "REPEAT", in order
  bool isBlockEnd = false;               // the line is exactly "End"
  std::string text;                      // the rewritten line (when not a block end)
  std::optional<std::string> echo;       // a line to print on the console before writing
};

RewriteResult rewriteStatement(std::string_view line);

}  // namespace quorlen
