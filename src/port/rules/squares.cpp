// R² and r² written as text: the token table has R² and r² as results of a regression, which the
// longest match reads where the calculator has the variable R (or r) and ² as well. A program
// file's text cannot tell the two apart either, so both readings take them alike.
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

// The regression commands, after which R² and r² hold their results.
bool isRegression(TokenCode c) {
  switch (c) {
    case code::kCubicReg:
    case code::kQuartReg:
    case code::kLinRegABx:
    case code::kExpReg:
    case code::kLnReg:
    case code::kPwrReg:
    case code::kMedMed:
    case code::kQuadReg:
    case code::kLinRegAxB:
    case code::kSinReg:
    case code::kLogistic:
    case code::kLinRegTTest:
    case code::kLinRegTInt:
      return true;
    default:
      return false;
  }
}

struct Facts : RuleFacts {
  bool usesR = false;  // the program uses the variable R (or r) elsewhere
  bool usesSmallR = false;
  bool regression = false;  // the statement before was a regression command
  bool regressed = false;   // a regression command came before
};

void survey(Translation::State& s, std::span<const Lexeme> lexemes) {
  Facts& f = s.facts<Facts>(RuleId::kSquares);
  for (const Lexeme& x : lexemes) {
    f.usesR = f.usesR || x.is(code::kLetterR);
    f.usesSmallR = f.usesSmallR || x.is(code::kSmallR);
  }
}

// A regression's R² or r² is its result right after it, and later where the program keeps no
// value of its own in R (or r); otherwise it is the variable squared.
void before(Context& c) {
  Facts& f = c.state.facts<Facts>(RuleId::kSquares);
  const bool rightAfter = f.regression;
  f.regression = isRegression(c.st.command);
  f.regressed = f.regressed || f.regression;
  if (rightAfter || !c.st.ok) return;
  const std::size_t nodes = c.e.size();
  for (NodeId id = 0; id < nodes; ++id) {
    const Node n = c.e[id];
    if (n.kind != NodeKind::kName ||
        (n.code != code::kStatSmallR2 && n.code != code::kStatCapitalR2))
      continue;
    const bool big = n.code == code::kStatCapitalR2;
    if (f.regressed && !(big ? f.usesR : f.usesSmallR)) continue;
    Node letter;
    letter.kind = NodeKind::kName;
    letter.type = Type::kNumber;
    letter.code = big ? code::kLetterR : code::kSmallR;
    letter.text = "r";
    const NodeId kids[] = {c.e.add(std::move(letter))};
    Node square;
    square.kind = NodeKind::kPostfix;
    square.code = code::kSquare;
    square.type = Type::kNumber;
    const NodeId squared = c.e.add(std::move(square), kids);
    c.e[id] = Node(c.e[squared]);  // in its place, so that its parent holds it
    c.note(RuleId::kSquares);
  }
}

constexpr RuleExample kExamples[] = {
    {"πR²→A", "π*r^2→a\n"},
    {"Disp r²+1", "Disp r^2+1\n"},
    {"Prompt R:πR²→A", "Prompt r\nπ*r^2→a\n"},
};

}  // namespace

extern const Rule squares{
    .name = "squares",
    .does =
        "R² and r² (typed, or R and ² in a .8xp) are the variable squared, save right after a "
        "regression command, and after one in a program that keeps no value in R",
    .why =
        "the token table has R² and r² as a regression's results, which the text of R and ² "
        "reads as",
    .writes = "R² as R squared",
    .examples = kExamples,
    .survey = survey,
    .before = before,
};

}  // namespace quorlen::port::unit
