// The differential check: a TI-83 Plus program and its translation run on the same keys, typed
// values and random stream, and their traces compared through the mapping. A difference is the
// first statement where the two runs part, with both screens.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/basic/machine.h"

namespace quorlen::difftest {

// A TI-83 Plus program translated as `quorlen convert` translates it.
struct Translated {
  bool converted = false;
  std::string text;                   // the TI-89 program text file
  std::set<long> warnedLines;         // source lines the translation warned about
  std::vector<std::string> messages;  // every message, "line N: text"
};

// `programFile`: the text came from a program file (its reader named the later models' tokens).
Translated translate(const std::string& text, const std::string& name, bool programFile = false);

struct CheckOptions {
  basic::KeyScript keys;  // empty and not drawn: keys are drawn from `seed`
  std::uint64_t seed = 1;
  long steps = 20000;   // of the TI-83 Plus run; the TI-89 run may take many more
  bool strict = false;  // see sameView
};

struct Verdict {
  enum class Kind { kSame, kDifferent, kUnsupported };
  Kind kind = Kind::kSame;
  bool warned = false;     // the runs part after a line the translation warned about had run
  bool ti83Error = false;  // the TI-83 Plus run ended with an error
  long ti83Line = 0;       // where they part
  long ti89Line = 0;
  std::string report;  // "same", or the difference with both screens, or what cannot run
};

// Runs a TI-83 Plus collection (the program `main` and those it calls) and the TI-89 one and
// compares them; `warned` the lines of `main` the translation warned about.
Verdict compareRuns(const std::map<std::string, std::string>& ti83,
                    const std::map<std::string, std::string>& ti89, const std::string& main,
                    const std::set<long>& warned, const CheckOptions& options);

// Translates one program and compares the runs.
Verdict checkProgram(const std::string& text, const CheckOptions& options,
                     bool programFile = false);

// The keys a program compares getKey with (as TI-83 Plus codes), and ENTER.
std::vector<int> keysOfProgram(const std::string& text);

}  // namespace quorlen::difftest
