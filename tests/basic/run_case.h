// Runs a program of either dialect for the interpreter's tests and reads what a test asks of
// the run: a variable, a row of the screen at the end, the error, the waits.
#pragma once

#include <string>

#include "support/basic/machine.h"
#include "support/difftest/keys_file.h"

namespace quorlen::basic::testing {

// Lines split at "\n"; keys in the keys file's form ("93 ENTER \"7\"").
inline Trace run(Dialect dialect, const std::string& program, const std::string& keys = "",
                 std::uint64_t seed = 1) {
  std::string error;
  const auto script = difftest::readKeys(keys, error);
  Options options;
  options.seed = seed;
  options.stepLimit = 10000;
  return dialect == Dialect::kTi83 ? runTi83({{"MAIN", program}}, "MAIN", *script, options)
                                   : runTi89({{"main", program}}, "main", *script, options);
}

// "A": the variable as formatValue writes it ("unset" when never stored, "undefined x" for a
// value the TI-89 keeps as an expression, strings in quotes); "row N": row N (from 1) of the
// screen at the end, without trailing spaces; "error": the kind of the error that ended the run
// ("" for none); "waits": the waits, one letter each (k key, p Pause, i typed, m menu).
inline std::string read(const Trace& t, const std::string& what) {
  if (what == "error") {
    if (t.error.empty()) return "";
    static const char* kinds[] = {"syntax",    "data type", "domain",   "dimension",
                                  "undefined", "label",     "argument", "unsupported"};
    return kinds[static_cast<int>(t.errorKind)];
  }
  if (what == "waits") {
    std::string out;
    for (const Snapshot& s : t.snapshots) out += "kpime"[static_cast<int>(s.why)];
    return out;
  }
  if (what.rfind("row ", 0) == 0) {
    const std::size_t n = std::stoul(what.substr(4));
    const std::vector<std::string>& rows = t.snapshots.back().screen;
    if (n == 0 || n > rows.size()) return "(no row)";
    std::string row = rows[n - 1];
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
  }
  const auto found = t.variables.find(what);
  if (found == t.variables.end()) return "unset";
  const Value& v = found->second;
  if (v.kind == Value::Kind::kUndefined) return "undefined " + v.text;
  if (v.kind == Value::Kind::kString) return "\"" + v.text + "\"";
  return formatValue(v);
}

struct Case {
  const char* program;
  const char* what;
  const char* expected;
  const char* keys = "";
};

}  // namespace quorlen::basic::testing
