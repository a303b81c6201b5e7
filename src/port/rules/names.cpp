// The TI-89 forms of the token table (its column ti89): a command or function that the TI-89 has
// under another name is renamed; one that it has not, or that the table leaves to a rule that no
// rule writes, stays as written with a warning; so does a function given a number of arguments
// on which the TI-83 Plus stops with an error.
#include <algorithm>
#include <vector>

#include "port/rules.h"
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

// Written by the translation itself: the blocks, the menus, ClrHome and not(.
constexpr TokenCode kWrittenByTheTranslation[] = {code::kIf,      code::kThen, code::kElse,
                                                  code::kWhile,   code::kFor,  code::kEnd,
                                                  code::kClrHome, code::kMenu, code::kNot};

// Whether a rule (or the translation itself) writes a token that the table leaves to a rule.
bool writtenByARule(TokenCode token) {
  static const std::vector<bool> written = [] {
    std::vector<bool> w(65536, false);
    for (TokenCode t : kWrittenByTheTranslation) w[t] = true;
    for (const Rule* r : rules()) {
      for (TokenCode t : r->tokens) w[t] = true;
    }
    return w;
  }();
  return written[token];
}

// The row of a TI-83 Plus token (a later model's tokens have the reading rule's warning).
const Ti83Token* ti83PlusRow(TokenCode token) {
  const Ti83Token* row = tokenRow(token);
  return row != nullptr && row->model == "TI-83+" ? row : nullptr;
}

std::string_view withoutSpaces(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string_view withoutEnd(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '(')) s.remove_suffix(1);
  return s;
}

// "1 argument", "1 or 2 arguments", "1 to 3 arguments", "2 or 4 arguments".
std::string argumentCounts(const Ti83Token& row) {
  std::vector<std::string> parts;
  std::size_t most = 0;
  for (std::size_t n = 0; n < 16; ++n) {
    if (!row.takesArguments(n)) continue;
    std::size_t to = n;
    while (to + 1 < 16 && row.takesArguments(to + 1)) ++to;
    parts.push_back(to == n       ? std::to_string(n)
                    : to == n + 1 ? std::to_string(n) + " or " + std::to_string(to)
                                  : std::to_string(n) + " to " + std::to_string(to));
    most = to;
    n = to;
  }
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += " or ";
    out += parts[i];
  }
  return out + (most == 1 && parts.size() == 1 ? " argument" : " arguments");
}

// What the TI-89 cannot take of one token, once a statement.
void check(Context& c, TokenCode token, std::vector<TokenCode>& warned) {
  const Ti83Token* row = ti83PlusRow(token);
  if (row == nullptr) return;
  const bool none = row->form == Ti89Form::kNone;
  if (!none && (row->form != Ti89Form::kRule || writtenByARule(token))) return;
  if (std::find(warned.begin(), warned.end(), token) != warned.end()) return;
  warned.push_back(token);
  const std::string quoted = "\"" + std::string(withoutSpaces(row->text)) + "\"";
  c.warn(RuleId::kNames, none ? quoted + " has no TI-89 form; left as written"
                              : quoted + " is not translated; left as written");
}

// Every token of an expression (what could not be read is kept as written, with its warning).
void checkTree(Context& c, NodeId id, std::vector<TokenCode>& warned) {
  const Node& n = c.e[id];
  for (std::size_t k = 0; k < n.count; ++k) checkTree(c, c.e.child(id, k), warned);
  if (n.code == 0) return;
  if (n.kind != NodeKind::kCall && n.kind != NodeKind::kName && n.kind != NodeKind::kPostfix) {
    return;
  }
  check(c, n.code, warned);
  const Ti83Token* row = ti83PlusRow(n.code);
  if (n.kind == NodeKind::kCall && row != nullptr && row->isFunction() &&
      !row->takesArguments(n.count)) {
    c.warn(RuleId::kNames, "\"" + std::string(row->text) + "\" takes " + argumentCounts(*row) +
                               ", not " + std::to_string(n.count) +
                               ": the TI-83 Plus stops there with an error; its arguments are "
                               "left as written");
  }
}

// Before any rule rewrites the statement: its command and every token of its expressions.
void before(Context& c) {
  if (!c.st.ok) return;
  std::vector<TokenCode> warned;
  if (c.st.command != 0) check(c, c.st.command, warned);
  for (NodeId arg : c.st.args) checkTree(c, arg, warned);
  if (c.st.target) checkTree(c, *c.st.target, warned);
}

// The name that the printer writes for a call of the token by itself.
std::string printedCallName(TokenCode token) {
  Expression e;
  Node n;
  n.kind = NodeKind::kCall;
  n.code = token;
  std::string out;
  printExpression(e, e.add(std::move(n)), Spelling::kCharacters, out);
  return out.substr(0, out.size() - 2);  // without "()"
}

// The TI-89 spelling of a function or variable that the TI-89 has under another name, or empty.
std::string_view renamed(const Node& n) {
  if (n.code == 0 || !n.text.empty()) return {};
  if (n.kind != NodeKind::kCall && n.kind != NodeKind::kName) return {};
  const Ti83Token* row = ti83PlusRow(n.code);
  if (row == nullptr || row->form != Ti89Form::kSpelling) return {};
  if (n.kind == NodeKind::kName) return row->ti89 == row->text ? std::string_view() : row->ti89;
  // A call: the printer already writes some of them by their TI-89 name.
  static const std::vector<std::string> printed = [] {
    std::vector<std::string> names(65536);
    for (std::size_t code = 0; code < names.size(); ++code) {
      const Ti83Token* t = tokenRow(static_cast<TokenCode>(code));
      if (t != nullptr && t->form == Ti89Form::kSpelling && t->isFunction()) {
        names[code] = printedCallName(static_cast<TokenCode>(code));
      }
    }
    return names;
  }();
  const std::string_view name = withoutEnd(row->ti89);
  return name == printed[n.code] ? std::string_view() : name;
}

NodeId rewrite(Context& c, NodeId id) {
  const std::string_view name = renamed(c.e[id]);
  if (!name.empty()) {
    c.e[id].text = std::string(name);
    c.note(RuleId::kNames);
  }
  return id;
}

// A command that the TI-89 has under another name (or as another statement).
void prepare(Context& c) {
  const Ti83Token* row = c.st.command == 0 ? nullptr : ti83PlusRow(c.st.command);
  if (row == nullptr || row->form != Ti89Form::kSpelling || !c.st.name.empty()) return;
  const std::string_view name = withoutEnd(row->ti89);
  if (name == withoutEnd(row->text)) return;
  c.st.name = std::string(name);
  c.note(RuleId::kNames);
}

constexpr RuleExample kExamples[] = {
    {"*row(2,[A],1)→[A]", "mRow(2,mata,1)→mata\n"},
    {"row+([A],1,2)→[A]:*row+(⁻1,[A],2,3)→[A]",
     "rowAdd(mata,1,2)→mata\nmRowAdd(−1,mata,2,3)→mata\n"},
    {"randM(2,3)→[B]", "randMat(2,3)→matb\n"},
    {"Disp prod(L₁)", "Disp product(l1)\n"},
    {"ZTrig:ZoomStat", "ZoomTrig\nZoomData\n"},
    {"LabelOff", "setGraph(\"Labels\",\"Off\")\n"},
    {"UnArchive A", "Unarchiv a\n"},
    {"0→Xmin:X+ΔX→X", "0→xmin\nx+Δx→x\n"},
    {"binompdf(5,.5,2)→P",
     "binompdf(5,.5,2)→p\n",
     {},
     "1: \"binompdf(\" has no TI-89 form; left as written [names]\n"},
    {"Disp ₁₀^()",
     "Disp 10^()\n",
     {},
     "1: \"₁₀^(\" takes 1 argument, not 0: the TI-83 Plus stops there with an error; its "
     "arguments are left as written [names]\n"},
    {"Disp round(A,1,2)",
     "Disp round(a,1,2)\n",
     {},
     "1: \"round(\" takes 1 or 2 arguments, not 3: the TI-83 Plus stops there with an error; its "
     "arguments are left as written [names]\n"},
    {"Disp ³√(8)", "Disp ³√(8)\n", {}, "1: \"³√(\" is not translated; left as written [names]\n"},
    // What the TI-89 has under the same name, and what another rule writes.
    {"ClrDraw:Disp round(A,2),max(A,B)", "ClrDraw\nDisp round(a,2),max(a,b)\n", {}, {}, false},
    {"randInt(1,6)→A", "rand(6)→a\n", {}, {}, false},
};

}  // namespace

extern const Rule names{
    .name = "names",
    .does =
        "commands and functions the TI-89 has under another name: `*row(` → `mRow(`, `row+(` → "
        "`rowAdd(`, `randM(` → `randMat(`, `prod(` → `product(`, `ZTrig` → `ZoomTrig` …",
    .why =
        "the TI-89 knows these commands and functions by other names, and has no form of some "
        "others",
    .writes = "the TI-89 name of the command or function",
    .examples = kExamples,
    .before = before,
    .rewrite = rewrite,
    .prepare = prepare,
};

}  // namespace quorlen::port::unit
