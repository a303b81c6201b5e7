// Statistics: 1-Var Stats, 2-Var Stats, the regressions and their results, ClrList.
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

// The TI-89's name of a regression, or empty.
std::string_view regression(TokenCode command) {
  switch (command) {
    case code::kLinRegAxB:
    case code::kLinRegABx:
      return "LinReg";
    case code::kExpReg:
      return "ExpReg";
    case code::kLnReg:
      return "LnReg";
    case code::kPwrReg:
      return "PowerReg";
    case code::kMedMed:
      return "MedMed";
    case code::kQuadReg:
      return "QuadReg";
    case code::kCubicReg:
      return "CubicReg";
    case code::kQuartReg:
      return "QuartReg";
    case code::kSinReg:
      return "SinReg";
    case code::kLogistic:
      return "Logistic";
    default:
      return {};
  }
}

// Whether r² of the regression is the square of its correlation.
bool linear(TokenCode command) {
  return command == code::kLinRegAxB || command == code::kLinRegABx || command == code::kExpReg ||
         command == code::kLnReg || command == code::kPwrReg;
}

struct Facts : RuleFacts {
  bool readsResults = false;  // the program reads a result of a statistics command
  // The lists of the last statistics command before this statement, as TI-89 text (empty:
  // unknown), and the regression last run (0: none).
  std::string x, y, freq;
  TokenCode lastRegression = 0;
  bool ran = false;  // a statistics command came before
};

// A program file's text spells the results a–e, n and r as the small letters, which the
// TI-83 Plus has as no variables: there they are the results. Their result, or 0.
TokenCode resultOfLetter(TokenCode c, Reading reading) {
  if (reading != Reading::kProgramFile || !isSmallLetterCode(c)) return 0;
  const char letter = static_cast<char>('a' + (c - code::kSmallA) - (c >= code::kSmallL ? 1 : 0));
  if (letter >= 'a' && letter <= 'e') return static_cast<TokenCode>(code::kStatA + (letter - 'a'));
  return letter == 'n' ? code::kStatN : letter == 'r' ? code::kStatR : 0;
}

bool isResult(TokenCode c) {
  return (c >= code::kStatRegEq && c <= code::kStatE) || c == code::kStatSmallR2 ||
         c == code::kStatCapitalR2;
}

void survey(Translation::State& s, std::span<const Lexeme> lexemes) {
  Facts& f = s.facts<Facts>(RuleId::kStatistics);
  for (const Lexeme& x : lexemes) {
    if (x.kind == LexKind::kName &&
        (isResult(x.code) || resultOfLetter(x.code, s.options.reading) != 0)) {
      f.readsResults = true;
    }
  }
}

// A result read: how the TI-89 gets it, from the lists (X, Y, F in the template) where they are
// known, else its system variable.
struct Result {
  TokenCode code;
  std::string_view lists;      // with the lists
  std::string_view frequency;  // with the lists and a frequency list
  std::string_view system;     // the TI-89's system variable, or empty
};

constexpr Result kResults[] = {
    {code::kStatN, "dim(X)", "sum(F)", "nStat"},
    {code::kStatMeanX, "mean(X)", "mean(X,F)", ""},  // x̄ and ȳ: no TI-89 character
    {code::kStatSumX, "sum(X)", "sum(X*F)", "\xCE\xA3x"},
    {code::kStatSumX2, "sum(X^2)", "sum(X^2*F)", "\xCE\xA3x\xC2\xB2"},
    {code::kStatSx, "stdDev(X)", "stdDev(X,F)", "Sx"},
    {code::kStatSigmaX, "", "", "\xCF\x83x"},
    {code::kStatMinX, "min(X)", "min(X)", "minX"},
    {code::kStatMaxX, "max(X)", "max(X)", "maxX"},
    {code::kStatMinY, "min(Y)", "min(Y)", "minY"},
    {code::kStatMaxY, "max(Y)", "max(Y)", "maxY"},
    {code::kStatMeanY, "mean(Y)", "mean(Y,F)", ""},  // ȳ
    {code::kStatSumY, "sum(Y)", "sum(Y*F)", "\xCE\xA3y"},
    {code::kStatSumY2, "sum(Y^2)", "sum(Y^2*F)", "\xCE\xA3y\xC2\xB2"},
    {code::kStatSy, "stdDev(Y)", "stdDev(Y,F)", "Sy"},
    {code::kStatSigmaY, "", "", "\xCF\x83y"},
    {code::kStatSumXY, "sum(X*Y)", "sum(X*Y*F)", "\xCE\xA3xy"},
    {code::kStatMed, "median(X)", "median(X,F)", "medStat"},
    {code::kStatQ1, "", "", "q1"},
    {code::kStatQ3, "", "", "q3"},
};

std::string filled(std::string_view form, const Facts& f) {
  std::string out;
  for (char ch : form) {
    if (ch == 'X') {
      out += f.x;
    } else if (ch == 'Y') {
      out += f.y;
    } else if (ch == 'F') {
      out += f.freq;
    } else {
      out += ch;
    }
  }
  return out;
}

// The TI-89 text of a result, or empty with a warning.
std::string resultText(Context& c, TokenCode code) {
  const Facts& f = c.state.facts<Facts>(RuleId::kStatistics);
  const TokenCode reg = f.lastRegression;
  if (code == code::kStatRegEq) return "regEq(x)";
  if (code == code::kStatR) return "corr";
  if (code == code::kStatSmallR2 || code == code::kStatCapitalR2) {
    if (reg != 0 && linear(reg)) return "corr^2";
    c.warn(RuleId::kStatistics,
           "the R² of this regression has no TI-89 spelling in a program; left as written");
    return {};
  }
  if (code >= code::kStatA && code <= code::kStatE) {
    if (reg == code::kLogistic) {
      c.warn(RuleId::kStatistics,
             "the TI-89's Logistic fits another form: its coefficients differ; left as written");
      return {};
    }
    int k = code - code::kStatA + 1;
    if (reg == code::kLinRegABx && k <= 2) k = 3 - k;  // y=a+bx: the TI-89 fits y=ax+b
    return "regCoef[" + std::to_string(k) + "]";
  }
  for (const Result& r : kResults) {
    if (r.code != code) continue;
    const bool needsY = r.lists.find('Y') != std::string_view::npos;
    const bool known = !f.x.empty() && (!needsY || !f.y.empty());
    const std::string_view form = !known || r.lists.empty() ? std::string_view()
                                  : f.freq.empty()          ? r.lists
                                                            : r.frequency;
    if (!form.empty()) return filled(form, f);
    if (!r.system.empty()) return std::string(r.system);
    // A name the TI-89 shows as it is, so that the program can be sent and shows where.
    const std::string plain = code == code::kStatMeanX ? "xbar" : "ybar";
    c.warn(RuleId::kStatistics, "\"" + std::string(tokenText(code)) +
                                    "\" has no TI-89 spelling without the lists of a statistics "
                                    "command of this program: written as " +
                                    plain);
    return plain;
  }
  return {};
}

NodeId rewrite(Context& c, NodeId id) {
  const Node& n = c.e[id];
  if (n.kind != NodeKind::kName) return id;
  TokenCode result = n.text.empty() && isResult(n.code) ? n.code : 0;
  if (const TokenCode letter = resultOfLetter(n.code, c.state.options.reading); letter != 0) {
    // The small letter of a program file, where a statistics command came before.
    const Facts& f = c.state.facts<Facts>(RuleId::kStatistics);
    const bool regressed = f.lastRegression != 0;
    if (letter == code::kStatN ? !f.ran : !regressed) return id;
    result = letter;
  }
  if (result == 0) return id;
  std::string text = resultText(c, result);
  if (text.empty()) return id;
  c.note(RuleId::kStatistics);
  return c.name(std::move(text), Type::kNumber);
}

bool isList(const Context& c, NodeId id) {
  const Node& n = c.e[id];
  return n.kind == NodeKind::kName && n.type == Type::kList;
}

bool isY(const Context& c, NodeId id) {
  const Node& n = c.e[id];
  return n.kind == NodeKind::kName && n.code >= code::kY1 && n.code <= code::kY0;
}

// What the TI-83 Plus shows of a statistics command whose results the program does not read.
void show(Context& c) {
  if (!c.state.facts<Facts>(RuleId::kStatistics).readsResults) c.emit("ShowStat");
}

bool clearLists(Context& c) {
  if (c.st.args.empty()) {
    c.warn(RuleId::kStatistics, "ClrList names no list; left as written");
    c.emit(c.escape(c.text));
    return true;
  }
  for (NodeId list : c.st.args) c.emit("{}" + std::string(c.arrow()) + c.print(list));
  c.note(RuleId::kStatistics);
  return true;
}

bool statement(Context& c) {
  Statement& st = c.st;
  if (!st.ok || st.target) return false;
  const TokenCode k = st.command;
  if (k == code::kClrList) return clearLists(c);
  const std::string_view name = k == code::kOneVarStats   ? std::string_view("OneVar")
                                : k == code::kTwoVarStats ? std::string_view("TwoVar")
                                                          : regression(k);
  if (name.empty()) return false;
  Facts& f = c.state.facts<Facts>(RuleId::kStatistics);
  std::vector<NodeId> args = st.args;
  std::optional<NodeId> function;
  if (!args.empty() && isY(c, args.back()) && k != code::kOneVarStats && k != code::kTwoVarStats) {
    function = args.back();
    args.pop_back();
  }
  // SinReg [iterations,]X,Y[,period]: the TI-89 takes the iterations after the lists.
  // SinReg X,Y,period: the period goes after the iterations, the TI-83 Plus's 3.
  const bool periodOnly =
      k == code::kSinReg && args.size() == 3 && isList(c, args[0]) && !isList(c, args[2]);
  if (k == code::kSinReg && args.size() >= 3 && !isList(c, args[0])) {
    std::rotate(args.begin(), args.begin() + 1, args.begin() + 3);
  }
  std::vector<std::string> lists;
  for (NodeId a : args) lists.push_back(c.print(a));
  if (periodOnly) lists.insert(lists.begin() + 2, "3");
  // Without lists the TI-83 Plus takes L₁ (and L₂).
  const std::size_t wanted = k == code::kOneVarStats ? 1 : 2;
  if (lists.empty()) {
    lists.emplace_back("l1");
    if (wanted == 2) lists.emplace_back("l2");
  }
  std::string line(name);
  for (std::size_t i = 0; i < lists.size(); ++i) line += (i == 0 ? " " : ",") + lists[i];
  c.emit(std::move(line));
  if (function) {
    std::string y = c.print(*function);  // y1(x)
    c.emit("Define " + y + "=regEq(x)");
  }
  // The lists the results are of, where they are list names.
  const bool named = args.empty() ||
                     (isList(c, args[0]) && (wanted == 1 || args.size() < 2 || isList(c, args[1])));
  const bool hasFreq = k != code::kSinReg && lists.size() > wanted;
  f.x = named && lists.size() >= wanted ? lists[0] : std::string();
  f.y = named && wanted == 2 && lists.size() >= 2 ? lists[1] : std::string();
  f.freq = hasFreq && named && lists.size() == wanted + 1 && isList(c, args[wanted])
               ? lists[wanted]
               : std::string();
  if (hasFreq && f.freq.empty()) f.x.clear();
  if (k != code::kOneVarStats && k != code::kTwoVarStats) f.lastRegression = k;
  f.ran = true;
  show(c);
  c.note(RuleId::kStatistics);
  return true;
}

constexpr RuleExample kExamples[] = {
    {"1-Var Stats L₁", "OneVar l1\nShowStat\n"},
    {"1-Var Stats", "OneVar l1\nShowStat\n"},
    {"2-Var Stats ʟX,ʟY", "TwoVar lx,ly\nShowStat\n"},
    {"2-Var Stats", "TwoVar l1,l2\nShowStat\n"},
    // n, a–e and r share their text with the small letters: tests/port/statistics_test.cpp
    {"1-Var Stats L₁:Disp x̄,Med,Sx,σx,Q₁",
     "OneVar l1\nDisp mean(l1),median(l1),stdDev(l1),σx,q1\n"},
    {"1-Var Stats L₁,L₂:Disp x̄,Σx²", "OneVar l1,l2\nDisp mean(l1,l2),sum(l1^2*l2)\n"},
    {"2-Var Stats L₃,L₄:Disp ȳ,Σxy,maxY", "TwoVar l3,l4\nDisp mean(l4),sum(l3*l4),max(l4)\n"},
    {"LinReg(ax+b) L₁,L₂,Y₁:Disp r²", "LinReg l1,l2\nDefine y1(x)=regEq(x)\nDisp corr^2\n"},
    {"QuadReg L₁,L₂:Disp RegEQ", "QuadReg l1,l2\nDisp regEq(x)\n"},
    {"ExpReg", "ExpReg l1,l2\nShowStat\n"},
    {"LnReg L₁,L₂,L₃", "LnReg l1,l2,l3\nShowStat\n"},
    {"PwrReg Y₀", "PowerReg l1,l2\nDefine y0(x)=regEq(x)\nShowStat\n"},
    {"Med-Med L₁,L₂,Y₉", "MedMed l1,l2\nDefine y9(x)=regEq(x)\nShowStat\n"},
    {"CubicReg L₁,L₂", "CubicReg l1,l2\nShowStat\n"},
    {"QuartReg L₁,L₂", "QuartReg l1,l2\nShowStat\n"},
    {"SinReg 8,L₁,L₂,6", "SinReg l1,l2,8,6\nShowStat\n"},
    {"SinReg L₁,L₂,6", "SinReg l1,l2,3,6\nShowStat\n"},
    {"SinReg 8,L₁,L₂", "SinReg l1,l2,8\nShowStat\n"},
    {"Logistic L₁,L₂", "Logistic l1,l2\nShowStat\n"},
    {"QuadReg L₁,L₂:Disp R²",
     "QuadReg l1,l2\nDisp R²\n",
     {},
     "2: the R² of this regression has no TI-89 spelling in a program; left as written "
     "[statistics]\n"},
    {"Disp x̄,ȳ",
     "Disp xbar,ybar\n",
     {},
     "1: \"x̄\" has no TI-89 spelling without the lists of a statistics command of this program: "
     "written as xbar [statistics]\n"
     "1: \"ȳ\" has no TI-89 spelling without the lists of a statistics command of this program: "
     "written as ybar [statistics]\n"},
    {"ClrList L₁,ʟAB", "{}→l1\n{}→lab\n"},
    {"ClrList L₁", "{}→l1\n"},
    // n typed is the letter; a list named N is no result.
    {"Disp N,ʟN", "Disp n,ln\n", {}, {}, false},
};

// The tokens of the table's "rule" kind that it writes.
constexpr TokenCode kTokens[] = {
    code::kOneVarStats, code::kTwoVarStats,  code::kClrList,   code::kLinRegAxB, code::kLinRegABx,
    code::kExpReg,      code::kLnReg,        code::kPwrReg,    code::kMedMed,    code::kQuadReg,
    code::kCubicReg,    code::kQuartReg,     code::kSinReg,    code::kLogistic,  code::kStatRegEq,
    code::kStatN,       code::kStatMeanX,    code::kStatSumX,  code::kStatSumX2, code::kStatSx,
    code::kStatSigmaX,  code::kStatMinX,     code::kStatMaxX,  code::kStatMinY,  code::kStatMaxY,
    code::kStatMeanY,   code::kStatSumY,     code::kStatSumY2, code::kStatSy,    code::kStatSigmaY,
    code::kStatSumXY,   code::kStatR,        code::kStatMed,   code::kStatQ1,    code::kStatQ3,
    code::kStatA,       code::kStatB,        code::kStatC,     code::kStatD,     code::kStatE,
    code::kStatSmallR2, code::kStatCapitalR2};

}  // namespace

extern const Rule statistics{
    .name = "statistics",
    .does =
        "`1-Var Stats` → `OneVar`, `2-Var Stats` → `TwoVar`, `LinReg(ax+b)` and the other "
        "regressions, their results from the lists (`x̄` → `mean(l1)`, `Med` → `median(l1)`, "
        "`a` → `regCoef[1]`), `ClrList` → `{}→`",
    .why =
        "the TI-89's statistics commands take their lists as arguments and show nothing, and "
        "its results have other names",
    .writes = "statistics commands and their results in their TI-89 form",
    .examples = kExamples,
    .tokens = kTokens,
    .survey = survey,
    .rewrite = rewrite,
    .statement = statement,
};

}  // namespace quorlen::port::unit
