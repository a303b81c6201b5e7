/*
 * Runs a TI-83 Plus program and its TI-89 translation on the same keys and seed and finds the
 * first place where they part. checkProgram translates and hands both texts to compareRuns, which
 * walks the snapshots of the two traces in pairs. At the first pair that differs, Comparison
 * narrows the difference down to one screen change, or to an earlier store if a variable went
 * wrong before it. Places are ordered by their step in the TI-83 Plus run.
 */
#include "support/difftest/differential.h"

#include <algorithm>
#include <regex>

#include "support/basic/parser.h"
#include "support/difftest/mapping.h"

namespace quorlen::difftest {
namespace {

using basic::Snapshot;
using basic::Trace;
using basic::Value;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

std::string lineText(const std::map<std::string, std::string>& programs, const std::string& main,
                     long line) {
  const auto found = programs.find(main);
  if (found == programs.end()) return "";
  const std::vector<std::string> lines = basic::textLines(found->second);
  return line >= 1 && static_cast<std::size_t>(line) <= lines.size()
             ? lines[static_cast<std::size_t>(line - 1)]
             : "";
}

const char* whyName(Snapshot::Why why) {
  switch (why) {
    case Snapshot::Why::kKey:
      return "getKey";
    case Snapshot::Why::kPause:
      return "Pause";
    case Snapshot::Why::kInput:
      return "a typed value";
    case Snapshot::Why::kMenu:
      return "a menu";
    case Snapshot::Why::kEnd:
      return "the end";
  }
  return "";
}

std::string describe(const Value& v) {
  switch (v.kind) {
    case Value::Kind::kUndefined:
      return "undefined (" + v.text + ")";
    case Value::Kind::kString:
      return "\"" + v.text + "\"";
    default:
      return basic::formatValue(v);
  }
}

std::string screens(const std::string& a, const std::string& b) {
  std::string out = "TI-83 Plus screen:\n";
  for (const std::string& r : viewRows(a)) out += "  " + r + "\n";
  out += "TI-89 screen (at the cells of the TI-83 Plus, then what lies elsewhere on the row):\n";
  for (const std::string& r : viewRows(b)) out += "  " + r + "\n";
  return out;
}

std::string menuText(const basic::MenuView& m) {
  std::string out = "menu \"" + m.title + "\":";
  for (const std::string& i : m.items) out += " \"" + i + "\"";
  return out;
}

// The order of the arguments matters: a is the TI-83 Plus snapshot, whose menu texts are put
// through ti89Glyphs before they are compared with those of b. Menus are compared exactly,
// whatever strict says.
bool sameSnapshot(const Snapshot& a, const Snapshot& b, bool strict) {
  if (a.why != b.why) return false;
  if (a.why == Snapshot::Why::kMenu) {
    basic::MenuView shown{ti89Glyphs(a.menu.title), {}};
    for (const std::string& item : a.menu.items) shown.items.push_back(ti89Glyphs(item));
    return shown == b.menu;
  }
  return sameView(a.view, b.view, strict);
}

// A place where the two runs part; the other fields mean something only when found is true.
// Because step counts in one run only, two partings can be compared to see which came first.
struct Parting {
  bool found = false;
  long step = 0;  // in the TI-83 Plus run
  long ti83Line = 0;
  long ti89Line = 0;
  std::string what;
};

// Holds references, so the traces and the options must outlive it.
class Comparison {
 public:
  Comparison(const Trace& a, const Trace& b, const CheckOptions& options)
      : a_(a), b_(b), options_(options) {}

  // The first parting of the screens, between the snapshots `from` and `to` of each run.
  Parting screens(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1,
                  long waiting) const {
    // Each TI-83 Plus change is looked for among the TI-89 changes after the last match, and TI-89
    // changes in between are passed over: X, Y against X, Z, Y matches at 0 and 2. The first
    // change with no match is the parting.
    Parting p;
    std::size_t j = b0;
    long matched = 0;  // the TI-83 Plus line of the last change both made
    for (std::size_t i = a0; i < a1; ++i) {
      const basic::Change& c = a_.changes[i];
      std::size_t k = j;
      while (k < b1 && !sameView(c.view, b_.changes[k].view, options_.strict)) ++k;
      if (k < b1) {
        j = k + 1;
        matched = c.line;
        continue;
      }
      p.found = true;
      p.step = c.step;
      p.ti83Line = c.line;
      p.ti89Line = j < b1 ? b_.changes[j].line : 0;
      p.what = "the screens part\n" +
               difftest::screens(
                   c.view, j < b1 ? b_.changes[j].view : (j > 0 ? b_.changes[j - 1].view : "H\n"));
      return p;
    }
    // A change the TI-89 made on its own.
    if (j < b1 && !sameView(a1 > 0 ? a_.changes[a1 - 1].view : "", b_.changes[b1 - 1].view,
                            options_.strict)) {
      p.found = true;
      p.step = a1 > 0 ? a_.changes[a1 - 1].step : 0;
      p.ti83Line = waiting != 0 ? waiting : matched;
      p.ti89Line = b_.changes[j].line;
      p.what = "the TI-89 changes its screen where the TI-83 Plus does not\n" +
               difftest::screens(a1 > 0 ? a_.changes[a1 - 1].view : "H\n", b_.changes[j].view);
    }
    return p;
  }

  // The first store of a variable whose values part, for the variables that differ at the end.
  Parting variables() const {
    // Stores are matched by position: the first index where they differ, or where one run has no
    // store left, is the parting. The variable with the lowest step wins.
    Parting best;
    for (const auto& [name, value] : a_.variables) {
      const std::string other = ti89Name(name);
      if (other.empty()) continue;
      const auto found = b_.variables.find(other);
      if (found != b_.variables.end() && sameValue(value, found->second)) continue;
      if (found == b_.variables.end() && value.isNumber() && value.number == 0 &&
          name.size() <= 2) {
        continue;  // a real the TI-89 never stored, and 0 on the TI-83 Plus, which reads it as 0
      }
      std::vector<const basic::Store*> mine, theirs;
      for (const basic::Store& s : a_.stores) {
        if (s.name == name) mine.push_back(&s);
      }
      for (const basic::Store& s : b_.stores) {
        if (s.name == other) theirs.push_back(&s);
      }
      std::size_t i = 0;
      while (i < mine.size() && i < theirs.size() && sameValue(mine[i]->value, theirs[i]->value))
        ++i;
      Parting p;
      p.found = true;
      // Stores of 1, 2, 3 against 1, 5, 6 stop at i = 1 and blame the store of 2. Once the TI-83
      // Plus list is used up, its last store is taken; a variable it never stored gets the end of
      // the run as its step.
      const basic::Store* at = i < mine.size() ? mine[i] : (mine.empty() ? nullptr : mine.back());
      p.step = at != nullptr ? at->step : a_.steps;
      p.ti83Line = at != nullptr ? at->line : 0;
      p.ti89Line = i < theirs.size() ? theirs[i]->line : (theirs.empty() ? 0 : theirs.back()->line);
      p.what = "the values of " + name + " part: the TI-83 Plus ends with " + describe(value) +
               ", the TI-89 with " +
               (found == b_.variables.end() ? std::string("no value") : describe(found->second)) +
               " (" + other + ")\n";
      if (!best.found || p.step < best.step) best = p;
    }
    return best;
  }

 private:
  const Trace& a_;
  const Trace& b_;
  const CheckOptions& options_;
};

}  // namespace

std::vector<int> keysOfProgram(const std::string& source) {
  // 105 is always in, so the pool is never empty; the set makes the result sorted and free of
  // duplicates.
  std::set<int> keys = {105};
  // ≠ as one character for the patterns below.
  std::string text;
  for (std::size_t i = 0; i < source.size(); ++i) {
    // A character class in the patterns matches single bytes, so the three bytes of ≠ become '#';
    // i += 2 and the loop's own step pass them.
    if (source.compare(i, 3, "\xE2\x89\xA0") == 0) {
      text += '#';
      i += 2;
    } else {
      text += source[i];
    }
  }
  // The variables a key is stored in: getKey→K makes "K" one of the names looked for below.
  std::set<std::string> names;
  static const std::regex stored("getKey(?:\xE2\x86\x92|->)([A-Z]|\xCE\xB8)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), stored);
       it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1]);
  }
  names.insert("getKey");
  for (const std::string& n : names) {
    // The three groups take K=24, 24=K and K={24,25,26}; the last captures the whole list, which
    // is then split at its commas.
    const std::regex compared("(?:" + n + "[=#<>](\\d+))|(?:(\\d+)=" + n + ")|(?:" + n +
                              "=\\{([0-9,]+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), compared);
         it != std::sregex_iterator(); ++it) {
      for (std::size_t g = 1; g <= 3; ++g) {
        if (!(*it)[g].matched) continue;
        std::string numbers = (*it)[g];
        std::size_t at = 0;
        while (at < numbers.size()) {
          const std::size_t comma = numbers.find(',', at);
          const int k = std::atoi(numbers.substr(at, comma - at).c_str());
          // Keeps codes from 11 to 105 whose last digit is 1 to 6: 24 stays, 30 and 47 go.
          if (k >= 11 && k <= 105 && k % 10 >= 1 && k % 10 <= 6) keys.insert(k);
          if (comma == std::string::npos) break;
          at = comma + 1;
        }
      }
    }
  }
  return {keys.begin(), keys.end()};
}

Verdict compareRuns(const std::map<std::string, std::string>& ti83,
                    const std::map<std::string, std::string>& ti89, const std::string& main,
                    const std::set<long>& warned, const CheckOptions& options) {
  basic::KeyScript keys = options.keys;
  // Without a script, keys are drawn from those the program tests for, with the seed of the
  // options so that the run can be repeated.
  if (keys.items.empty() && !keys.drawn) {
    keys.drawn = true;
    keys.seed = options.seed;
    keys.pool = keysOfProgram(ti83.count(main) ? ti83.at(main) : "");
    keys.length = 100;
  }
  basic::Options o83;
  o83.stepLimit = options.steps;
  o83.seed = options.seed;
  o83.viewer = ti83View;
  const Trace a = basic::runTi83(ti83, main, keys, o83);
  basic::Options o89;
  // Room for a translation that takes up to 60 steps for one of the original: 1000 steps allow
  // 70000.
  o89.stepLimit = options.steps * 60 + 10000;
  o89.seed = options.seed;
  o89.viewer = ti89View;
  // The last snapshot is only where the limit cut the run, so with 5 snapshots the TI-89 gets a
  // limit of 4, as many as are compared below.
  if (a.stepLimit) o89.snapshotLimit = a.snapshots.size() - 1;
  const Trace b = basic::runTi89(ti89, lower(main), keys, o89);

  Verdict v;
  v.ti83Error = !a.error.empty();
  auto unsupported = [&](const Trace& t, const char* model) {
    if (t.error.empty() || t.errorKind != basic::ErrorKind::kUnsupported) return false;
    v.kind = Verdict::Kind::kUnsupported;
    v.report = std::string("unsupported: ") + model + " line " + std::to_string(t.errorLine) +
               ": " + t.error;
    return true;
  };
  if (unsupported(a, "TI-83 Plus") || unsupported(b, "TI-89")) return v;

  auto part = [&](const Parting& p, const std::string& more) {
    v.kind = Verdict::Kind::kDifferent;
    v.ti83Line = p.ti83Line;
    v.ti89Line = p.ti89Line;
    // A line the translation warned about ran: the user was told the runs may differ.
    for (const auto& [line, step] : a.linesRun) {
      // The whole TI-83 Plus run counts here, even lines run after the parting.
      if (warned.count(line) != 0) v.warned = true;
    }
    v.report = "differ: TI-83 Plus line " + std::to_string(p.ti83Line) + ": " +
               lineText(ti83, main, p.ti83Line) + "\n        TI-89 line " +
               std::to_string(p.ti89Line) + ": " + lineText(ti89, lower(main), p.ti89Line) + "\n" +
               p.what + more + (v.warned ? "(a line the translation warned about ran)\n" : "");
    return v;
  };
  const Comparison comparison(a, b, options);

  std::size_t count = a.snapshots.size();
  if (a.stepLimit && count > 0) --count;  // its end is only where the limit stopped it
  // Comes before the snapshots are compared, so a TI-89 run that does not end is reported as such
  // even if its screens part earlier.
  if (b.stepLimit && !a.stepLimit) {
    Parting p;
    p.found = true;
    p.step = a.steps;
    p.ti83Line = a.snapshots.empty() ? 0 : a.snapshots.back().line;
    p.ti89Line = b.snapshots.empty() ? 0 : b.snapshots.back().line;
    p.what = "the TI-89 run does not end within " + std::to_string(o89.stepLimit) + " steps\n";
    return part(p, "");
  }
  for (std::size_t i = 0; i < count; ++i) {
    const bool have = i < b.snapshots.size();
    // Every pass that gets beyond this line returns, so the code after the loop can rely on all
    // compared snapshots being the same.
    if (have && sameSnapshot(a.snapshots[i], b.snapshots[i], options.strict)) continue;
    const Snapshot& x = a.snapshots[i];
    // A snapshot's changes field is the number of changes made so far: with 3 at the last snapshot
    // and 7 at this one, changes 3 to 6 are searched. The previous TI-89 snapshot exists, since it
    // matched.
    const std::size_t a0 = i == 0 ? 0 : a.snapshots[i - 1].changes;
    const std::size_t b0 = i == 0 ? 0 : std::min(b.snapshots[i - 1].changes, b.changes.size());
    const std::size_t b1 = have ? b.snapshots[i].changes : b.changes.size();
    Parting p = comparison.screens(a0, x.changes, b0, b1, x.line);
    // One run ends in an error where the other goes on: that is where they part.
    const bool last = i + 1 == a.snapshots.size() || !have || i + 1 == b.snapshots.size();
    if (last && a.error.empty() != b.error.empty()) {
      // Finds the line of the first thing the TI-83 Plus did after the last matching snapshot: a
      // store at step 35 beats a change at step 40. It is used when the TI-83 Plus is the run that
      // goes on.
      long first = x.line;
      if (a0 < x.changes) first = a.changes[a0].line;
      const std::size_t s0 = i == 0 ? 0 : a.snapshots[i - 1].stores;
      if (s0 < a.stores.size() && (a0 >= x.changes || a.stores[s0].step < a.changes[a0].step)) {
        first = a.stores[s0].line;
      }
      p.found = true;
      p.ti83Line = a.error.empty() ? first : a.errorLine;
      p.ti89Line = b.error.empty() ? (have ? b.snapshots[i].line : 0) : b.errorLine;
      p.what =
          "the TI-83 Plus " + (a.error.empty() ? std::string("goes on") : "ends with: " + a.error) +
          ", the TI-89 " + (b.error.empty() ? std::string("goes on") : "ends with: " + b.error) +
          "\n" + difftest::screens(x.view, have ? b.snapshots[i].view : "H\n");
      return part(p, "");
    }
    // The changes gave no parting though the snapshots differ, for instance when one run waits for
    // a key and the other at a Pause.
    if (!p.found) {
      p.found = true;
      p.step = x.steps;
      p.ti83Line = x.line;
      p.ti89Line = have ? b.snapshots[i].line : (b.snapshots.empty() ? 0 : b.snapshots.back().line);
      std::string theirs = have ? whyName(b.snapshots[i].why) : "nothing (its run ended)";
      if (!b.error.empty() && !have) theirs = "an error: " + b.error;
      p.what = std::string("the TI-83 Plus waits for ") + whyName(x.why) + ", the TI-89 for " +
               theirs + "\n";
      if (x.why == Snapshot::Why::kMenu || (have && b.snapshots[i].why == Snapshot::Why::kMenu)) {
        p.what += "  TI-83 Plus " + menuText(x.menu) + "\n";
        if (have) p.what += "  TI-89 " + menuText(b.snapshots[i].menu) + "\n";
      } else {
        p.what += difftest::screens(x.view, have ? b.snapshots[i].view : "H\n");
      }
    }
    if (p.ti89Line == 0 && !b.error.empty()) {
      p.ti89Line = b.errorLine;
      p.what = "the TI-89 run ended with an error: " + b.error + "\n" + p.what;
    }
    // A store may have parted before the screens did.
    const Parting values = comparison.variables();
    // After a step limit the two runs may have been cut at different points, so their final values
    // are no evidence.
    if (values.found && values.step < p.step && !a.stepLimit) return part(values, "");
    return part(p, "");
  }
  // Variables are left out here for the same reason; the verdict covers the waits alone.
  if (a.stepLimit) {
    v.report = "same (for the " + std::to_string(count) + " waits of the first " +
               std::to_string(options.steps) + " steps)";
    return v;
  }
  // Both stopping with an error is alike: each calculator names its errors its own way.
  if (a.error.empty() != b.error.empty()) {
    Parting p;
    p.found = true;
    p.step = a.steps;
    p.ti83Line = a.error.empty() ? 0 : a.errorLine;
    p.ti89Line = b.error.empty() ? 0 : b.errorLine;
    p.what = "the TI-83 Plus ends " +
             (a.error.empty() ? std::string("without an error") : "with: " + a.error) +
             ", the TI-89 " +
             (b.error.empty() ? std::string("without an error") : "with: " + b.error) + "\n";
    const Parting values = comparison.variables();
    if (values.found && values.step < p.step) return part(values, "");
    return part(p, "");
  }
  // Screens, waits and endings agree, so a wrong value that was never shown can only be found
  // here.
  const Parting values = comparison.variables();
  if (values.found) return part(values, "");
  v.report = "same";
  return v;
}

Verdict checkProgram(const std::string& text, const CheckOptions& options, bool programFile) {
  const Translated t = translate(text, "PROGRAM", programFile);
  if (!t.converted) {
    Verdict v;
    v.kind = Verdict::Kind::kUnsupported;
    v.report = "unsupported: the translation gives errors";
    for (const std::string& m : t.messages) v.report += "\n  " + m;
    return v;
  }
  // compareRuns looks the TI-89 program up under the lower-case form of main, hence "program".
  return compareRuns({{"PROGRAM", text}}, {{"program", t.text}}, "PROGRAM", t.warnedLines, options);
}

}  // namespace quorlen::difftest
