// Matrix and list commands.
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

struct Facts : RuleFacts {
  bool resizes = false;  // N→dim(L) other than growing by a count
};

bool isListLexeme(const Lexeme& x) {
  return x.kind == LexKind::kName &&
         ((x.code >= code::kList1 && x.code <= code::kList6) || x.code == code::kListName);
}

void survey(Translation::State& s, std::span<const Lexeme> x) {
  for (std::size_t i = 0; i + 2 < x.size(); ++i) {
    if (x[i].kind == LexKind::kStore && x[i + 1].is(code::kDim) && isListLexeme(x[i + 2]) &&
        !x[0].is(code::kDim)) {
      s.facts<Facts>(RuleId::kMatrices).resizes = true;
    }
  }
}

// A list resized to any length, as the TI-83 Plus resizes it: cut, or padded with zeros.
constexpr const char* kResizeFunction[] = {
    "Define rsz83(l,n)=Func",
    "If n\342\211\244dim(l)",  // ≤
    "Return left(l,n)",       "Return augment(l,newList(n-dim(l)))", "EndFunc",
};

void prologue(Translation::State& s, Prologue& p) {
  if (!s.facts<Facts>(RuleId::kMatrices).resizes) return;
  p.locals.emplace_back("rsz83");
  for (const char* line : kResizeFunction) p.lines.emplace_back(line);
}

bool isListName(const Context& c, NodeId id) {
  const Node& n = c.e[id];
  return n.kind == NodeKind::kName && n.type == Type::kList;
}

// dim(L)+k: the count added to the list's own length, or nothing.
std::optional<NodeId> growth(const Context& c, NodeId source, NodeId list) {
  const Node& s = c.e[source];
  if (s.kind != NodeKind::kBinary || s.op != Op::kPlus) return std::nullopt;
  const NodeId d = c.e.child(source, 0);
  if (!isCode(c, d, code::kDim) || c.e[d].count != 1) return std::nullopt;
  if (c.e[c.e.child(d, 0)].text != c.e[list].text) return std::nullopt;
  return c.e.child(source, 1);
}

// Fill(, SortA( and SortD( are written by the statement writer, in their TI-89 form.
void prepare(Context& c) {
  const TokenCode k = c.st.command;
  if (k == code::kFill || k == code::kSortA || k == code::kSortD) c.note(RuleId::kMatrices);
}

bool statement(Context& c) {
  Statement& st = c.st;
  const TokenCode k = st.command;
  if (k == code::kSetUpEditor) {
    // The names stand without their small L; the TI-89 has no list editor to set up, but the
    // lists it would have made must exist.
    std::string_view rest = c.text.substr(c.text.find("SetUpEditor") + 11);
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      std::string_view item = rest.substr(0, comma);
      while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
      while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
      if (item.starts_with("\xCA\x9F") || item.starts_with("|L")) item.remove_prefix(2);
      if (!item.empty()) {
        std::string list = "l";
        if (item.size() >= 2 && item[0] == 'L' && isVariableName(item)) {
          list += item.back() >= '1' && item.back() <= '6'
                      ? item.back()
                      : static_cast<char>(item.back() - '\x80' + '0');
        } else {
          for (char ch : item)
            list += ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
        }
        c.emit("If getType(" + c.escape(list) + ")=\"NONE\"");
        c.emit("{}" + std::string(c.arrow()) + c.escape(list));
      }
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    c.note(RuleId::kMatrices);
    return true;
  }
  if (k != 0 || !st.target || st.args.empty() || !isCode(c, *st.target, code::kDim) ||
      c.e[*st.target].count != 1) {
    return false;
  }
  const NodeId of = c.e.child(*st.target, 0);
  const NodeId source = st.args[0];
  const std::string name = c.print(of);
  const std::string arrow(c.arrow());
  if (c.e[of].type == Type::kMatrix && isKind(c, source, NodeKind::kList) &&
      c.e[source].count == 2) {
    c.emit("newMat(" + c.print(c.e.child(source, 0)) + "," + c.print(c.e.child(source, 1)) + ")" +
           arrow + name);
    c.note(RuleId::kMatrices);
    return true;
  }
  if (!isListName(c, of)) return false;
  if (const std::optional<NodeId> more = growth(c, source, of)) {
    c.emit("augment(" + name + ",newList(" + c.print(*more) + "))" + arrow + name);
  } else {
    c.emit("If getType(" + name + ")=\"NONE\"");
    c.emit("{}" + arrow + name);
    c.emit("rsz83(" + name + "," + c.print(value(c, source)) + ")" + arrow + name);
  }
  c.note(RuleId::kMatrices);
  return true;
}

constexpr RuleExample kExamples[] = {
    {"{3,3}→dim([A])", "newMat(3,3)→mata\n"},
    {"SortA(L₁:SortD(ʟHI", "SortA l1\nSortD lhi\n"},
    {"SortA(L₁,L₂,ʟHI", "SortA l1,l2,lhi\n"},  // the others in the order of the first
    {"dim(ʟA)+2→dim(ʟA)", "augment(la,newList(2))→la\n"},
    {"5→dim(L₁)", "If getType(l1)=\"NONE\"\n{}→l1\nrsz83(l1,5)→l1\n"},
};

// The tokens of the table's "rule" kind that it writes.
constexpr TokenCode kTokens[] = {code::kFill, code::kSortA, code::kSortD, code::kSetUpEditor};

}  // namespace

extern const Rule matrices{
    .name = "matrices",
    .does = "`{R,C}→dim([A])` → `newMat(`, `Fill(`, `SortA(`, `SortD(`, `SetUpEditor`, `→dim(L)`",
    .why = "the TI-89 makes and sizes matrices and lists with functions, not by storing to dim(",
    .writes = "matrix and list commands in their TI-89 form",
    .examples = kExamples,
    .tokens = kTokens,
    .survey = survey,
    .prologue = prologue,
    .prepare = prepare,
    .statement = statement,
};

}  // namespace quorlen::port::unit
