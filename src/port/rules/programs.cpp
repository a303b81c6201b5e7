// The calls of programs whose names the TI-89 keeps for itself or cannot take.
#include "calc/ti89_program.h"
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

struct Facts : RuleFacts {
  std::string called;  // the free name that a call now names (the statement's rest points here)
};

Facts& facts(Translation::State& s) {
  return s.facts<Facts>(RuleId::kPrograms);
}

std::string capitals(std::string_view s) {
  std::string out(s);
  for (char& ch : out) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return out;
}

// prgmNAME of a program that got a free name in the collection calls it by that name; a call of
// a name the TI-89 keeps would call the TI-89's own command or function.
void prepare(Context& c) {
  if (c.st.command != code::kProgram || !isPlainName(c.st.rest, 8)) return;
  const std::string name = capitals(c.st.rest);
  if (const ProgramRenames* renames = c.state.options.renames) {
    if (const auto found = renames->find(name); found != renames->end()) {
      Facts& f = facts(c.state);
      f.called = found->second;
      c.st.rest = f.called;
      c.note(RuleId::kPrograms);
      return;
    }
  }
  const std::string ti89 = label(c.st.rest);
  const bool valid = isValidTi89Name(ti89);
  if (!valid || isReservedTi89Name(ti89)) {
    c.warn(RuleId::kPrograms,
           "prgm" + name + " calls " + c.escape(ti89) + "(), " +
               (valid ? "a name the TI-89 keeps for itself" : "which is no TI-89 name") +
               ": convert the program " + name +
               " with this one into a group or a folder of program files, where it gets a free "
               "name that the calls take");
  }
}

constexpr RuleExample kExamples[] = {
    {"prgmLCM", "lcm83()\n", {}, {}, true, Model::kTi89, "LCM=lcm83"},
    {"If A:prgmFACTOR", "If a≠0\nfactor83()\n", {}, {}, true, Model::kTi89, "FACTOR=factor83"},
    {"prgmLCM",
     "lcm()\n",
     {},
     "1: prgmLCM calls lcm(), a name the TI-89 keeps for itself: convert the program LCM with "
     "this one into a group or a folder of program files, where it gets a free name that the "
     "calls take [programs]\n",
     false},
    {"prgmAθB",
     "aθb()\n",
     {},
     "1: prgmAθB calls aθb(), which is no TI-89 name: convert the program AθB with this one "
     "into a group or a folder of program files, where it gets a free name that the calls take "
     "[programs]\n",
     false},
    {"prgmAθB", "ab()\n", {}, {}, true, Model::kTi89, "AθB=ab"},
    // must not apply: a program that kept its name
    {"prgmGAME", "game()\n", {}, {}, false, Model::kTi89, "LCM=lcm83"},
};

}  // namespace

extern const Rule programs{
    .name = "programs",
    .does =
        "into a folder or a group, a program whose name the TI-89 keeps for itself or cannot "
        "take gets a free name (`LCM` → `lcm83`, a text file's too long name cut to 8), with a "
        "warning; every `prgm` call of it in the collection takes that name",
    .why =
        "a program named as a TI-89 command or function cannot be called, and a TI-89 name has "
        "at most 8 letters, digits or _",
    .writes = "the call takes the free name that its program got in the collection",
    .examples = kExamples,
    .prepare = prepare,
};

}  // namespace quorlen::port::unit
