// What the TI-83 Plus does with each statement: conditions are numbers, an unset real is 0,
// blocks close with End and stay open when a Goto leaves them, Output( wraps.
#include <cmath>

#include "support/basic/blocks.h"
#include "support/basic/drawing.h"
#include "support/basic/graph_functions.h"
#include "support/basic/machine.h"
#include "support/basic/statistics.h"
#include "support/basic/ti83_rules.h"

namespace quorlen::basic {
namespace {

// Unscoped so that the values convert to the plain int that opens returns; kNone is what it
// returns for a statement that opens no block.
enum BlockKind { kNone, kIf, kWhile, kFor, kRepeat };

// execute looks here before its chain of command words. For these words it evaluates all arguments
// in order and hands the values to draw.
const std::map<std::string, Draw, std::less<>> kDrawing = {{"ClrDraw", Draw::kClear},
                                                           {"Line(", Draw::kLine},
                                                           {"Circle(", Draw::kCircle},
                                                           {"Pt-On(", Draw::kPointOn},
                                                           {"Pt-Off(", Draw::kPointOff},
                                                           {"Pt-Change(", Draw::kPointChange},
                                                           {"Pxl-On(", Draw::kPixelOn},
                                                           {"Pxl-Off(", Draw::kPixelOff},
                                                           {"Pxl-Change(", Draw::kPixelChange},
                                                           {"Horizontal", Draw::kHorizontal},
                                                           {"Vertical", Draw::kVertical},
                                                           {"DispGraph", Draw::kShow},
                                                           {"StorePic", Draw::kStorePicture},
                                                           {"RecallPic", Draw::kRecallPicture},
                                                           {"ZStandard", Draw::kStandardWindow},
                                                           {"ZDecimal", Draw::kDecimalWindow},
                                                           {"AxesOn", Draw::kAxesOn},
                                                           {"AxesOff", Draw::kAxesOff}};

// Words that change nothing this interpreter shows.
const std::set<std::string, std::less<>> kQuiet = {
    "GridOff", "GridOn",   "Normal",  "Sci",      "Eng",    "Radian", "Degree",
    "FnOff",   "FnOn",     "Func",    "Par",      "Pol",    "Seq",    "Real",
    "Full",    "CoordOff", "CoordOn", "LabelOff", "LabelOn"};

bool isStringName(const std::string& name) {
  return name.rfind("Str", 0) == 0;
}
// The first prefix is L with the two leading bytes of a UTF-8 subscript digit, which covers L₁ and
// its like; the second is the small capital ʟ that marks a list with a name of its own.
bool isListName(const std::string& name) {
  return name.rfind("L\xE2\x82", 0) == 0 || name.rfind("\xCA\x9F", 0) == 0;
}

void show(Machine& m, const Value& v) {
  if (v.isString()) {
    m.home.line(v.text, false, LineKind::kText);
  } else {
    m.home.line(formatValue(v, m.fix), true, LineKind::kNumber);
  }
}

// Acts on the innermost open block, whatever statement opened it. A loop either runs again or is
// removed from the stack; an If block is just removed.
void endBlock(Machine& m) {
  std::vector<Block>& blocks = m.blocks();
  if (blocks.empty()) fail(ErrorKind::kSyntax, "End without a block");
  // A copy, because pop_back destroys the stack's element while b.start is still needed for the
  // jump.
  const Block b = blocks.back();
  const Statement& opener = m.statementAt(b.start);
  switch (b.kind) {
    case kWhile:
      // The While statement runs again after the jump and pushes a new block if its condition
      // still holds. Without this pop the stack would grow by one on each pass.
      blocks.pop_back();
      m.jump(b.start);
      return;
    case kRepeat:
      // Repeat tests at its End and stops when the condition is true, so the body runs at least
      // once. Otherwise the jump goes to the statement after Repeat, since running Repeat again
      // would push a second block.
      if (m.rules().condition(m.eval(opener.args[0]))) {
        blocks.pop_back();
      } else {
        m.jump(b.start + 1);
      }
      return;
    case kFor:
      nextFor(m, b);
      return;
    default:
      blocks.pop_back();
  }
}

// Handles both forms of If: with Then as the next statement it is a block, otherwise it governs
// exactly one statement.
void ifStatement(Machine& m, const Statement& st) {
  if (st.args.size() != 1) fail(ErrorKind::kSyntax, "If needs a condition");
  const bool yes = m.rules().condition(m.eval(st.args[0]));
  const std::size_t next = m.pc() + 1;
  const bool block = next < m.statementCount() && m.statementAt(next).word == "Then";
  if (!block) {
    // Skips the one governed statement: an If at 10 with a false condition goes on at 12. No block
    // is opened, so no End belongs to it.
    if (!yes) m.jump(next + 1);
    return;
  }
  enterIfBlock(m, yes, next, next + 1, kIf, "Else");
}

// A typed value: a string for a string variable, else read and worked out as an expression.
Value typedValue(Machine& m, const std::string& name, const std::string& typed) {
  // Text for a string variable is kept as typed, without quotes; for other names typing 2+3 stores
  // 5.
  if (isStringName(name)) return Value::str(typed);
  return evaluateTi83Text(m, typed);
}

void input(Machine& m, const Statement& st) {
  if (st.args.empty()) fail(ErrorKind::kUnsupported, "Input without a variable");
  // The variable is the last argument; with two arguments the first is the text shown in place of
  // the question mark.
  const Expr& var = st.args.back();
  if (var.kind != Expr::Kind::kName) fail(ErrorKind::kSyntax, "Input needs a variable");
  std::string prompt = "?";
  if (st.args.size() == 2) prompt = formatValue(m.eval(st.args[0]), m.fix);
  m.graphShown = false;
  const std::string typed = m.readTyped();
  // The line goes on the home screen before the typed text is evaluated, so it is there even when
  // the evaluation or the store fails.
  m.home.line(prompt + typed, false, LineKind::kPrompt);
  m.touched();
  m.store(var.name, typedValue(m, var.name, typed));
}

void prompt(Machine& m, const Statement& st) {
  for (const Expr& var : st.args) {
    if (var.kind != Expr::Kind::kName) fail(ErrorKind::kSyntax, "Prompt needs variables");
    m.graphShown = false;
    const std::string typed = m.readTyped();
    m.home.line(var.name + "=?" + typed, false, LineKind::kPrompt);
    m.touched();
    // Stored before the next variable is asked for, so in Prompt A,B the answer A+1 for B uses the
    // A just typed.
    m.store(var.name, typedValue(m, var.name, typed));
  }
}

// Tries the special targets first: dim(, then rand, then the graph's own variables. Plain names
// have the kind of the value checked before the general store.
void storeStatement(Machine& m, const Statement& st, Value v) {
  const Expr& t = st.target;
  if (t.kind == Expr::Kind::kCall && t.name == "dim(" && t.args.size() == 1 &&
      t.args[0].kind == Expr::Kind::kName) {
    const std::string& name = t.args[0].name;
    if (isListName(name)) {
      const int n = wholeNumber(v);
      if (n < 0 || n > 999) fail(ErrorKind::kDomain, "list length");
      Value list = m.hasVariable(name) ? m.variable(name) : Value::list({});
      // Resizing keeps the items that still fit and pads with zeros: storing 3 to dim( of {5,6}
      // gives {5,6,0}, and storing 0 empties the list. A list not yet set starts empty.
      list.items.resize(static_cast<std::size_t>(n), Value::num(0));
      m.store(name, std::move(list));
      return;
    }
    if (v.isList() && v.items.size() == 2) {
      Value matrix;
      matrix.kind = Value::Kind::kMatrix;
      // The value is {rows, columns}, and the items lie in one flat vector with only the column
      // count beside it: {2,3} makes 6 zeros.
      matrix.columns = static_cast<std::size_t>(wholeNumber(v.items[1]));
      matrix.items.assign(static_cast<std::size_t>(wholeNumber(v.items[0])) * matrix.columns,
                          Value::num(0));
      m.store(name, std::move(matrix));
      return;
    }
    fail(ErrorKind::kDataType, "dim( takes a list or a matrix");
  }
  if (t.kind == Expr::Kind::kCall && t.name == "rand") return;  // seeding: the stream is the run's
  if (storeTi83Graph(m, t, v)) return;
  if (t.kind == Expr::Kind::kName) {
    // Fails in both directions: a string for another kind of name, and another kind of value for a
    // string name.
    if (isStringName(t.name) != v.isString())
      fail(ErrorKind::kDataType, "wrong kind for " + t.name);
    if (isListName(t.name) && !v.isList()) fail(ErrorKind::kDataType, t.name + " holds a list");
    // A name starting with a bracket is a matrix and is left out of the number check.
    if (!isListName(t.name) && !isStringName(t.name) && t.name[0] != '[' && !v.isNumber()) {
      fail(ErrorKind::kDataType, t.name + " holds a number");
    }
  }
  // Targets that are not plain names reach this without the kind checks above.
  m.storeTo(t, std::move(v));
}

void menuStatement(Machine& m, const Statement& st) {
  // A title plus pairs makes an odd count, so 3 to 15 arguments allow 1 to 7 items.
  if (st.args.size() < 3 || st.args.size() % 2 == 0 || st.args.size() > 15) {
    fail(ErrorKind::kArgument, "Menu( needs a title and pairs of text and label");
  }
  MenuView menu;
  menu.title = formatValue(m.eval(st.args[0]));
  std::vector<std::string> labels;
  for (std::size_t i = 1; i + 1 < st.args.size(); i += 2) {
    menu.items.push_back(formatValue(m.eval(st.args[i])));
    // The label is taken from the expression's form and not evaluated; otherwise label A would
    // become the value of the variable A.
    labels.push_back(labelOfExpr(st.args[i + 1]));
  }
  m.menu = menu;
  const int chosen = m.choose(menu.items.size(), false);
  // choose counts from 1, the vector from 0.
  m.jumpToLabel(labels[static_cast<std::size_t>(chosen - 1)]);
}

void listCommand(Machine& m, const Statement& st) {
  if (st.word == "Fill(") {
    if (st.args.size() != 2 || st.args[1].kind != Expr::Kind::kName) {
      fail(ErrorKind::kSyntax, "Fill( needs a value and a list or matrix");
    }
    const Value x = m.eval(st.args[0]);
    // Reading the old value first keeps its length or matrix shape, and only the items change:
    // filling {1,2,3} with 7 gives {7,7,7}.
    Value whole = m.eval(st.args[1]);
    for (Value& item : whole.items) item = x;
    m.store(st.args[1].name, std::move(whole));
    return;
  }
  for (const Expr& a : st.args) {
    if (a.kind != Expr::Kind::kName) fail(ErrorKind::kSyntax, st.word + " needs lists");
    if (st.word == "SetUpEditor") {
      // A name without a list prefix gets the one for named lists. Lists that exist keep their
      // items; others are created empty.
      const std::string name = isListName(a.name) ? a.name : "\xCA\x9F" + a.name;
      if (!m.hasVariable(name)) m.store(name, Value::list({}));
      continue;
    }
    // ClrList does not evaluate the list, so it also works on one that was never set, where
    // evaluation would fail as undefined.
    Value list = st.word == "ClrList" ? Value::list({}) : m.eval(a);
    if (!list.isList()) fail(ErrorKind::kDataType, st.word + " needs a list");
    if (st.word != "ClrList") sortList(list, st.word == "SortD(");
    m.store(a.name, std::move(list));
  }
}

// The TI-83 Plus side of the Rules interface. It holds no data: variables, blocks, screen and
// position live in the Machine passed to each call, which is why one constant object is enough.
class Ti83Rules final : public Rules {
 public:
  Dialect dialect() const override { return Dialect::kTi83; }

  // Dispatches on the statement's word: an empty word is an expression, then come the drawing
  // commands, the words without effect and the chain below. Statistics are tried last, and an
  // unknown word is an error.
  void execute(Machine& m, const Statement& st) const override {
    const std::string& w = st.word;
    std::vector<Value> values;
    if (w.empty()) {
      Value v = m.eval(st.args[0]);
      // Ans is set before the store, so it holds the new value even when the store then fails.
      m.store("Ans", v);
      if (st.store) storeStatement(m, st, std::move(v));
      return;
    }
    const auto drawing = kDrawing.find(w);
    if (drawing != kDrawing.end()) {
      for (const Expr& a : st.args) values.push_back(m.eval(a));
      draw(m, drawing->second, values);
      return;
    }
    if (kQuiet.count(w) != 0) return;
    if (w == "Disp") {
      for (const Expr& a : st.args) show(m, m.eval(a));
      m.graphShown = false;
      m.touched();
    } else if (w == "Output(") {
      if (st.args.size() != 3) fail(ErrorKind::kArgument, "Output( needs three arguments");
      const int r = wholeNumber(m.eval(st.args[0])), c = wholeNumber(m.eval(st.args[1]));
      // Output( counts rows and columns from 1 on a screen of 8 by 16, unlike Text(, which counts
      // pixels from 0.
      if (r < 1 || r > 8 || c < 1 || c > 16) fail(ErrorKind::kDomain, "Output( off the screen");
      m.home.output(r, c, formatValue(m.eval(st.args[2]), m.fix));
      m.graphShown = false;
      m.touched();
    } else if (w == "ClrHome") {
      m.home.clear();
      m.graphShown = false;
      m.touched();
    } else if (w == "If") {
      ifStatement(m, st);
    } else if (w == "Then") {
      m.blocks().push_back(Block{kIf, m.pc()});
    } else if (w == "Else") {
      m.jump(m.findEnd(m.pc() + 1, false));
      // Else is reached by running on from the true part. The jump passes over the block's End, so
      // the block is removed here; the stack may be empty when a Goto led into the branch.
      if (!m.blocks().empty()) m.blocks().pop_back();
    } else if (w == "End") {
      endBlock(m);
    } else if (w == "While") {
      // The block is pushed only when the condition holds. When it is false the jump leaves the
      // loop with the stack unchanged.
      if (m.rules().condition(m.eval(st.args.at(0)))) {
        m.blocks().push_back(Block{kWhile, m.pc()});
      } else {
        m.jump(m.findEnd(m.pc() + 1, false));
      }
    } else if (w == "Repeat") {
      // Only the presence of the condition is checked here, as endBlock will read args[0] of this
      // statement; its value is first worked out at End.
      if (st.args.size() != 1) fail(ErrorKind::kSyntax, "Repeat needs a condition");
      m.blocks().push_back(Block{kRepeat, m.pc()});
    } else if (w == "For(") {
      enterFor(m, st, kFor);
    } else if (w == "Lbl") {
    } else if (w == "Goto") {
      m.jumpToLabel(st.label);
    } else if (w == "IS>(" || w == "DS<(") {
      if (st.args.size() != 2 || st.args[0].kind != Expr::Kind::kName) {
        fail(ErrorKind::kSyntax, w + " needs a variable and a value");
      }
      const double v = numberOf(m.eval(st.args[0])) + (w == "IS>(" ? 1 : -1);
      // Stored before the limit is evaluated, so a limit that uses the same variable sees the new
      // value.
      m.store(st.args[0].name, Value::num(v));
      const double n = numberOf(m.eval(st.args[1]));
      // Skips the next statement once the limit is passed. With A at 4, IS>(A,5) makes it 5 and
      // does not skip; the next time it is 6 and skips.
      if (w == "IS>(" ? v > n : v < n) m.jump(m.pc() + 2);
    } else if (w == "Menu(") {
      menuStatement(m, st);
    } else if (w == "Pause") {
      if (!st.args.empty()) show(m, m.eval(st.args[0]));
      // The change is marked before the wait for a key, so the value is already on the screen
      // during the pause.
      if (!st.args.empty()) m.touched();
      m.readKey(Snapshot::Why::kPause);
    } else if (w == "Input") {
      input(m, st);
    } else if (w == "Prompt") {
      prompt(m, st);
    } else if (w == "Stop") {
      m.stop();
    } else if (w == "Return") {
      m.returnFromFrame(std::nullopt);
    } else if (w == "prgm") {
      m.callProgram(st.label);
    } else if (w == "DelVar") {
      for (const Expr& a : st.args) m.deleteVariable(a.name);
    } else if (w == "Text(") {
      if (st.args.size() < 3) fail(ErrorKind::kArgument, "Text( needs a row, a column and a text");
      std::string text;
      // Everything from the third argument on is joined into one text: Text(0,0,"X=",5) draws X=5.
      for (std::size_t i = 2; i < st.args.size(); ++i)
        text += formatValue(m.eval(st.args[i]), m.fix);
      const int r = wholeNumber(m.eval(st.args[0])), c = wholeNumber(m.eval(st.args[1]));
      if (r < 0 || r > 57 || c < 0 || c > 94) fail(ErrorKind::kDomain, "Text( off the screen");
      m.graph.text(r, c, text);
      m.graphShown = true;
      m.touched();
    } else if (w == "Fix") {
      m.fix = wholeNumber(m.eval(st.args.at(0)));
    } else if (w == "Float") {
      // -1 stands for no fixed number of decimals.
      m.fix = -1;
    } else if (w == "Fill(" || w == "SortA(" || w == "SortD(" || w == "ClrList" ||
               w == "SetUpEditor") {
      listCommand(m, st);
    } else if (runTi83Statistics(m, st)) {
    } else {
      fail(ErrorKind::kUnsupported, w);
    }
  }

  Value call(Machine& m, const Expr& e) const override { return callTi83(m, e); }

  Value unset(const std::string& name) const override {
    // θ is two bytes in UTF-8 and so needs its own test beside the names of one letter. Strings,
    // lists and matrices have no default and fail when unset.
    if (name.size() == 1 || name == "\xCE\xB8" || name == "Ans") return Value::num(0);
    fail(ErrorKind::kUndefined, name + " is undefined");
  }

  bool condition(const Value& v) const override {
    if (!v.isNumber()) fail(ErrorKind::kDataType, "a condition is a number");
    // Any number but 0 counts as true, -0.5 included.
    return v.number != 0;
  }

  Value truthValue(bool b) const override { return Value::num(b ? 1 : 0); }

  // Works item by item when either side is a list, pairing a plain number with each item: {1,0}
  // and 1 gives {1,0}. Two numbers give 1 or 0.
  Value logic(const std::string& op, const Value& a, const Value& b) const override {
    if (a.isList() || b.isList()) {
      const Value& list = a.isList() ? a : b;
      std::vector<Value> items;
      for (std::size_t i = 0; i < list.items.size(); ++i) {
        items.push_back(logic(op, a.isList() ? a.items.at(i) : a, b.isList() ? b.items.at(i) : b));
      }
      return Value::list(std::move(items));
    }
    const bool x = condition(a), y = condition(b);
    if (op == "and") return truthValue(x && y);
    if (op == "or") return truthValue(x || y);
    if (op == "xor") return truthValue(x != y);
    // Left for "not", which looks at the first operand only; the second must still be a number, as
    // condition has checked both.
    return truthValue(!x);
  }

  Value join(const Value& a, const Value& b) const override {
    if (!a.isString() || !b.isString()) fail(ErrorKind::kDataType, "+ of a string and a number");
    // Both calculators run out of memory long before a string of this length.
    if (a.text.size() + b.text.size() > kLongestString) fail(ErrorKind::kDomain, "out of memory");
    return Value::str(a.text + b.text);
  }

  int opens(const Statement& st) const override {
    // Then opens the block, not If, because an If without Then has no End to match.
    if (st.word == "Then") return kIf;
    if (st.word == "While") return kWhile;
    if (st.word == "For(") return kFor;
    if (st.word == "Repeat") return kRepeat;
    return kNone;
  }
  bool closes(const Statement& st) const override { return st.word == "End"; }
  bool isElse(const Statement& st) const override { return st.word == "Else"; }
  std::string labelOf(const Statement& st) const override {
    // A string with one NUL character differs from the empty label that a bare Goto carries, so
    // such a Goto does not match a statement that is no Lbl.
    return st.word == "Lbl" ? st.label : std::string(1, '\0');
  }
  int keyCode(int ti83Code) const override { return ti83Code; }
  // With blocks kept, a loop left by Goto stays on the stack, and a later End acts on it if it is
  // the innermost.
  bool keepsBlocksOnGoto() const override { return true; }
};

}  // namespace

// Turns a Menu( label back into text. The reader takes AB as the product of A and B, so the two
// sides are joined again, recursively for longer labels. Anything but numbers, names and products
// is a syntax error.
std::string labelOfExpr(const Expr& e) {
  switch (e.kind) {
    case Expr::Kind::kNumber:
      return e.name;
    case Expr::Kind::kName:
      return e.name;
    case Expr::Kind::kBinary:
      if (e.name == "*") return labelOfExpr(e.args[0]) + labelOfExpr(e.args[1]);
      break;
    default:
      break;
  }
  fail(ErrorKind::kSyntax, "not a label");
}

void sortList(Value& list, bool descending) {
  // Called only for its check: a non-number fails here, before any item moves, so the comparison
  // can read the number field directly.
  for (const Value& v : list.items) numberOf(v);
  // Stable, so equal items keep their order in both directions.
  std::stable_sort(list.items.begin(), list.items.end(), [&](const Value& a, const Value& b) {
    return descending ? a.number > b.number : a.number < b.number;
  });
}

const Rules& ti83Rules() {
  // Made on the first call and shared by all callers, so the reference stays valid between calls.
  static const Ti83Rules rules;
  return rules;
}

}  // namespace quorlen::basic
