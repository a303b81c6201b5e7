// The core of the interpreter: runs the statements of a collection of programs on the rules of
// one dialect, with scripted keys and typed values and a seeded random stream, and gives a trace.
// The dialect's rules (ti83_rules.cpp, ti89_rules.cpp) say what each statement and function
// does; the core keeps the variables, the screens, the open blocks and the jumps.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/basic/ast.h"
#include "support/basic/screens.h"
#include "support/basic/value.h"

namespace quorlen::basic {

// What the user does: keys by their TI-83 Plus codes (0: no key this time) and typed values.
struct ScriptItem {
  bool typed = false;
  int key = 0;
  std::string text;  // typed
};
struct KeyScript {
  std::vector<ScriptItem> items;  // played in order
  // Or drawn from a seed: the n-th item of a run is the same whatever the run asks for, so two
  // runs that ask alike get alike; keys from `pool`, typed values small whole numbers.
  bool drawn = false;
  std::uint64_t seed = 0;
  std::vector<int> pool;
  std::size_t length = 0;  // how many items a drawn script has
  std::size_t size() const { return drawn ? length : items.size(); }
  ScriptItem at(std::size_t i, bool typed) const;
};

struct MenuView {
  std::string title;
  std::vector<std::string> items;
  bool operator==(const MenuView&) const = default;
};

// A moment of the run the user sees: a wait for a key or a value, or the end.
struct Snapshot {
  enum class Why { kKey, kPause, kInput, kMenu, kEnd };
  Why why = Why::kEnd;
  long line = 0;       // the statement that waits (the last one run, at the end)
  bool graph = false;  // the graph screen is shown, not the text screen
  std::string view;    // the screen as the comparison sees it (made by Options::viewer)
  std::vector<std::string> screen;  // the shown screen for a reader
  MenuView menu;                    // why == kMenu
  std::size_t changes = 0;          // how many changes and stores came before it
  std::size_t stores = 0;
  long steps = 0;
};

struct Change {
  long line = 0;
  long step = 0;
  std::string view;
};

struct Store {
  long line = 0;
  long step = 0;
  std::string name;
  Value value;
};

constexpr std::size_t kMostStores = 200000;
constexpr std::size_t kMostStoredBytes = std::size_t{64} << 20;

struct Trace {
  std::vector<Snapshot> snapshots;
  std::vector<Change> changes;  // each statement that changed what the screen shows
  // Each store to a global variable, in order, while they hold at most kMostStores entries and
  // kMostStoredBytes of values: they only say where two runs' variables part, and a long run that
  // grows a string would otherwise keep a copy of it at every length.
  std::vector<Store> stores;
  std::size_t storedBytes = 0;
  std::map<std::string, Value> variables;  // at the end
  std::string error;                       // the error that ended the run, "" for none
  ErrorKind errorKind = ErrorKind::kSyntax;
  long errorLine = 0;
  bool outOfKeys = false;  // ended waiting for a key the script did not have
  bool stepLimit = false;  // stopped after the step limit
  long steps = 0;
  std::map<long, long> linesRun;  // each line run, with the step that first ran it
};

class Machine;

class Rules {
 public:
  virtual ~Rules() = default;
  virtual Dialect dialect() const = 0;
  // Runs one statement (the core moved nothing yet); may jump or open and close blocks.
  virtual void execute(Machine& m, const Statement& st) const = 0;
  virtual Value call(Machine& m, const Expr& e) const = 0;  // a function (kCall)
  virtual Value unset(const std::string& name) const = 0;   // a variable never stored
  virtual bool condition(const Value& v) const = 0;         // If, While: true or false
  virtual Value truthValue(bool b) const = 0;               // what a comparison gives
  virtual Value logic(const std::string& op, const Value& a, const Value& b) const = 0;
  virtual Value join(const Value& a,
                     const Value& b) const = 0;  // + (TI-83) and & (TI-89) on strings
  // Blocks: what a statement opens (0: nothing) and whether it ends one, for skipping.
  virtual int opens(const Statement& st) const = 0;
  virtual bool closes(const Statement& st) const = 0;
  virtual bool isElse(const Statement& st) const = 0;
  virtual std::string labelOf(const Statement& st) const = 0;  // "" for a statement not a Lbl
  virtual int keyCode(int ti83Code) const = 0;                 // the code getKey gives for a key
  virtual bool keepsBlocksOnGoto() const = 0;
};

struct Options {
  long stepLimit = 100000;
  std::uint64_t seed = 1;
  // Makes Snapshot::view and Change::view from the screens; none: the shown screen's rows.
  std::function<std::string(const Machine&)> viewer;
  // A run stops waiting when it has made this many snapshots (0: no limit).
  std::size_t snapshotLimit = 0;
};

struct Block {
  int kind = 0;
  std::size_t start = 0;  // the statement that opened it
};

class Machine {
 public:
  Machine(const Rules& rules, std::vector<Program> programs, KeyScript keys, Options options);
  Trace run(const std::string& program);

  // For the rules.
  const Rules& rules() const { return rules_; }
  Value eval(const Expr& e);
  Value unary(const std::string& op, const Value& a);
  Value binary(const std::string& op, const Value& a, const Value& b);
  Value variable(const std::string& name);
  void store(const std::string& name, Value v);
  void storeElement(const std::string& name, const std::vector<Value>& index, Value v);
  void storeTo(const Expr& target, Value v);
  bool hasVariable(const std::string& name) const;
  void declareLocal(const std::string& name);
  void deleteVariable(const std::string& name);

  const Statement& current() const;
  std::size_t pc() const;
  void jump(std::size_t to);  // the next statement to run
  void jumpToLabel(const std::string& label);
  std::size_t findEnd(std::size_t from, bool stopAtElse) const;  // index after the match
  std::size_t statementCount() const;
  const Statement& statementAt(std::size_t i) const;
  std::vector<Block>& blocks();
  void callProgram(const std::string& name);  // the next statement is the program's first
  bool hasProgram(const std::string& name) const;
  void runProgram(const std::string& name);  // runs it to its end, now
  Value callFunction(const Value& function, std::vector<Value> args);
  // e worked out with these variables holding these values, as locals of their own.
  Value evalWith(std::map<std::string, Value> locals, const Expr& e);
  void returnFromFrame(std::optional<Value> v);
  void stop();
  std::size_t programIndex() const;  // of the running program, for a function it defines
  bool inFunction() const;

  // Waits: each makes a snapshot first; none left in the script ends the run.
  int readKey(Snapshot::Why why);  // the TI-83 Plus code of the key, 0 for none
  std::string readTyped();
  // A menu or a dialog's list: keys until one chooses an item (digits, arrows and ENTER);
  // 0 when `cancel` allows CLEAR to leave.
  int choose(std::size_t count, bool cancel);
  double random();  // the next number of the stream, in (0,1)

  HomeScreen home;
  IoScreen io;
  GraphScreen graph;
  bool graphShown = false;
  MenuView menu;
  int fix = -1;
  void touched();  // a statement changed a screen

 private:
  struct Frame {
    const Program* program = nullptr;
    std::size_t pc = 0;
    std::vector<Block> blocks;
    bool function = false;
    std::map<std::string, Value> locals;
    std::optional<Value> result;
  };
  void step();
  double* windowVariable(const std::string& name);
  int pixelSpan(const std::string& name) const;
  void runFrames(std::size_t depth);
  std::string view() const;
  void snapshot(Snapshot::Why why);
  Frame& frame() { return frames_.back(); }
  const Frame& frame() const { return frames_.back(); }

  const Rules& rules_;
  std::vector<Program> programs_;
  KeyScript keys_;
  std::size_t nextKey_ = 0;
  Options options_;
  std::mt19937_64 random_;
  std::vector<Frame> frames_;
  std::map<std::string, Value> globals_;
  Trace trace_;
  bool screenTouched_ = false;
  std::string lastView_;
  long line_ = 0;
  std::optional<Value> lastResult_;
};

// The rules of each dialect.
const Rules& ti83Rules();
const Rules& ti89Rules();

// Reads and runs: a TI-83 Plus collection (program texts by name) or a TI-89 one.
Trace runTi83(const std::map<std::string, std::string>& programs, const std::string& main,
              const KeyScript& keys, const Options& options);
Trace runTi89(const std::map<std::string, std::string>& programs, const std::string& main,
              const KeyScript& keys, const Options& options);

}  // namespace quorlen::basic
