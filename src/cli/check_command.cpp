/*
 * Runs the check command: the arguments are parsed, turned into a plan for the same collection run
 * that conversion uses, and the result is reduced to an exit status. The plan's target is nowhere,
 * so the run serves only for its messages. Bad usage is answered before any source is processed,
 * and exceptions from the run end as a message and a status.
 */
#include "cli/check_command.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>

#include "base/utf8_text.h"
#include "cli/collection_arguments.h"
#include "cli/exit_statuses.h"
#include "cli/host_collection.h"
#include "convert/collection.h"

namespace quorlen {

namespace {

// Status 1 covers more than remarks on a program: help text that could not be written and an
// exception that ends the run return it too.
constexpr int kNothingToSay = 0;
constexpr int kRemarks = 1;
constexpr int kUsage = 64;

std::string usageLine() {
  std::vector<std::string> words = optionsUsage(false);
  words.push_back("SOURCE...");
  return usageLines("usage: quorlen check", words);
}

constexpr const char* kHelp =
    "\n"
    "Reads and converts every program of every SOURCE as quorlen convert does into\n"
    "TI-89 program files, translating them for the TI-89, prints the warnings and\n"
    "errors on standard error, and writes nothing. A warning is what the\n"
    "translation leaves to you. SOURCE is program text or a TI-83 Plus file (.8xp,\n"
    ".8xg), or - for standard input. Each program's name is checked as convert\n"
    "checks it into a FOLDER of .89p files: one that is no TI-89 name or that the\n"
    "TI-89 keeps for itself gets a free name with a warning, and one that an earlier\n"
    "program has is an error. With more than one program a last line counts them as\n"
    "convert does.\n"
    "\n"
    "  --exact       check the conversion of the interactive run instead: a warning\n"
    "                for every line the TI-89 rejects or runs otherwise as it is\n"
    "                converted\n"
    "  --model M     check for the TI-89 (89, the default), the TI-92 Plus (92p) or\n"
    "                the Voyage 200 (v200)\n"
    "  --name NAME   the name of the program on standard input in the messages\n"
    "  -j N          check N programs at once (default: one for each processor);\n"
    "                the messages still come program by program in the order given\n"
    "\n"
    "Example: quorlen check *.8xp\n";

// The text may quote an argument, whose bytes need not be UTF-8, so it passes through validUtf8
// before printing. The status is returned so that callers can write `return usageError(...)`.
int usageError(const std::string& text) {
  std::fprintf(stderr, "quorlen check: %s\n%s%s", validUtf8(text).c_str(), usageLine().c_str(),
               helpHint("quorlen check").c_str());
  return kUsage;
}

// Expects arguments that parsed without error; what is tested here is how they combine.
int check(const CollectionArguments& arguments, const ProcessStart& start) {
  if (arguments.files.empty()) return usageError("a SOURCE is needed");
  CollectionPlan plan;
  plan.sources = arguments.files;
  plan.place = TargetPlace::kNowhere;
  plan.kind = TargetKind::kTi89Program;
  plan.convert.exact = arguments.exact;
  plan.convert.model = arguments.model.value_or(Model::kTi89);
  plan.stdinName = arguments.name;
  plan.jobs = arguments.jobs.value_or(availableProcessors());
  // Standard input can be read through only once, so `- a.8xp -` counts 2 and is refused with
  // status 64.
  const auto fromStandardInput = std::count(plan.sources.begin(), plan.sources.end(), "-");
  if (fromStandardInput > 1) return usageError("- can stand for standard input only once");
  if (arguments.name && fromStandardInput == 0) {
    return usageError("--name names the program on standard input: give - as a SOURCE");
  }
  return runOnHost(plan, true, start.closed).remarks ? kRemarks : kNothingToSay;
}

}  // namespace

int runCheckCommand(const std::vector<std::string>& args, const ProcessStart& start) {
  const CollectionArguments arguments = parseCollectionArguments(args, false);
  // Help is printed only when it came without a parse error or a source. Otherwise control falls
  // through: a parse error is reported first, then `--help a.8xp` as misuse.
  if (arguments.help && arguments.error.empty() && arguments.files.empty()) {
    std::fputs(usageLine().c_str(), stdout);
    std::fputs(kHelp, stdout);
    std::fputs(("\n" + exitStatusText("quorlen check")).c_str(), stdout);
    // Output is buffered, so a full disk may show only at the flush; ferror also catches a write
    // that failed earlier.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kNothingToSay : kRemarks;
  }
  if (!arguments.error.empty()) return usageError(arguments.error);
  if (arguments.help) return usageError("--help stands alone");
  try {
    return check(arguments, start);
  } catch (const std::bad_alloc&) {
    // Memory that ran out outside any one program's conversion.
    std::fputs("quorlen check: out of memory\n", stderr);
    return kRemarks;
  } catch (const std::exception& e) {
    // std::bad_alloc derives from std::exception, so its handler has to stay ahead of this one to
    // be reached.
    std::fprintf(stderr, "quorlen check: %s\n", e.what());
    return kRemarks;
  }
}

}  // namespace quorlen
