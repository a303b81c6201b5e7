// The window in which one unit is one pixel, on the target's screen.
//
// A TI-83 Plus program that draws pixel-exact sets its window to 95 × 63 pixels' worth of units
// (0→Xmin:94→Xmax:⁻62→Ymin:0→Ymax, or 0→Ymin:62→Ymax, or 1→ΔX …) so that Pt-On(, Line( and
// Circle( meet the pixels of Pxl-On( and Text(. The pixel commands of the translation keep their
// rows and columns, from the top left of the larger screen; so the window keeps its top left
// corner (Xmin, Ymax) and one pixel's units, and reaches across the target's screen: Xmax is
// Xmin + 158 units a pixel and Ymin is Ymax − 76 on the TI-89 (238 and 102 on the 240 × 128
// models).
//
// The first walk finds where a program sets the window with numbers: runs of stores of numbers to
// Xmin, Xmax, Ymin, Ymax, ΔX and ΔY with nothing between but what leaves the window alone and
// does not look at it (ClrDraw, AxesOff, FnOff, the modes …): no drawing, no jump or guard, no
// zoom and no other store to the window. Where a run leaves an axis of one pixel's units
// (a whole number of thousandths a pixel), the last store of the run that sets Xmax (Ymin) gets
// the target's value, and a ΔY that sets Ymax the value it gives. ΔX and ΔY, which the TI-89 sets
// through xmax and ymin, otherwise keep one pixel's units from the corner as the program has it.
#include <cstdlib>

#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

// The TI-83 Plus's graph screen: 95 × 63 pixels.
constexpr long kTi83XSpan = 94, kTi83YSpan = 62;

bool isWindowCode(TokenCode c) {
  return c == code::kXmin || c == code::kXmax || c == code::kYmin || c == code::kYmax ||
         c == code::kDeltaX || c == code::kDeltaY;
}

// A number as thousandths: "94" is 94000, ".5" 500; nothing for more than three decimals or
// more digits than a window takes.
std::optional<long> thousandths(std::string_view digits) {
  long whole = 0, part = 0;
  int decimals = -1, count = 0;
  for (char ch : digits) {
    if (ch == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (ch < '0' || ch > '9' || ++count > 9) return std::nullopt;
    if (decimals < 0) {
      whole = whole * 10 + (ch - '0');
    } else if (++decimals <= 3) {
      part = part * 10 + (ch - '0');
    } else if (ch != '0') {
      return std::nullopt;
    }
  }
  if (count == 0) return std::nullopt;
  for (int d = std::max(decimals, 0); d < 3; ++d) part *= 10;
  return whole * 1000 + part;
}

// The thousandths as the TI-89 writes a number: "158", "−76", "15.8".
NodeId numberNode(Context& c, long milli) {
  const long magnitude = std::labs(milli);
  std::string digits = std::to_string(magnitude / 1000);
  if (const long part = magnitude % 1000; part != 0) {
    std::string decimals = std::to_string(1000 + part).substr(1);
    while (decimals.back() == '0') decimals.pop_back();
    digits += "." + decimals;
  }
  const NodeId n = c.number(std::move(digits));
  if (milli >= 0) return n;
  Node negate;
  negate.kind = NodeKind::kUnary;
  negate.op = Op::kNegate;
  negate.type = Type::kNumber;
  const NodeId kids[] = {n};
  return c.e.add(std::move(negate), kids);
}

// A store of a number to the window: `[⁻]N→Xmin` and the like, as lexemes.
struct Store {
  TokenCode to = 0;
  std::optional<long> milli;  // the number, where it is one a window takes
};

std::optional<Store> windowStore(std::span<const Lexeme> x) {
  const std::size_t n = x.size();
  if (n < 3 || n > 4 || x[n - 2].kind != LexKind::kStore || !isWindowCode(x[n - 1].code) ||
      x[n - 3].kind != LexKind::kNumber || (n == 4 && x[0].kind != LexKind::kNegate)) {
    return std::nullopt;
  }
  Store s{x[n - 1].code, thousandths(x[n - 3].text)};
  if (s.milli && n == 4) *s.milli = -*s.milli;
  return s;
}

// What the translation writes for a store of a number to the window.
struct Decision {
  enum class Kind : std::uint8_t { kAsWritten, kValue };
  Kind kind = Kind::kAsWritten;
  TokenCode to = 0;  // kValue: the variable it stores (Xmax, Ymin or Ymax)
  long milli = 0;    // kValue: the value, for the target
};

struct Facts : RuleFacts {
  std::vector<Decision> decisions;  // one for each store of a number to the window, in order
  std::size_t next = 0;             // of the second walk
  Decision current;                 // the statement's, when it is such a store
  // The run of the first walk: where it began in `decisions`, and the statement before was a
  // guard (its statement may be skipped).
  std::size_t runBegin = 0;
  bool guarded = false;
  std::vector<Store> run;
};

Facts& facts(Translation::State& s) {
  return s.facts<Facts>(RuleId::kWindow);
}

// One pixel's units of an axis, when it has one of 0.001, 0.002 … units a pixel.
std::optional<long> pixelUnits(std::optional<long> low, std::optional<long> high, long span) {
  if (!low || !high || *high <= *low || (*high - *low) % span != 0) return std::nullopt;
  return (*high - *low) / span;
}

// The run ends: the stores that make its axes one pixel's units take the target's values.
void endRun(Translation::State& state) {
  Facts& f = facts(state);
  const ModelFacts& model = modelFacts(state.options.model);
  std::optional<long> xmin, xmax, ymin, ymax;
  std::size_t setsXmax = 0, setsYmin = 0, setsYmax = 0;  // 1 + index in the run
  for (std::size_t i = 0; i < f.run.size(); ++i) {
    const Store& s = f.run[i];
    switch (s.to) {
      case code::kXmin:
        xmin = s.milli;
        break;
      case code::kXmax:
        xmax = s.milli;
        setsXmax = i + 1;
        break;
      case code::kYmin:
        ymin = s.milli;
        setsYmin = i + 1;
        break;
      case code::kYmax:
        ymax = s.milli;
        setsYmax = i + 1;
        break;
      // ΔX and ΔY keep Xmin and Ymin and set Xmax and Ymax on the TI-83 Plus.
      case code::kDeltaX:
        xmax = xmin && s.milli ? std::optional<long>(*xmin + kTi83XSpan * *s.milli) : std::nullopt;
        setsXmax = i + 1;
        break;
      case code::kDeltaY:
        ymax = ymin && s.milli ? std::optional<long>(*ymin + kTi83YSpan * *s.milli) : std::nullopt;
        setsYmax = i + 1;
        break;
      default:
        break;
    }
  }
  auto decide = [&](std::size_t at, TokenCode to, long milli) {
    f.decisions[f.runBegin + at - 1] = Decision{Decision::Kind::kValue, to, milli};
  };
  if (const std::optional<long> unit = pixelUnits(xmin, xmax, kTi83XSpan); unit && setsXmax) {
    decide(setsXmax, code::kXmax, *xmin + model.pixelXmax() * *unit);
  }
  if (const std::optional<long> unit = pixelUnits(ymin, ymax, kTi83YSpan); unit && setsYmin) {
    decide(setsYmin, code::kYmin, *ymax + model.pixelYmin() * *unit);
    if (f.run[setsYmax - 1].to == code::kDeltaY) decide(setsYmax, code::kYmax, *ymax);
  }
  f.run.clear();
  f.runBegin = f.decisions.size();
}

// Statements that may stand between the stores of one run: they neither draw nor read, jump,
// guard or zoom (clearing, the axes, the modes, a store to Xscl or Yscl).
bool keepsRun(std::span<const Lexeme> x) {
  if (x.empty()) return true;
  const std::size_t n = x.size();
  if (n >= 2 && x[n - 2].kind == LexKind::kStore &&
      (x[n - 1].is(code::kXscl) || x[n - 1].is(code::kYscl))) {
    return true;  // →Xscl, →Yscl
  }
  switch (x[0].code) {
    case code::kClrDraw:
    case code::kClrHome:
    case code::kFnOn:
    case code::kFnOff:
    case code::kPlotsOn:
    case code::kPlotsOff:
    case code::kAxesOn:
    case code::kAxesOff:
    case code::kGridOn:
    case code::kGridOff:
    case code::kCoordOn:
    case code::kCoordOff:
    case code::kLabelOn:
    case code::kLabelOff:
    case code::kExprOn:
    case code::kExprOff:
    case code::kRadian:
    case code::kDegree:
    case code::kNormal:
    case code::kFloat:
    case code::kFunc:
      return n == 1;
    default:
      return false;
  }
}

void survey(Translation::State& state, std::span<const Lexeme> x) {
  Facts& f = facts(state);
  const bool guarded = f.guarded;
  const TokenCode k = x.empty() ? 0 : x[0].code;
  f.guarded = k == code::kIf || k == code::kIsGreater || k == code::kDsLess;
  if (const std::optional<Store> s = windowStore(x)) {
    f.decisions.emplace_back();
    if (guarded || !s->milli) {
      endRun(state);  // this store may not run, or is no number a run takes: a run of its own
      f.runBegin = f.decisions.size();
      return;
    }
    f.run.push_back(*s);
    return;
  }
  if (guarded || !keepsRun(x)) endRun(state);
}

std::string_view ti89Name(TokenCode c) {
  switch (c) {
    case code::kXmin:
      return "xmin";
    case code::kXmax:
      return "xmax";
    case code::kYmin:
      return "ymin";
    default:
      return "ymax";
  }
}

NodeId windowName(Context& c, TokenCode which) {
  return c.name(std::string(ti89Name(which)), Type::kNumber);
}

// `xmin+158*v`: `v` units a pixel from the left.
NodeId fromCorner(Context& c, TokenCode corner, long pixels, NodeId v) {
  const NodeId step = c.integer(v) == 1 ? c.number(std::labs(pixels))
                                        : c.binary(Op::kTimes, c.number(std::labs(pixels)), v);
  return c.binary(pixels < 0 ? Op::kMinus : Op::kPlus, windowName(c, corner), step);
}

// Every statement of the second walk comes here, whoever writes it: each store of a number to
// the window takes its decision in turn.
void before(Context& c) {
  Facts& f = facts(c.state);
  if (!f.run.empty()) endRun(c.state);  // the last run of the first walk ends with the program
  f.current = Decision{};
  if (windowStore(c.state.lexemes) && f.next < f.decisions.size()) {
    f.current = f.decisions[f.next++];
  }
}

bool statement(Context& c) {
  if (c.st.command != 0 || c.st.args.size() != 1 || !c.st.target) return false;
  const TokenCode to = c.e[*c.st.target].kind == NodeKind::kName ? c.e[*c.st.target].code : 0;
  if (!isWindowCode(to)) return false;
  const std::string arrow(c.arrow());
  if (const Decision d = facts(c.state).current; d.kind == Decision::Kind::kValue) {
    c.emit(c.print(numberNode(c, d.milli)) + arrow + std::string(ti89Name(d.to)));
    c.note(RuleId::kWindow);
    return true;
  }
  if (to != code::kDeltaX && to != code::kDeltaY) return false;
  const ModelFacts& model = modelFacts(c.state.options.model);
  const NodeId v = value(c, c.st.args[0]);
  if (to == code::kDeltaX) {
    c.emit(c.print(fromCorner(c, code::kXmin, model.pixelXmax(), v)) + arrow + "xmax");
  } else {
    // The TI-83 Plus keeps Ymin and sets Ymax; the top then stays where it set it.
    c.emit(c.print(fromCorner(c, code::kYmin, kTi83YSpan, v)) + arrow + "ymax");
    const Node& n = c.e[unwrapped(c, v)];
    const bool plain = n.kind == NodeKind::kNumber || n.kind == NodeKind::kName ||
                       (n.kind == NodeKind::kUnary && n.op == Op::kNegate &&
                        c.e[c.e.child(unwrapped(c, v), 0)].kind == NodeKind::kNumber);
    // What ΔY reads is evaluated once: else the units a pixel come from the window just set.
    const NodeId bottom =
        plain ? fromCorner(c, code::kYmax, model.pixelYmin(), v)
              : c.binary(Op::kMinus, windowName(c, code::kYmax),
                         c.binary(Op::kDivide,
                                  c.binary(Op::kTimes, c.number(-model.pixelYmin()),
                                           c.binary(Op::kMinus, windowName(c, code::kYmax),
                                                    windowName(c, code::kYmin))),
                                  c.number(kTi83YSpan)));
    c.emit(c.print(bottom) + arrow + "ymin");
  }
  c.note(RuleId::kWindow);
  return true;
}

constexpr RuleExample kExamples[] = {
    {"0→Xmin:94→Xmax:⁻62→Ymin:0→Ymax", "0→xmin\n158→xmax\n−76→ymin\n0→ymax\n"},
    // y upwards: the top stays at 62, so Pt-On(X,62-R) is still pixel row R
    {"AxesOff:0→Xmin:0→Ymin:94→Xmax:62→Ymax",
     "setGraph(\"Axes\",\"Off\")\n0→xmin\n−14→ymin\n158→xmax\n62→ymax\n"},
    // the origin in the middle, Xmax first, and a statement between that leaves the window
    {"47→Xmax:⁻47→Xmin:ClrDraw:31→Ymax:⁻31→Ymin",
     "111→xmax\n−47→xmin\nClrDraw\n31→ymax\n−45→ymin\n"},
    // the last store of a run is the one that counts
    {"0→Xmin:47→Xmax:94→Xmax", "0→xmin\n47→xmax\n158→xmax\n"},
    // a drawing ends a run: what it drew took the window set before it
    {"0→Xmin:94→Xmax:Pt-On(X,1):188→Xmax", "0→xmin\n158→xmax\nPtOn x,1\n188→xmax\n"},
    // ΔX and ΔY set from the corner
    {"0→Xmin:1→ΔX:0→Ymin:1→ΔY", "0→xmin\n158→xmax\n−14→ymin\n62→ymax\n"},
    {"1→ΔX", "xmin+158→xmax\n"},
    {"D→ΔX:.5→ΔY", "xmin+158*d→xmax\nymin+62*.5→ymax\nymax-76*.5→ymin\n"},
    {"2R→ΔY", "ymin+62*(2*r)→ymax\nymax-76*(ymax-ymin)/62→ymin\n"},
    // two pixels a unit, and a tenth of one
    {"0→Xmin:188→Xmax", "0→xmin\n316→xmax\n"},
    {"⁻4.7→Xmin:4.7→Xmax:⁻3.1→Ymin:3.1→Ymax", "−4.7→xmin\n11.1→xmax\n−4.5→ymin\n3.1→ymax\n"},
    // the 240 × 128 models
    {"0→Xmin:94→Xmax:⁻62→Ymin:0→Ymax",
     "0→xmin\n238→xmax\n−102→ymin\n0→ymax\n",
     {},
     {},
     true,
     Model::kTi92Plus},
    {"0→Xmin:1→ΔX:0→Ymin:62→Ymax",
     "0→xmin\n238→xmax\n−40→ymin\n62→ymax\n",
     {},
     {},
     true,
     Model::kVoyage200},
    // must not apply: no pixel's units (95 wide, 0…63), a window set only in part, or one whose
    // stores a jump, a guard or a zoom parts
    {"0→Xmin:95→Xmax:0→Ymin:63→Ymax", "0→xmin\n95→xmax\n0→ymin\n63→ymax\n", {}, {}, false},
    {"94→Xmax:⁻62→Ymin", "94→xmax\n−62→ymin\n", {}, {}, false},
    {"0→Xmin:Lbl A:94→Xmax", "0→xmin\nLbl a\n94→xmax\n", {}, {}, false},
    {"0→Xmin:If A:94→Xmax", "0→xmin\nIf a≠0\n94→xmax\n", {}, {}, false},
    {"0→Xmin:ZStandard:94→Xmax", "0→xmin\nZoomStd\n94→xmax\n", {}, {}, false},
    {"0→Xmin:A→Xmax:X+ΔX→X", "0→xmin\na→xmax\nx+Δx→x\n", {}, {}, false},
};

}  // namespace

extern const Rule window{
    .name = "window",
    .does =
        "a window of one unit a pixel (`0→Xmin`, `94→Xmax`, `⁻62→Ymin`, `0→Ymax`, `0…62`, "
        "`1→ΔX` …) reaches across the target's screen from its top left corner, so that points "
        "and lines meet the pixels again; `ΔX` and `ΔY` are set through `xmax` and `ymin`",
    .why =
        "the TI-89's graph screen is 159 × 77 pixels (the TI-92 Plus's and Voyage 200's 239 × "
        "103), where the TI-83 Plus's 95 × 63 window stretches its points away from the pixels "
        "of PxlOn and PxlText",
    .writes = "the window of one unit a pixel on the target's screen",
    .examples = kExamples,
    .survey = survey,
    .before = before,
    .statement = statement,
};

}  // namespace quorlen::port::unit
