// Start values: a letter variable that the program may read before it stores one starts as 0
// where it is undefined.
//
// On the TI-83 Plus A-Z and θ always hold a number: 0 after a reset, or what an earlier run (or
// another program) left there. On the TI-89 a variable never stored is undefined, so
// `If L<1 or L>5` stops with an error and `Disp X` shows the letter. The program starts with
// `If getType(l)="NONE":0→l` for each such letter, which keeps a value left by an earlier run
// as the TI-83 Plus does. Which letters: port/rules/first_reads.h.
#include "port/rules/first_reads.h"
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

struct Facts : RuleFacts {
  FirstReads reads;
};

Facts& facts(Translation::State& s) {
  return s.facts<Facts>(RuleId::kStartValues);
}

void survey(Translation::State& s, std::span<const Lexeme> x) {
  facts(s).reads.add(x);
}

void prologue(Translation::State& s, Prologue& p) {
  const Letters read = facts(s).reads.readBeforeStored();
  for (int k = 0; k < kLetterCount; ++k) {
    if ((read >> k & 1) == 0) continue;
    const std::string name =
        k < 26 ? std::string(1, static_cast<char>('a' + k))
               : std::string(s.options.spelling == Spelling::kEscapes ? "\\theta\\" : "θ");
    p.lines.push_back("If getType(" + name + ")=\"NONE\":0" + std::string(p.arrow) + name);
  }
}

constexpr RuleExample kExamples[] = {
    {"If L<1 or L>5:1→L",
     "If l<1 or l>5\n1→l\n",
     {},
     {},
     true,
     Model::kTi89,
     {},
     "If getType(l)=\"NONE\":0→l\n"},
    {"Lbl 1:Output(1,1,θ):θ+1→θ:Goto 1",
     "Lbl lbl1\nOutput 0,30,θ\nθ+1→θ\nGoto lbl1\n",
     {},
     {},
     true,
     Model::kTi89,
     {},
     "Local approx83,digits83\nsetMode(\"Exact/Approx\",\"APPROXIMATE\")→approx83\n"
     "setMode(\"Display Digits\",\"FLOAT 10\")→digits83\nIf getType(θ)=\"NONE\":0→θ\n"},
    // R² is R squared, read before R is stored.
    {"πR²→A", "π*r^2→a\n", {}, {}, true, Model::kTi89, {}, "If getType(r)=\"NONE\":0→r\n"},
    // Stored on every way before it is read.
    {"Prompt A:Disp A",
     "Prompt a\nDisp a\n",
     {},
     {},
     false,
     Model::kTi89,
     {},
     "Local approx83,digits83\nsetMode(\"Exact/Approx\",\"APPROXIMATE\")→approx83\n"
     "setMode(\"Display Digits\",\"FLOAT 10\")→digits83\n"},
    {"Repeat K:getKey→K:End", "Loop\ngetKey()→k\nIf k≠0\nExit\nEndLoop\n", {}, {}, false},
};

}  // namespace

extern const Rule startValues{
    .name = "start values",
    .does =
        "a letter the program may read before it stores one starts as "
        "`If getType(v)=\"NONE\":0→v`",
    .why =
        "the TI-83 Plus reads 0 (or what an earlier run left) from a letter never stored; on "
        "the TI-89 it is undefined",
    .writes = "letters read before they are stored start as 0",
    .examples = kExamples,
    .survey = survey,
    .prologue = prologue,
};

}  // namespace quorlen::port::unit
