/*
 * Runs calculator programs statement by statement and records what a user would see. The main
 * program gets a frame, and step hands one statement at a time from the innermost frame to the
 * dialect's rules, which call back into the machine to store, jump, wait for keys or call programs
 * and functions. Programs, functions and temporary scopes share one stack of frames, which decides
 * where execution goes on and which locals are seen. Errors and a script that runs dry end the run
 * by exception, and run notes them in the trace.
 */
#include "support/basic/machine.h"

#include <cmath>

#include "support/basic/graph_functions.h"
#include "support/basic/parser.h"

namespace quorlen::basic {
namespace {

struct StopRun {};
struct EndOfScript {};

// A program variable of the user's, as opposed to the interpreter's own.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// About the memory a copy of the value takes.
std::size_t valueBytes(const Value& v) {
  std::size_t bytes = v.text.size();
  for (const Value& item : v.items) bytes += sizeof(Value) + valueBytes(item);
  return bytes;
}

}  // namespace

// A drawn item depends only on the seed, the pool, i and the kind asked for. A written-out script
// ignores typed, so the caller must check the kind of item it gets.
ScriptItem KeyScript::at(std::size_t i, bool typed) const {
  if (!drawn) return items[i];
  const std::uint64_t r = mix(seed * 1000003u + i);
  ScriptItem item;
  if (typed) {
    item.typed = true;
    item.text = std::to_string(static_cast<int>(r % 10));
  } else if (pool.empty() || r % 4 == 0) {
    item.key = 105;  // ENTER
  } else {
    // Bits above the lowest eight choose the key, apart from the two that decided on ENTER.
    item.key = pool[(r >> 8) % pool.size()];
  }
  return item;
}

// graph is built before rules_, so it reads the parameter. options has been moved from by the time
// random_ is seeded, so the seed comes from options_, which must stay declared before random_.
Machine::Machine(const Rules& rules, std::vector<Program> programs, KeyScript keys, Options options)
    : graph(rules.dialect() == Dialect::kTi83 ? 95 : 159,
            rules.dialect() == Dialect::kTi83 ? 63 : 77),
      rules_(rules),
      programs_(std::move(programs)),
      keys_(std::move(keys)),
      options_(std::move(options)),
      random_(options_.seed) {}

Trace Machine::run(const std::string& program) {
  trace_ = Trace{};
  try {
    callProgram(program);
    // The TI-89 reads a whole program before it runs any of it.
    if (rules_.dialect() == Dialect::kTi89) {
      // Only the main program is looked through here; a bad statement in a program it calls fails
      // when step reaches it.
      for (const Statement& st : frame().program->statements) {
        if (!st.error.empty()) {
          line_ = st.line;
          fail(ErrorKind::kSyntax, st.error);
        }
      }
    }
    runFrames(0);
  } catch (const StopRun&) {
  } catch (const EndOfScript&) {
    trace_.outOfKeys = true;
  } catch (const BasicError& e) {
    // The step limit shares its kind with other unsupported things, so the message tells them
    // apart; it must match the text in step.
    if (e.kind() == ErrorKind::kUnsupported && std::string(e.what()) == "step limit") {
      trace_.stepLimit = true;
    } else {
      trace_.error = e.what();
      trace_.errorKind = e.kind();
      trace_.errorLine = line_;
    }
  }
  if (!trace_.outOfKeys) snapshot(Snapshot::Why::kEnd);
  trace_.variables = globals_;
  return std::move(trace_);
}

void Machine::callProgram(const std::string& name) {
  for (const Program& p : programs_) {
    if (p.name == name) {
      if (frames_.size() > 64) fail(ErrorKind::kUnsupported, "programs call too deep");
      Frame f;
      // Frames point into programs_, so that vector must not change while a run goes on.
      f.program = &p;
      frames_.push_back(std::move(f));
      return;
    }
  }
  fail(ErrorKind::kUndefined, "no program " + name);
}

bool Machine::hasProgram(const std::string& name) const {
  for (const Program& p : programs_) {
    if (p.name == name) return true;
  }
  return false;
}

void Machine::runProgram(const std::string& name) {
  const std::size_t depth = frames_.size();
  callProgram(name);
  runFrames(depth);
}

void Machine::runFrames(std::size_t depth) {
  while (frames_.size() > depth) step();
}

void Machine::step() {
  Frame& f = frame();
  // Running off the end is a normal return for a program but an error for a function, which owes a
  // value.
  if (f.pc >= f.program->statements.size()) {
    if (f.function) fail(ErrorKind::kUndefined, "a function ended without Return");
    frames_.pop_back();
    return;
  }
  const Statement& st = f.program->statements[f.pc];
  line_ = st.line;
  if (++trace_.steps > options_.stepLimit) fail(ErrorKind::kUnsupported, "step limit");
  trace_.linesRun.emplace(st.line, trace_.steps);
  if (!st.error.empty()) fail(ErrorKind::kSyntax, st.error);
  // pc moves on before the statement runs, so a jump can overwrite it and a called program comes
  // back to the statement after the call. f must not be used after execute, which may push or pop
  // frames; st points into the program and stays valid.
  ++f.pc;
  screenTouched_ = false;
  rules_.execute(*this, st);
  if (screenTouched_) {
    std::string v = view();
    if (v != lastView_) {
      trace_.changes.push_back(Change{st.line, trace_.steps, v});
      lastView_ = std::move(v);
    }
  }
}

void Machine::touched() {
  screenTouched_ = true;
}

std::string Machine::view() const {
  if (options_.viewer) return options_.viewer(*this);
  std::string out = graphShown ? "graph\n" : "text\n";
  const std::vector<std::string> rows =
      graphShown ? graph.rows() : (rules_.dialect() == Dialect::kTi83 ? home.rows() : io.rows());
  for (const std::string& r : rows) out += r + "\n";
  return out;
}

void Machine::snapshot(Snapshot::Why why) {
  Snapshot s;
  s.why = why;
  s.line = line_;
  s.graph = graphShown && why != Snapshot::Why::kMenu;
  s.view = why == Snapshot::Why::kMenu ? "" : view();
  if (why == Snapshot::Why::kMenu) {
    s.menu = menu;
  } else {
    s.screen =
        graphShown ? graph.rows() : (rules_.dialect() == Dialect::kTi83 ? home.rows() : io.rows());
  }
  s.changes = trace_.changes.size();
  s.stores = trace_.stores.size();
  s.steps = trace_.steps;
  trace_.snapshots.push_back(std::move(s));
  // With a limit of 3 the fourth snapshot is still kept and then ends the run. kEnd is exempt
  // because run takes it outside its try block, where the exception would escape.
  if (options_.snapshotLimit != 0 && trace_.snapshots.size() > options_.snapshotLimit &&
      why != Snapshot::Why::kEnd) {
    throw EndOfScript{};
  }
}

int Machine::readKey(Snapshot::Why why) {
  snapshot(why);
  if (nextKey_ >= keys_.size()) throw EndOfScript{};
  const ScriptItem item = keys_.at(nextKey_++, false);
  if (item.typed) throw EndOfScript{};
  return item.key;
}

std::string Machine::readTyped() {
  snapshot(Snapshot::Why::kInput);
  if (nextKey_ >= keys_.size()) throw EndOfScript{};
  const ScriptItem item = keys_.at(nextKey_++, true);
  if (!item.typed) throw EndOfScript{};
  return item.text;
}

// The whole menu is one snapshot, however many keys it takes, and keys without a meaning here are
// used up. count must be at least 1, since the wrap-around divides by it.
int Machine::choose(std::size_t count, bool cancel) {
  snapshot(Snapshot::Why::kMenu);
  std::size_t highlighted = 1;
  static const int digits[] = {92, 93, 94, 82, 83, 84, 72, 73, 74};
  while (true) {
    if (nextKey_ >= keys_.size()) throw EndOfScript{};
    const ScriptItem item = keys_.at(nextKey_++, false);
    if (item.typed) throw EndOfScript{};
    if (item.key == 105) return static_cast<int>(highlighted);
    if (item.key == 45 && cancel) return 0;
    if (item.key == 34) highlighted = highlighted % count + 1;
    if (item.key == 25) highlighted = highlighted == 1 ? count : highlighted - 1;
    for (std::size_t d = 0; d < 9; ++d) {
      if (digits[d] == item.key && d < count) return static_cast<int>(d + 1);
    }
  }
}

// The distribution can give exactly 0, which is drawn again to keep the range open at both ends.
double Machine::random() {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  double x = 0;
  while (x == 0) x = u(random_);
  return x;
}

const Statement& Machine::current() const {
  return frame().program->statements[frame().pc - 1];
}
std::size_t Machine::pc() const {
  return frame().pc - 1;
}
void Machine::jump(std::size_t to) {
  frame().pc = to;
}
std::size_t Machine::statementCount() const {
  return frame().program->statements.size();
}
const Statement& Machine::statementAt(std::size_t i) const {
  return frame().program->statements[i];
}
std::vector<Block>& Machine::blocks() {
  return frame().blocks;
}

// from must lie inside the block, so that its own end is met at depth 0. From 1, with a nested
// opener at 1 and closers at 2 and 3, the result is 4. Without a match it is the statement count,
// which ends the program.
std::size_t Machine::findEnd(std::size_t from, bool stopAtElse) const {
  const std::vector<Statement>& sts = frame().program->statements;
  int depth = 0;
  for (std::size_t i = from; i < sts.size(); ++i) {
    if (rules_.opens(sts[i]) != 0) {
      ++depth;
    } else if (rules_.closes(sts[i])) {
      if (depth == 0) return i + 1;
      --depth;
    } else if (stopAtElse && depth == 0 && rules_.isElse(sts[i])) {
      return i + 1;
    }
  }
  return sts.size();
}

void Machine::jumpToLabel(const std::string& label) {
  const std::vector<Statement>& sts = frame().program->statements;
  for (std::size_t i = 0; i < sts.size(); ++i) {
    if (rules_.labelOf(sts[i]) != label) continue;
    if (!rules_.keepsBlocksOnGoto()) {
      // The blocks that hold the label stay open; the others are left.
      std::vector<std::size_t> open;
      // Nesting is read from the text before the label, not from what ran. With active blocks
      // opened at 0 and 3, the second closing at 5, a label at 7 has open = {0} and only that
      // block is kept.
      for (std::size_t j = 0; j < i; ++j) {
        if (rules_.opens(sts[j]) != 0) {
          open.push_back(j);
        } else if (rules_.closes(sts[j]) && !open.empty()) {
          open.pop_back();
        }
      }
      std::vector<Block> kept;
      for (const Block& b : frame().blocks) {
        for (std::size_t o : open) {
          if (o == b.start) kept.push_back(b);
        }
      }
      frame().blocks = std::move(kept);
    }
    jump(i + 1);
    return;
  }
  fail(ErrorKind::kLabel, "no label " + label);
}

// function carries its parameter names in items, its program's index in columns and its starting
// statement in number. A text of "expr" or one beginning with = marks a single expression; other
// functions run as statements until returnFromFrame pops their frame and leaves the value in
// lastResult_.
Value Machine::callFunction(const Value& function, std::vector<Value> args) {
  if (function.items.size() != args.size()) fail(ErrorKind::kArgument, "wrong argument count");
  if (frames_.size() > 64) fail(ErrorKind::kUnsupported, "functions call too deep");
  Frame f;
  f.program = &programs_[function.columns];
  f.pc = static_cast<std::size_t>(function.number);
  f.function = true;
  for (std::size_t i = 0; i < args.size(); ++i) f.locals[function.items[i].text] = args[i];
  const std::size_t depth = frames_.size();
  frames_.push_back(std::move(f));
  if (function.text == "expr" || function.text.rfind('=', 0) == 0) {  // Define f(x)=expression
    Value v =
        function.text == "expr"
            ? eval(
                  frame().program->statements[static_cast<std::size_t>(function.number)].args.at(0))
            : evaluateFunctionText(*this, function.text.substr(1));
    frames_.pop_back();
    return v;
  }
  const long line = line_;
  runFrames(depth);
  // The body moved line_ on; putting it back makes a later error in the calling statement report
  // the caller's line.
  line_ = line;
  if (!lastResult_) fail(ErrorKind::kUndefined, "a function gave no value");
  Value v = std::move(*lastResult_);
  // Moving the value out leaves the optional set, so without this a later function that gave no
  // value would seem to have one.
  lastResult_.reset();
  return v;
}

Value Machine::evalWith(std::map<std::string, Value> locals, const Expr& e) {
  if (frames_.size() > 64) fail(ErrorKind::kUnsupported, "functions call too deep");
  Frame f;
  f.program = frame().program;
  f.pc = frame().pc;
  f.locals = std::move(locals);
  const std::size_t depth = frames_.size();
  frames_.push_back(std::move(f));
  // Takes the extra frame off again even when eval throws. That frame is not marked as a function,
  // so the caller's locals stay visible through it.
  struct Pop {
    std::vector<Frame>& frames;
    std::size_t depth;
    ~Pop() { frames.resize(depth); }
  } pop{frames_, depth};
  return eval(e);
}

void Machine::returnFromFrame(std::optional<Value> v) {
  lastResult_ = std::move(v);
  frames_.pop_back();
}

void Machine::stop() {
  throw StopRun{};
}

std::size_t Machine::programIndex() const {
  return static_cast<std::size_t>(frame().program - programs_.data());
}

bool Machine::inFunction() const {
  return frame().function;
}

// Looks from the innermost frame outwards: a called program sees its caller's locals, but the
// search ends after a function's own frame and goes on to the globals.
bool Machine::hasVariable(const std::string& name) const {
  for (auto f = frames_.rbegin(); f != frames_.rend(); ++f) {
    if (f->locals.count(name) != 0) return true;
    if (f->function) break;
  }
  return globals_.count(name) != 0;
}

// A later store to the name finds this entry and leaves the global of that name alone.
void Machine::declareLocal(const std::string& name) {
  frame().locals[name] = Value::undefined(name);
}

void Machine::deleteVariable(const std::string& name) {
  globals_.erase(name);
}

double* Machine::windowVariable(const std::string& name) {
  if (name == "Xmin" || name == "xmin") return &graph.window.xmin;
  if (name == "Xmax" || name == "xmax") return &graph.window.xmax;
  if (name == "Ymin" || name == "ymin") return &graph.window.ymin;
  if (name == "Ymax" || name == "ymax") return &graph.window.ymax;
  return nullptr;
}

// ΔX and ΔY (Δx, Δy): the units of one pixel; a store sets Xmax (Ymax) from Xmin (Ymin).
int Machine::pixelSpan(const std::string& name) const {
  // The span counts steps between pixels: 95 columns have 94, so Xmin = -10 and Xmax = 10 make one
  // step 20 / 94, about 0.213.
  if (name == "\xCE\x94X" || name == "\xCE\x94x") return graph.width() - 1;
  if (name == "\xCE\x94Y" || name == "\xCE\x94y") return graph.height() - 1;
  return 0;
}

Value Machine::variable(const std::string& name) {
  // The window comes before globals_, so a read gives the graph's present edge even when globals_
  // holds an older value.
  if (double* w = windowVariable(name)) return Value::num(*w);
  if (const int span = pixelSpan(name)) {
    const Window& w = graph.window;
    const bool across = name.back() == 'X' || name.back() == 'x';
    return Value::num((across ? w.xmax - w.xmin : w.ymax - w.ymin) / span);
  }
  for (auto f = frames_.rbegin(); f != frames_.rend(); ++f) {
    const auto found = f->locals.find(name);
    if (found != f->locals.end()) return found->second;
    if (f->function) break;
  }
  const auto found = globals_.find(name);
  if (found != globals_.end()) return found->second;
  return rules_.unset(name);
}

void Machine::store(const std::string& name, Value v) {
  for (auto f = frames_.rbegin(); f != frames_.rend(); ++f) {
    const auto found = f->locals.find(name);
    if (found != f->locals.end()) {
      found->second = std::move(v);
      return;
    }
    if (f->function) break;
  }
  if (double* w = windowVariable(name)) {
    if (!v.isNumber()) fail(ErrorKind::kDataType, name + " takes a number");
    *w = v.number;
  }
  if (const int span = pixelSpan(name)) {
    if (!v.isNumber()) fail(ErrorKind::kDataType, name + " takes a number");
    Window& w = graph.window;
    if (name.back() == 'X' || name.back() == 'x') {
      // With Xmin = 0 and a span of 94, storing 0.5 sets Xmax to 47.
      w.xmax = w.xmin + v.number * span;
    } else {
      w.ymax = w.ymin + v.number * span;
    }
  }
  const std::size_t bytes = sizeof(Store) + name.size() + valueBytes(v);
  // Past either limit just the record is left out; the variable is still set below.
  if (trace_.stores.size() < kMostStores && trace_.storedBytes + bytes <= kMostStoredBytes) {
    trace_.stores.push_back(Store{line_, trace_.steps, name, v});
    trace_.storedBytes += bytes;
  }
  globals_[name] = std::move(v);
}

void Machine::storeElement(const std::string& name, const std::vector<Value>& index, Value v) {
  // Works on a copy and stores it whole, so scope and trace follow the rules of store.
  Value whole = variable(name);
  auto position = [&](const Value& i, std::size_t size, bool append) {
    // Positions count from 1, and a list may grow by one: with 3 elements, 4 appends and 5 fails.
    // NaN differs from its own floor, so it fails too.
    if (!i.isNumber() || i.number != std::floor(i.number) || i.number < 1 ||
        i.number > static_cast<double>(size + (append ? 1 : 0))) {
      fail(ErrorKind::kDimension, "no element " + formatValue(i) + " of " + name);
    }
    return static_cast<std::size_t>(i.number) - 1;
  };
  if (whole.kind == Value::Kind::kList && index.size() == 1) {
    const std::size_t at = position(index[0], whole.items.size(), true);
    if (at == whole.items.size()) {
      whole.items.push_back(v);
    } else {
      whole.items[at] = v;
    }
  } else if (whole.kind == Value::Kind::kMatrix && index.size() == 2) {
    const std::size_t r = position(index[0], whole.rows(), false);
    const std::size_t c = position(index[1], whole.columns, false);
    // Rows lie one after another: element (2, 3) of a matrix with 3 columns is at 1 * 3 + 2 = 5.
    whole.items[r * whole.columns + c] = v;
  } else {
    fail(ErrorKind::kDimension, name + " has no such element");
  }
  store(name, std::move(whole));
}

void Machine::storeTo(const Expr& target, Value v) {
  if (target.kind == Expr::Kind::kName) {
    store(target.name, std::move(v));
  } else if (target.kind == Expr::Kind::kIndex) {
    std::vector<Value> index;
    for (const Expr& a : target.args) index.push_back(eval(a));
    storeElement(target.name, index, std::move(v));
  } else {
    fail(ErrorKind::kUnsupported, "a store to this");
  }
}

}  // namespace quorlen::basic

namespace quorlen::basic {

// Each call builds a new machine with its own copy of the keys and options, so no variables or
// script position carry over between runs.
Trace runTi83(const std::map<std::string, std::string>& programs, const std::string& main,
              const KeyScript& keys, const Options& options) {
  std::vector<Program> read;
  for (const auto& [name, text] : programs) read.push_back(readTi83Program(name, text));
  Machine m(ti83Rules(), std::move(read), keys, options);
  return m.run(main);
}

Trace runTi89(const std::map<std::string, std::string>& programs, const std::string& main,
              const KeyScript& keys, const Options& options) {
  std::vector<Program> read;
  for (const auto& [name, text] : programs) read.push_back(readTi89Program(name, text));
  Machine m(ti89Rules(), std::move(read), keys, options);
  return m.run(main);
}

}  // namespace quorlen::basic
