// What the TI-89 does with each statement: conditions are true or false, an unset variable is
// undefined, each block has its own end, a Goto leaves the blocks it jumps out of, Output does
// not wrap, Disp starts every line at the left.
#include "support/basic/ti89_rules.h"
#include "support/basic/statistics.h"

#include "support/basic/blocks.h"
#include "support/basic/drawing.h"
#include "support/basic/ti83_rules.h"

namespace quorlen::basic {
namespace {

// Carries out TI-89 statements one at a time on a Machine. execute() picks the action by the
// statement's word: plain expressions first, then drawing and ignored words, then control flow,
// input and variables. While and Loop push a block with its start, and the end statements go
// through endBlock, which insists that the innermost block is of their kind; a jump that skips an
// end must therefore leave no block of its own behind. opens(), closes() and isElse() describe the
// same nesting to a search for a matching end. The rules object itself holds no state; blocks,
// position, screen and variables all belong to the Machine.
enum BlockKind { kNone, kIf, kWhile, kFor, kLoop, kDialog, kFunc, kTry };

// Words found here have all their arguments worked out and go straight to draw(). StoPic and
// RclPic are left out because their argument is a picture's name, not a value.
const std::map<std::string, Draw, std::less<>> kDrawing = {
    {"clrdraw", Draw::kClear},          {"line", Draw::kLine},
    {"circle", Draw::kCircle},          {"pton", Draw::kPointOn},
    {"ptoff", Draw::kPointOff},         {"ptchg", Draw::kPointChange},
    {"pxlon", Draw::kPixelOn},          {"pxloff", Draw::kPixelOff},
    {"pxlchg", Draw::kPixelChange},     {"linehorz", Draw::kHorizontal},
    {"linevert", Draw::kVertical},      {"dispg", Draw::kShow},
    {"zoomstd", Draw::kStandardWindow}, {"zoomdec", Draw::kDecimalWindow}};

// Accepted without effect, and their arguments are not worked out. Title still counts inside a
// Dialog, where dialog() reads it directly.
const std::set<std::string, std::less<>> kQuiet = {"clrhome", "fnoff", "fnon",
                                                   "func",    "text",  "title"};

void show(Machine& m, const Value& v) {
  if (v.isString()) {
    m.io.line(v.text, LineKind::kText);
  } else {
    m.io.line(formatValue(v, m.fix), LineKind::kNumber);
  }
}

// Closes or repeats the innermost block, which must be of the given kind; a wrong or missing one
// is a syntax error.
void endBlock(Machine& m, BlockKind kind) {
  std::vector<Block>& blocks = m.blocks();
  if (blocks.empty() || blocks.back().kind != kind) {
    fail(ErrorKind::kSyntax, "an end without its block");
  }
  // A copy, because pop_back below would destroy the element.
  const Block b = blocks.back();
  if (kind == kWhile) {
    // The jump goes back to the While itself, which tests again and pushes a new block, so without
    // this pop the stack would grow with each pass.
    blocks.pop_back();
    m.jump(b.start);
  } else if (kind == kLoop) {
    // Loop has no test, so its block stays and the jump goes to the first statement inside.
    m.jump(b.start + 1);
  } else if (kind == kFor) {
    nextFor(m, b);
  } else {
    blocks.pop_back();
  }
}

// Drops the blocks nested inside the loop, such as an If around the Exit, until the loop itself is
// popped too. The jump then has to land past the loop's end statement, since endBlock would find
// no block for it there.
void exitLoop(Machine& m) {
  std::vector<Block>& blocks = m.blocks();
  while (!blocks.empty()) {
    const Block b = blocks.back();
    blocks.pop_back();
    if (b.kind == kLoop || b.kind == kFor || b.kind == kWhile) {
      m.jump(m.findEnd(b.start + 1, false));
      return;
    }
  }
  fail(ErrorKind::kSyntax, "Exit outside a loop");
}

// Reads ahead through the statements up to EndDlog instead of running them, gathers the title and
// the one DropDown, and asks for a choice. Other statements in between are passed over.
void dialog(Machine& m) {
  MenuView menu;
  std::vector<std::string> variables;
  std::size_t i = m.pc() + 1;
  for (; i < m.statementCount() && m.statementAt(i).word != "enddlog"; ++i) {
    const Statement& st = m.statementAt(i);
    if (st.word == "title" && !st.args.empty()) menu.title = formatValue(m.eval(st.args[0]));
    if (st.word == "dropdown") {
      if (st.args.size() != 3 || st.args[2].kind != Expr::Kind::kName) {
        fail(ErrorKind::kArgument, "DropDown needs a title, a list and a variable");
      }
      const Value items = m.eval(st.args[1]);
      if (!items.isList()) fail(ErrorKind::kDataType, "DropDown needs a list");
      for (const Value& v : items.items) menu.items.push_back(formatValue(v));
      variables.push_back(st.args[2].name);
    }
  }
  if (variables.size() != 1) fail(ErrorKind::kUnsupported, "a dialog without one DropDown");
  m.menu = menu;
  const int chosen = m.choose(menu.items.size(), true);
  // Choices count from 1; 0 leaves the variable as it was.
  if (chosen != 0) m.store(variables[0], Value::num(chosen));
  // Skips EndDlog, which execute() has no branch for.
  m.jump(i + 1);
}

// Only the last argument is the variable; a first of two is the prompt, and otherwise "?" is
// shown.
void input(Machine& m, const Statement& st, bool string) {
  if (st.args.empty() || st.args.back().kind != Expr::Kind::kName) {
    fail(ErrorKind::kUnsupported, "Input without a variable");
  }
  const std::string prompt = st.args.size() == 2 ? formatValue(m.eval(st.args[0])) : "?";
  m.graphShown = false;
  const std::string typed = m.readTyped();
  // The answer is put on the screen before it is worked out, so it is there even when it cannot be
  // read as an expression.
  m.io.line(prompt + typed, LineKind::kPrompt);
  m.touched();
  m.store(st.args.back().name, string ? Value::str(typed) : evaluateTi89Text(m, typed));
}

// Packs a function into the fields of a Value: columns holds the program it belongs to, items the
// parameter names and number the statement where its body is found.
void defineFunction(Machine& m, const Statement& st) {
  Value f;
  f.kind = Value::Kind::kFunction;
  f.columns = m.programIndex();
  for (const std::string& p : st.names) f.items.push_back(Value::str(p));
  if (st.then) {
    f.number = static_cast<double>(m.pc() + 1);
    // Steps over the body, which must not run while it is being defined.
    m.jump(m.findEnd(m.pc() + 1, false));
  } else {
    // Marks a one-line function; its expression is the argument of the Define statement itself, so
    // number points there.
    f.text = "expr";
    f.number = static_cast<double>(m.pc());
  }
  m.store(st.label, std::move(f));
}

// Takes the number from the name as written, not from a variable: pic3 gives 3.
int picture(const Expr& e) {
  if (e.kind == Expr::Kind::kName && e.name.rfind("pic", 0) == 0 && e.name.size() > 3) {
    return std::stoi(e.name.substr(3));
  }
  fail(ErrorKind::kArgument, "a picture is named picN");
}

class Ti89Rules final : public Rules {
 public:
  Dialect dialect() const override { return Dialect::kTi89; }

  // Runs the statement at m.pc(), so m.pc() + 1 is the one that follows. Branches that call no
  // jump leave the position alone.
  void execute(Machine& m, const Statement& st) const override {
    const std::string& w = st.word;
    if (w.empty()) {
      Value v = m.eval(st.args[0]);
      // Without a store sign the value is dropped, but working it out still matters: it may call a
      // program.
      if (st.store) m.storeTo(st.target, std::move(v));
      return;
    }
    const auto drawing = kDrawing.find(w);
    if (drawing != kDrawing.end()) {
      std::vector<Value> values;
      for (const Expr& a : st.args) values.push_back(m.eval(a));
      draw(m, drawing->second, values);
      return;
    }
    if (kQuiet.count(w) != 0) return;
    if (w == "disp") {
      for (const Expr& a : st.args) show(m, m.eval(a));
      m.graphShown = false;
      m.touched();
    } else if (w == "output") {
      if (st.args.size() != 3) fail(ErrorKind::kArgument, "Output needs three arguments");
      const int y = wholeNumber(m.eval(st.args[0])), x = wholeNumber(m.eval(st.args[1]));
      m.io.output(y, x, formatValue(m.eval(st.args[2]), m.fix));
      m.graphShown = false;
      m.touched();
    } else if (w == "clrio") {
      m.io.clear();
      m.graphShown = false;
      m.touched();
    } else if (w == "if") {
      if (st.args.size() != 1) fail(ErrorKind::kSyntax, "If needs a condition");
      const bool yes = condition(m.eval(st.args[0]));
      if (!st.then) {
        // Without Then it guards the next statement; a block (a Dialog, a loop) as a whole.
        const std::size_t next = m.pc() + 1;
        // With a false If at 10, a plain statement at 11 is skipped by going on at 12, while a
        // Dialog at 11 is skipped whole by searching for its end from 12. The count is checked
        // first because the If may be the last statement.
        if (!yes && next < m.statementCount() && opens(m.statementAt(next)) != kNone) {
          m.jump(m.findEnd(next + 1, false));
        } else if (!yes) {
          m.jump(next + 1);
        }
      } else {
        enterIfBlock(m, yes, m.pc(), m.pc() + 1, kIf, "else");
      }
    } else if (w == "else") {
      // Else is reached by running off the end of the true branch. The jump passes EndIf, which
      // would have closed the block, so it is popped here.
      m.jump(m.findEnd(m.pc() + 1, false));
      if (!m.blocks().empty()) m.blocks().pop_back();
    } else if (w == "endif") {
      endBlock(m, kIf);
    } else if (w == "while") {
      if (condition(m.eval(st.args.at(0)))) {
        m.blocks().push_back(Block{kWhile, m.pc()});
      } else {
        // No block has been pushed when the test fails, so the jump must go beyond EndWhile.
        m.jump(m.findEnd(m.pc() + 1, false));
      }
    } else if (w == "endwhile") {
      endBlock(m, kWhile);
    } else if (w == "loop") {
      m.blocks().push_back(Block{kLoop, m.pc()});
    } else if (w == "endloop") {
      endBlock(m, kLoop);
    } else if (w == "for") {
      enterFor(m, st, kFor);
    } else if (w == "endfor") {
      endBlock(m, kFor);
    } else if (w == "exit") {
      exitLoop(m);
    } else if (w == "lbl") {
    } else if (w == "goto") {
      m.jumpToLabel(st.label);
    } else if (w == "pause") {
      if (!st.args.empty()) {
        show(m, m.eval(st.args[0]));
        m.touched();
      }
      // Waits for a key and ignores which one it was.
      m.readKey(Snapshot::Why::kPause);
    } else if (w == "input" || w == "inputstr") {
      input(m, st, w == "inputstr");
    } else if (w == "prompt") {
      for (const Expr& a : st.args) {
        if (a.kind != Expr::Kind::kName) fail(ErrorKind::kSyntax, "Prompt needs variables");
        m.graphShown = false;
        const std::string typed = m.readTyped();
        m.io.line(a.name + "?" + typed, LineKind::kPrompt);
        m.touched();
        // Each answer is stored before the next is read, so it can be used there: for Prompt a,b
        // the answers 5 and a+1 give b = 6.
        m.store(a.name, evaluateTi89Text(m, typed));
      }
    } else if (w == "stop") {
      m.stop();
    } else if (w == "return") {
      if (m.inFunction()) {
        if (st.args.empty()) fail(ErrorKind::kArgument, "Return in a function needs a value");
        // The value is worked out before the frame is left, while the function's local variables
        // are still in place.
        m.returnFromFrame(m.eval(st.args[0]));
      } else {
        m.returnFromFrame(std::nullopt);
      }
    } else if (w == "endfunc") {
      // Reached when the body ran to its end without a Return, so there is no value to give back.
      m.returnFromFrame(std::nullopt);
    } else if (w == "dialog") {
      dialog(m);
    } else if (w == "local") {
      for (const std::string& name : st.names) m.declareLocal(name);
    } else if (w == "define") {
      defineFunction(m, st);
    } else if (w == "pxltext") {
      if (st.args.size() != 3)
        fail(ErrorKind::kArgument, "PxlText needs a text, a row and a column");
      const Value text = m.eval(st.args[0]);
      if (!text.isString()) fail(ErrorKind::kDataType, "PxlText takes a string");
      m.graph.text(wholeNumber(m.eval(st.args[1])), wholeNumber(m.eval(st.args[2])), text.text);
      m.graphShown = true;
      m.touched();
    } else if (w == "stopic" || w == "rclpic") {
      if (st.args.size() != 1) fail(ErrorKind::kArgument, w + " takes a picture");
      draw(m, w == "stopic" ? Draw::kStorePicture : Draw::kRecallPicture,
           {Value::num(picture(st.args[0]))});
    } else if (w == "fill" || w == "sorta" || w == "sortd") {
      if (w == "fill") {
        if (st.args.size() != 2 || st.args[1].kind != Expr::Kind::kName) {
          fail(ErrorKind::kSyntax, "Fill needs a value and a variable");
        }
        const Value x = m.eval(st.args[0]);
        Value whole = m.eval(st.args[1]);
        if (!whole.isList() && whole.kind != Value::Kind::kMatrix) {
          fail(ErrorKind::kDataType, "Fill needs a list or a matrix");
        }
        // Lists and matrices both keep their cells in items, so one loop fills either, and a
        // matrix keeps its shape.
        for (Value& item : whole.items) item = x;
        m.store(st.args[1].name, std::move(whole));
      } else {
        for (const Expr& a : st.args) {
          Value list = m.eval(a);
          // A bare name is required because the sorted copy has to be stored back under it.
          if (!list.isList() || a.kind != Expr::Kind::kName)
            fail(ErrorKind::kDataType, "sort a list");
          sortList(list, w == "sortd");
          m.store(a.name, std::move(list));
        }
      }
    } else if (w == "delvar") {
      for (const Expr& a : st.args) m.deleteVariable(a.name);
    } else if (runTi89Statistics(m, st)) {
    } else {
      // A word that nothing above took, the statistics commands included, ends the run here with
      // the word as the message.
      fail(ErrorKind::kUnsupported, w);
    }
  }

  Value call(Machine& m, const Expr& e) const override { return callTi89(m, e); }
  Value unset(const std::string& name) const override { return Value::undefined(name); }

  // Numbers are not taken as tests: If 1 is a data type error, and so is a test on an unset
  // variable.
  bool condition(const Value& v) const override {
    if (v.kind != Value::Kind::kBool) {
      fail(ErrorKind::kDataType, "a test did not resolve to true or false");
    }
    return v.truth;
  }

  Value truthValue(bool b) const override { return Value::boolean(b); }

  // Works through lists item by item, pairing a single value with each item: {true,false} and true
  // gives {true,false}.
  Value logic(const std::string& op, const Value& a, const Value& b) const override {
    if (a.isList() || b.isList()) {
      const Value& list = a.isList() ? a : b;
      std::vector<Value> items;
      for (std::size_t i = 0; i < list.items.size(); ++i) {
        items.push_back(logic(op, a.isList() ? a.items.at(i) : a, b.isList() ? b.items.at(i) : b));
      }
      return Value::list(std::move(items));
    }
    if (op == "not") {
      if (a.kind == Value::Kind::kBool) return Value::boolean(!a.truth);
      if (a.isNumber() && a.number == static_cast<double>(static_cast<long long>(a.number))) {
        // Flipping all bits of a two's complement number n gives -n - 1, so not 5 is -6.
        return Value::num(-a.number - 1);  // bitwise on a whole number
      }
      if (a.kind == Value::Kind::kUndefined) return Value::undefined("not " + a.text);
      fail(ErrorKind::kDataType, "not of " + formatValue(a));
    }
    // Must come before condition(), which refuses undefined values. The result spells out the
    // expression instead of deciding it.
    if (a.kind == Value::Kind::kUndefined || b.kind == Value::Kind::kUndefined) {
      return Value::undefined(formatValue(a) + " " + op + " " + formatValue(b));
    }
    // Both sides are checked before the operator is looked at, so false and 3 fails even though
    // the left side would settle it.
    const bool x = condition(a), y = condition(b);
    if (op == "and") return Value::boolean(x && y);
    if (op == "or") return Value::boolean(x || y);
    // Any operator other than and and or ends up here and gives exclusive or.
    return Value::boolean(x != y);
  }

  Value join(const Value& a, const Value& b) const override {
    if (!a.isString() || !b.isString()) fail(ErrorKind::kDataType, "& joins strings only");
    // Both calculators run out of memory long before a string of this length.
    if (a.text.size() + b.text.size() > kLongestString) fail(ErrorKind::kDomain, "out of memory");
    return Value::str(a.text + b.text);
  }

  // An If without Then and a one-line Define open nothing, because no end statement follows them;
  // counting them would throw off the search for a matching end.
  int opens(const Statement& st) const override {
    if (st.word == "if") return st.then ? kIf : kNone;
    if (st.word == "while") return kWhile;
    if (st.word == "for") return kFor;
    if (st.word == "loop") return kLoop;
    if (st.word == "dialog") return kDialog;
    if (st.word == "define") return st.then ? kFunc : kNone;
    if (st.word == "try") return kTry;
    return kNone;
  }
  // Has an end word for each kind that opens() can return; a new kind of block needs an entry in
  // both.
  bool closes(const Statement& st) const override {
    return st.word == "endif" || st.word == "endwhile" || st.word == "endfor" ||
           st.word == "endloop" || st.word == "enddlog" || st.word == "endfunc" ||
           st.word == "endtry";
  }
  bool isElse(const Statement& st) const override { return st.word == "else"; }
  std::string labelOf(const Statement& st) const override {
    // A statement that is no label answers with a lone zero character, which no label name can
    // equal, whereas an empty string could match an empty label.
    return st.word == "lbl" ? st.label : std::string(1, '\0');
  }
  int keyCode(int ti83Code) const override { return ti89KeyCode(ti83Code); }
  bool keepsBlocksOnGoto() const override { return false; }
};

}  // namespace

// Translates a TI-83 key code, for example 105 to 13. A code not in the table gives 0.
int ti89KeyCode(int ti83Code) {
  static const std::map<int, int> codes = {
      {24, 338}, {25, 337}, {26, 344}, {34, 340}, {105, 13}, {45, 263}, {23, 257},
      {22, 266}, {11, 268}, {12, 269}, {13, 270}, {14, 271}, {15, 272}, {102, 48},
      {92, 49},  {93, 50},  {94, 51},  {82, 52},  {83, 53},  {84, 54},  {72, 55},
      {73, 56},  {74, 57},  {95, 43},  {85, 45},  {75, 42},  {65, 47},  {55, 94},
      {63, 40},  {64, 41},  {62, 44},  {103, 46}, {91, 258}, {42, 265}};
  const auto found = codes.find(ti83Code);
  return found == codes.end() ? 0 : found->second;
}

const Rules& ti89Rules() {
  // Built on the first call and kept until the program exits, so references to it stay valid.
  static const Ti89Rules rules;
  return rules;
}

}  // namespace quorlen::basic
