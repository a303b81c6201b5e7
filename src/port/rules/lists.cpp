// Lists and matrices by their TI-89 names, elements in brackets.
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

NodeId rewrite(Context& c, NodeId id) {
  const Node& n = c.e[id];
  if (n.kind == NodeKind::kIndex ||
      (n.kind == NodeKind::kName && n.code != 0 &&
       ((n.code >= code::kList1 && n.code <= code::kList6) || n.code == code::kListName ||
        (n.code >= code::kMatrixA && n.code <= code::kMatrixJ)))) {
    c.note(RuleId::kLists);
  }
  return id;
}

// Typed L1 to L6 name the TI-89's l1 to l6 as they are (the TI-89 reads names without regard to
// case); only an element L1(I), a named list or a matrix need the translation. (L₁ to L₆ and ʟ
// have no TI-89 byte.)
bool exactAlreadyRight(std::string_view s, bool typedText) {
  if (!typedText || s.find('[') != std::string_view::npos ||
      s.find("|L") != std::string_view::npos || s.find("\xE2\x82") != std::string_view::npos ||
      s.find("\xCA\x9F") != std::string_view::npos) {
    return false;
  }
  for (std::size_t at = s.find('L'); at != std::string_view::npos; at = s.find('L', at + 1)) {
    if (at + 2 < s.size() && s[at + 1] >= '1' && s[at + 1] <= '6' && s[at + 2] == '(') {
      return false;
    }
  }
  return true;
}

constexpr RuleExample kExamples[] = {
    {"L₁(I)", "l1[i]\n"},
    {"L₁(I)+L₆→ʟSCORE", "l1[i]+l6→lscore\n"},
    {"ʟHIST(2)→[A](R,C)", "lhist[2]→mata[r,c]\n"},
    {"Disp \"L [A]\"", "Disp \"     L [A]\"\n", {}, {}, false},  // never inside strings
};

// The tokens of the table's "rule" kind that it writes.
constexpr TokenCode kTokens[] = {code::kListName};

}  // namespace

extern const Rule lists{
    .name = "lists",
    .does =
        "`L₁`–`L₆` (`L1` typed) → `l1`–`l6`, `ʟNAME` → `lname`, elements and matrices in "
        "brackets",
    .why =
        "the TI-89 has no list tokens: its lists are variables, and an element is written "
        "with brackets",
    .writes = "lists and matrices by their TI-89 names, elements in brackets",
    .examples = kExamples,
    .tokens = kTokens,
    .rewrite = rewrite,
    .exactAlreadyRight = exactAlreadyRight,
};

}  // namespace quorlen::port::unit
