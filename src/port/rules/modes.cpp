// Modes: a translated program shows its numbers as the TI-83 Plus did, and the TI-83 Plus's mode
// commands set the TI-89's modes.
//
// The TI-89 starts in AUTO, where 5/9*(F-32), √ and π show exactly, and with 6 digits; the
// TI-83 Plus always shows decimals, up to 10 digits. So a program that shows a number sets
// "Exact/Approx" to APPROXIMATE and "Display Digits" to FLOAT 10 first, keeping the user's
// settings in the locals approx83 and digits83, and gives them back wherever it ends: before
// every Stop and Return, and at the end. A program with a Fix or Float of its own keeps the
// digits it set, as the TI-83 Plus does. The mode commands stay set when the program ends, as
// they do on the TI-83 Plus.
#include "port/parser.h"
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

struct ModeCommand {
  TokenCode code;
  std::string_view mode;
  std::string_view value;
};

constexpr ModeCommand kModeCommands[] = {
    {code::kFloat, "Display Digits", "FLOAT 10"},
    {code::kNormal, "Exponential Format", "NORMAL"},
    {code::kSci, "Exponential Format", "SCIENTIFIC"},
    {code::kEng, "Exponential Format", "ENGINEERING"},
    {code::kRadian, "Angle", "RADIAN"},
    {code::kDegree, "Angle", "DEGREE"},
    {code::kComplexReal, "Complex Format", "REAL"},         // Real
    {code::kComplexRect, "Complex Format", "RECTANGULAR"},  // a+b𝑖
    {code::kComplexPolar, "Complex Format", "POLAR"},       // r𝑒^θ𝑖
    {code::kFunc, "Graph", "FUNCTION"},
    {code::kParam, "Graph", "PARAMETRIC"},
    {code::kPolar, "Graph", "POLAR"},
    {code::kSeqMode, "Graph", "SEQUENCE"},  // Seq
};

constexpr TokenCode kTokens[] = {
    code::kFix,    code::kFloat,  code::kNormal,      code::kSci,         code::kEng,
    code::kRadian, code::kDegree, code::kComplexReal, code::kComplexRect, code::kComplexPolar,
    code::kFunc,   code::kParam,  code::kPolar,       code::kSeqMode};

const ModeCommand* modeCommand(TokenCode code) {
  for (const ModeCommand& m : kModeCommands) {
    if (m.code == code) return &m;
  }
  return nullptr;
}

struct Facts : RuleFacts {
  bool seenStatement = false;
  bool firstSetsDigits = false;
  bool setsDigits = false;
  bool showsNumbers = false;
  // Decided between the walks: which settings the program gives back where it ends.
  bool keepsApprox = false;
  bool keepsDigits = false;
};

Facts& facts(Translation::State& s) {
  return s.facts<Facts>(RuleId::kModes);
}

bool isCommand(const Lexeme& x, TokenCode code) {
  return x.kind == LexKind::kOther && x.code == code;
}

// Whether the items [from, end) of a Disp, Output(, Text( or Pause hold anything but strings.
bool showsNumber(Translation::State& s, std::span<const Lexeme> x, std::size_t pos,
                 std::size_t firstItem) {
  for (std::size_t item = 0; pos < x.size(); ++item) {
    if (x[pos].kind == LexKind::kClose) break;
    s.expression.clear();
    const ParseResult r = parseExpression(x, pos, s.expression);
    if (item >= firstItem && s.expression[r.node].type != Type::kString) return true;
    if (pos >= x.size() || x[pos].kind != LexKind::kComma) break;
    ++pos;
  }
  return false;
}

void survey(Translation::State& s, std::span<const Lexeme> x) {
  if (x.empty()) return;
  Facts& f = facts(s);
  const bool digits = isCommand(x[0], code::kFix) || isCommand(x[0], code::kFloat);
  if (!f.seenStatement) f.firstSetsDigits = digits;
  f.seenStatement = true;
  f.setsDigits = f.setsDigits || digits;
  if (f.showsNumbers || x[0].kind != LexKind::kOther) return;
  switch (x[0].code) {
    case code::kDisp:
    case code::kPause:
      f.showsNumbers = showsNumber(s, x, 1, 0);
      break;
    case code::kOutput:
      f.showsNumbers = showsNumber(s, x, 1, 2);
      break;
    case code::kText:
      f.showsNumbers = showsNumber(s, x, 1, 2);
      break;
    default:
      break;
  }
}

void prologue(Translation::State& s, Prologue& p) {
  Facts& f = facts(s);
  if (!f.showsNumbers) return;
  f.keepsApprox = true;
  p.locals.emplace_back("approx83");
  p.lines.push_back("setMode(\"Exact/Approx\",\"APPROXIMATE\")" + std::string(p.arrow) +
                    "approx83");
  if (!f.setsDigits) {
    f.keepsDigits = true;
    p.locals.emplace_back("digits83");
    p.lines.push_back("setMode(\"Display Digits\",\"FLOAT 10\")" + std::string(p.arrow) +
                      "digits83");
  } else if (!f.firstSetsDigits) {
    p.lines.emplace_back("setMode(\"Display Digits\",\"FLOAT 10\")");
  }
}

bool statement(Context& c) {
  const TokenCode k = c.st.command;
  if (k == code::kStop || k == code::kReturn) {
    if (!restoreModes(c.state, c.out)) return false;
    c.emit(k == code::kStop ? "Stop" : "Return");
    c.note(RuleId::kModes);
    return true;
  }
  std::string mode;
  std::string value;
  if (k == code::kFix) {
    const std::optional<long> n = c.st.args.size() == 1 ? c.integer(c.st.args[0]) : std::nullopt;
    if (!n || *n < 0 || *n > 9) {
      c.emit(c.escape(c.text));
      c.warn(RuleId::kModes, "Fix takes a count of digits from 0 to 9 here; left as written");
      return true;
    }
    mode = "Display Digits";
    value = "FIX " + std::to_string(*n);
  } else if (const ModeCommand* m = modeCommand(k); m != nullptr && c.st.args.empty()) {
    mode = m->mode;
    value = m->value;
  } else {
    return false;
  }
  c.emit("setMode(\"" + mode + "\",\"" + value + "\")");
  c.note(RuleId::kModes);
  return true;
}

void epilogue(Translation::State& s, std::vector<std::string>& out) {
  if (endReachable(s)) restoreModes(s, out);
}

// A Stop or Return gets the restore in both conversions' eyes: only the mode commands are
// something the exact conversion leaves wrong.
bool exactAlreadyRight(std::string_view statement, bool) {
  return statement.starts_with("Stop") || statement.starts_with("Return");
}

constexpr RuleExample kExamples[] = {
    {"Fix 2", "setMode(\"Display Digits\",\"FIX 2\")\n"},
    {"Radian:Degree", "setMode(\"Angle\",\"RADIAN\")\nsetMode(\"Angle\",\"DEGREE\")\n"},
    {"Float:Sci:a+b𝑖:Param",
     "setMode(\"Display Digits\",\"FLOAT 10\")\nsetMode(\"Exponential Format\",\"SCIENTIFIC\")\n"
     "setMode(\"Complex Format\",\"RECTANGULAR\")\nsetMode(\"Graph\",\"PARAMETRIC\")\n"},
    {"Stop", "setMode(\"Exact/Approx\",approx83)\nsetMode(\"Display Digits\",digits83)\nStop\n",
     "Disp A"},
    {"Return", "setMode(\"Exact/Approx\",approx83)\nReturn\n", "Disp A:Fix 3"},
    // A program that shows no number changes no setting.
    {"Stop", "Stop\n", "Disp \"HI\"", {}, false},
    {"Fix A",
     "Fix A\n",
     {},
     "1: Fix takes a count of digits from 0 to 9 here; left as written [modes]\n",
     false},
};

}  // namespace

extern const Rule modes{
    .name = "modes",
    .does =
        "a program that shows numbers sets `\"Exact/Approx\"` to `APPROXIMATE` and "
        "`\"Display Digits\"` to `FLOAT 10` at its start and gives the user's settings back "
        "wherever it ends; `Fix n`, `Float`, `Radian`, `Degree`, `Real`, `a+b𝑖` and the other "
        "mode commands become `setMode(…)`",
    .why =
        "the TI-89 starts in AUTO with 6 digits, where fractions, π and √ show exactly; the "
        "TI-83 Plus shows up to 10 decimal digits, and the TI-89 has none of its mode "
        "commands",
    .writes = "set the TI-89's modes as the TI-83 Plus has them",
    .examples = kExamples,
    .tokens = kTokens,
    .survey = survey,
    .prologue = prologue,
    .statement = statement,
    .epilogue = epilogue,
    .exactAlreadyRight = exactAlreadyRight,
};

}  // namespace quorlen::port::unit

namespace quorlen::port {

bool restoreModes(Translation::State& s, std::vector<std::string>& out) {
  const auto& f = unit::facts(s);
  if (f.keepsApprox) out.emplace_back("setMode(\"Exact/Approx\",approx83)");
  if (f.keepsDigits) out.emplace_back("setMode(\"Display Digits\",digits83)");
  return f.keepsApprox || f.keepsDigits;
}

}  // namespace quorlen::port
