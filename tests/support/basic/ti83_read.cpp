// The statements of TI-83 Plus program text: each line split at its colons (outside strings).
#include <set>

#include "support/basic/parser.h"

namespace quorlen::basic {
namespace {

// Commands whose arguments follow without a parenthesis of their own (or that take none).
const std::set<std::string, std::less<>> kPlainCommands = {
    "Disp",        "If",          "Then",         "Else",        "End",      "While",
    "Repeat",      "Pause",       "Input",        "Prompt",      "Stop",     "Return",
    "ClrHome",     "ClrDraw",     "AxesOff",      "AxesOn",      "GridOff",  "GridOn",
    "ZStandard",   "ZDecimal",    "ZInteger",     "Horizontal",  "Vertical", "DispGraph",
    "StorePic",    "RecallPic",   "ClrList",      "SetUpEditor", "Fix",      "Float",
    "Normal",      "Sci",         "Eng",          "Radian",      "Degree",   "FnOff",
    "FnOn",        "ClrAllLists", "DelVar",       "Lbl",         "Goto",     "prgm",
    "DispTable",   "ClrTable",    "Full",         "Func",        "Par",      "Pol",
    "Seq",         "Real",        "CoordOff",     "CoordOn",     "LabelOff", "LabelOn",
    "1-Var Stats", "2-Var Stats", "LinReg(ax+b)", "LinReg(a+bx)"};

// Commands whose word carries the parenthesis of their arguments.
const std::set<std::string, std::less<>> kParenCommands = {
    "Output(",     "For(",   "IS>(",    "DS<(",       "Menu(",   "Line(",
    "Circle(",     "Pt-On(", "Pt-Off(", "Pt-Change(", "Pxl-On(", "Pxl-Off(",
    "Pxl-Change(", "Text(",  "Fill(",   "SortA(",     "SortD("};

// Statement words whose argument is a label or a name, read as its characters.
std::string rawName(const std::vector<Token>& tokens, std::size_t from) {
  // Joins the token texts from the given position without evaluating them, so label 01 stays
  // distinct from label 1. With no tokens left the name is empty.
  std::string name;
  for (std::size_t i = from; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.type == Token::Type::kNumber) {
      // a label "0" or "01": the digits as typed
      name += t.text;
    } else {
      name += t.text;
    }
  }
  return name;
}

// Reads one statement and does not let a BasicError out: the message goes into st.error, and the
// fields filled before the failure stay. One unreadable statement therefore does not stop the rest
// of the program from being read.
Statement readStatement(const std::vector<Token>& tokens, long line, const std::string& text) {
  Statement st;
  st.line = line;
  st.text = text;
  try {
    std::size_t at = 0;
    ExprReader reader(Dialect::kTi83, tokens, at);
    if (tokens.empty()) return st;
    const Token& first = tokens[0];
    if (first.type == Token::Type::kWord &&
        (kPlainCommands.count(first.text) != 0 || kParenCommands.count(first.text) != 0)) {
      st.word = first.text;
      reader.next();
      // These must be taken before the expression reader sees the argument, which would read a
      // label such as AB as the product of A and B.
      if (st.word == "Lbl" || st.word == "Goto" || st.word == "prgm") {
        st.label = rawName(tokens, 1);
        return st;
      }
      if (kParenCommands.count(st.word) != 0) {
        // The command token already contains the opening parenthesis, so the arguments start right
        // after it.
        st.args = reader.arguments(")");
      } else if (!reader.atEnd()) {
        // A plain command may stand alone; otherwise it takes one expression and then one more
        // after each comma.
        st.args.push_back(reader.expression());
        while (reader.peekSymbol(",")) {
          reader.next();
          st.args.push_back(reader.expression());
        }
      }
    } else {
      // No command word leaves st.word empty, which tells execute to evaluate this expression and
      // put it in Ans.
      st.args.push_back(reader.expression());
    }
    if (reader.peekSymbol(sym::kStore)) {
      reader.next();
      st.store = true;
      // The target is read as an expression, not just a name, so that stores to dim( of a list can
      // be written; storeStatement sorts out the forms.
      st.target = reader.expression();
    }
    if (!reader.atEnd()) fail(ErrorKind::kSyntax, "unexpected " + reader.peek()->text);
  } catch (const BasicError& e) {
    st.error = e.what();
  }
  return st;
}

}  // namespace

Program readTi83Program(const std::string& name, std::string_view text) {
  Program program{name, {}};
  const std::vector<std::string> lines = textLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (const std::vector<Token>& part : statementsOf(lexTi83(lines[i]))) {
      program.statements.push_back(readStatement(part, static_cast<long>(i + 1), lines[i]));
    }
  }
  return program;
}

}  // namespace quorlen::basic
