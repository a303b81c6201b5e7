// Graph commands in their TI-89 form.
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

// The node stays as it is; the call is only noted as this rule's work.
NodeId rewrite(Context& c, NodeId id) {
  if (isCode(c, id, code::kPxlTest)) c.note(RuleId::kGraph);
  return id;
}

// Each case only builds the line, and the note and the output come once at the end, so an early
// return of false leaves no line behind. A statement without a command, or with another one, ends
// in the default.
bool statement(Context& c) {
  const TokenCode k = c.st.command;
  std::string line;
  switch (k) {
    case code::kAxesOff:
      line = "setGraph(\"Axes\",\"Off\")";
      break;
    case code::kAxesOn:
      line = "setGraph(\"Axes\",\"On\")";
      break;
    case code::kGridOff:
      line = "setGraph(\"Grid\",\"Off\")";
      break;
    case code::kGridOn:
      line = "setGraph(\"Grid\",\"On\")";
      break;
    case code::kZStandard:
      line = "ZoomStd";
      break;
    case code::kDispGraph:
      line = "DispG";
      break;
    case code::kLine:
      line = "Line " + joinArguments(c, 0);
      break;
    case code::kCircle:
      line = "Circle " + joinArguments(c, 0);
      break;
    case code::kPxlOn:
      line = "PxlOn " + joinArguments(c, 0);
      break;
    case code::kPxlOff:
      line = "PxlOff " + joinArguments(c, 0);
      break;
    case code::kPxlChange:
      line = "PxlChg " + joinArguments(c, 0);
      break;
    case code::kHorizontal:
      line = "LineHorz " + joinArguments(c, 0);
      break;
    case code::kVertical:
      line = "LineVert " + joinArguments(c, 0);
      break;
    case code::kStorePic:
    case code::kRecallPic: {
      // The number becomes part of the picture's name, so it must be known here and lie in 0 to 9:
      // StorePic 1 gives StoPic pic1, while StorePic 10 or a missing number returns false.
      const std::optional<long> n = c.st.args.size() == 1 ? c.integer(c.st.args[0]) : std::nullopt;
      if (!n || *n < 0 || *n > 9) return false;
      line = (k == code::kStorePic ? "StoPic pic" : "RclPic pic") + std::to_string(*n);
      break;
    }
    case code::kPtOn:
    case code::kPtOff:
    case code::kPtChange: {
      // Without both coordinates there is no point to write.
      if (c.st.args.size() < 2) return false;
      line = k == code::kPtOn ? "PtOn " : k == code::kPtOff ? "PtOff " : "PtChg ";
      line += c.print(value(c, c.st.args[0])) + "," + c.print(value(c, c.st.args[1]));
      // An argument that is no known integer compares unequal to 1 too, so it warns as well.
      // Pt-On(X,Y,1) gives PtOn x,y silently; with 2 the line is the same, plus the warning.
      if (c.st.args.size() >= 3 && c.integer(c.st.args[2]) != 1) {
        c.warn(RuleId::kGraph, "the TI-89 draws every point as a dot: the mark is lost");
      }
      break;
    }
    default:
      return false;
  }
  c.note(RuleId::kGraph);
  c.emit(std::move(line));
  return true;
}

// Pt-On( and Pt-Off( become PtOn and PtOff in the exact conversion too; a mark gets its own
// warning.
bool exactAlreadyRight(std::string_view s, bool) {
  // Looks only at the start, whatever the arguments are; Pt-Change( does not match.
  return s.starts_with("Pt-On(") || s.starts_with("Pt-Off(");
}

// The third row leaves its parenthesis open, as the calculator allows at the end of a statement,
// and gives the warning's text in full.
constexpr RuleExample kExamples[] = {
    {"Pxl-On(5,10)", "PxlOn 5,10\n"},
    {"StorePic 1:RecallPic 2", "StoPic pic1\nRclPic pic2\n"},
    {"Pt-On(X,Y,2",
     "PtOn x,y\n",
     {},
     "1: the TI-89 draws every point as a dot: the mark is lost [graph]\n"},
    {"StorePic 10", "StorePic 10\n", {}, {}, false},  // a picture number that is not 0-9
};

// The tokens of the table's "rule" kind that it writes.
constexpr TokenCode kTokens[] = {
    code::kZStandard, code::kStorePic, code::kRecallPic,  code::kLine,      code::kVertical,
    code::kPtOn,      code::kPtOff,    code::kPtChange,   code::kPxlOn,     code::kPxlOff,
    code::kPxlChange, code::kCircle,   code::kHorizontal, code::kDispGraph, code::kAxesOn,
    code::kAxesOff,   code::kGridOn,   code::kGridOff};

}  // namespace

// A const object at namespace scope is local to its source file unless declared extern. The
// members left out, such as .survey and .before, take their defaults: this rule keeps nothing
// between statements.
extern const Rule graph{
    .name = "graph",
    .does =
        "`AxesOff`/`GridOn`… → `setGraph(…)`, `ZStandard` → `ZoomStd`, `DispGraph` → "
        "`DispG`, `Line(`, `Circle(`, `Pxl-`, `Pt-`, `Horizontal`, `Vertical`, `StorePic`, "
        "`RecallPic`",
    .why =
        "the TI-89 names its graph commands otherwise and takes their arguments without "
        "parentheses",
    .writes = "graph commands in their TI-89 form",
    .examples = kExamples,
    .tokens = kTokens,
    .rewrite = rewrite,
    .statement = statement,
    .exactAlreadyRight = exactAlreadyRight,
};

}  // namespace quorlen::port::unit
