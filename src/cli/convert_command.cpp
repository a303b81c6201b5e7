/*
 * Checks a convert command line, turns it into a CollectionPlan and hands that to runOnHost, which
 * does the conversions. What can be refused from the arguments and the file system alone is
 * refused before that call, while nothing has been converted yet. The plan says where the output
 * goes (place), in what form (kind) and for which model, and these have to agree with each other.
 * Mistakes in the command line end with 64, failures of files or programs with 1.
 */
#include "cli/convert_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "base/file_names.h"
#include "base/paths.h"
#include "base/utf8_text.h"
#include "calc/free_name.h"
#include "calc/ti89_program.h"
#include "cli/collection_arguments.h"
#include "cli/exit_statuses.h"
#include "cli/host_collection.h"
#include "convert/collection.h"

namespace quorlen {

namespace {

constexpr int kConverted = 0;
constexpr int kFailed = 1;
// The same value as kExitUsage in command_line.h and the 64 in the table of exit statuses; the
// three have to change together.
constexpr int kUsage = 64;

// Made from the option table at each call, so that a new option shows up here by itself; the long
// help below is written by hand and has to be kept in step.
std::string usageLine() {
  std::vector<std::string> words = optionsUsage(true);
  words.push_back("SOURCE... TARGET");
  return usageLines("usage: quorlen convert", words);
}

// Printed between the usage line and the table of exit statuses, hence the empty line at its
// start. The defaults it states (text on standard output, program files in a folder, one job for
// each processor) are set in convert().
constexpr const char* kHelp =
    "\n"
    "Converts TI-83 Plus programs into TI-89 programs, without any screen or key,\n"
    "and translates them for the TI-89: what the TI-89 does otherwise (getKey and\n"
    "its key codes, Output( in pixels, lists, Repeat, randInt(, Text(, strings,\n"
    "labels, ...) is written in its TI-89 form. The framing lines of a .txt stay;\n"
    "the credit line becomes a comment.\n"
    "\n"
    "SOURCE  program text (any line ends; UTF-8, or the single bytes 252, 193 and\n"
    "        248 for the store arrow, theta and the not-equal sign), or a TI-83 Plus\n"
    "        file (.8xp, or a group file .8xg), known by its contents whatever its\n"
    "        name: every program in it is converted in its order; a variable that\n"
    "        is not a program is skipped with a note\n"
    "        -         standard input, text or a program file; STDIN in messages;\n"
    "                  text is prgm in the framing of a .txt, a program file keeps\n"
    "                  its name, unless --name NAME is given\n"
    "TARGET  NAME.txt  a TI-89 program text file (with --exact, the one the\n"
    "                  interactive run writes), with the name of SOURCE (without\n"
    "                  its extension) as the program converted and NAME as the\n"
    "                  program written\n"
    "        NAME.89p  a TI-89 program file for the link software: the program as\n"
    "                  text, variable NAME in small letters (1 to 8 letters, digits\n"
    "                  or _, a letter first) in folder main\n"
    "        NAME.89g  a TI-89 group file holding every program converted, so that\n"
    "                  the link software sends them in one transfer\n"
    "        FOLDER    each program into FOLDER/NAME.89p, or FOLDER/NAME.txt with\n"
    "                  --to txt; NAME is the variable's name for a program file and\n"
    "                  the file's name for text, in small letters for .89p\n"
    "        -         standard output: the .txt form, or the .89p with --to 89p\n"
    "        NAME.9xp, NAME.9xg, NAME.v2p, NAME.v2g\n"
    "                  the same for the TI-92 Plus and the Voyage 200\n"
    "Several SOURCEs need a FOLDER or a group file as TARGET.\n"
    "\n"
    "  --exact       the conversion of the interactive run, byte for byte, not\n"
    "                translated; a warning for every line the TI-89 rejects or runs\n"
    "                otherwise in it\n"
    "  --verbose     also a note for each translation, SOURCE:LINE: note: TEXT\n"
    "  --model M     translate for the TI-89 (89, the default), the TI-92 Plus (92p)\n"
    "                or the Voyage 200 (v200): their screens, keys and files;\n"
    "                TARGET's extension chooses it too\n"
    "  --to FORM     the form of each program in a FOLDER (default the model's\n"
    "                program file) or on standard output (default txt): 89p, 9xp,\n"
    "                v2p or txt\n"
    "  --name NAME   the name of the program on standard input, in every target\n"
    "                that holds one (a .89p's variable, a .txt's \\NAME=); text needs\n"
    "                one for a .89p in a FOLDER, a group or on standard output\n"
    "  -j N          convert N programs at once (default: one for each processor);\n"
    "                the messages still come program by program in the order given\n"
    "\n"
    "What the translation cannot do safely gets a warning on standard error,\n"
    "SOURCE:LINE: warning: TEXT [RULE], saying what is left to you; in a file of\n"
    "several programs SOURCE is FILE(NAME). Errors are shown as SOURCE:LINE: error:\n"
    "TEXT, and then nothing is written for that program; the others go on. Two\n"
    "programs that would get one target are an error for the second. A target is\n"
    "replaced only at the end of a conversion that succeeded; no work file is left\n"
    "behind. Blocks that do not balance and, in a .89p, characters with no TI-89\n"
    "byte (each one named) are errors. A .89p name that the TI-89 keeps for itself\n"
    "(sin, line, ans, ...) is a usage error; in a folder or a group such a program\n"
    "gets a free name (lcm -> lcm83), with a warning, and its prgm calls take it.\n"
    "With more than one program a last line counts them (2,000 programs: 1,987\n"
    "converted, 13 failed), and on a terminal a progress line shows the program\n"
    "being converted.\n"
    "\n"
    "Examples:\n"
    "  quorlen convert GAME.8xp GAME.89p   then send GAME.89p with the link software\n"
    "  quorlen convert backup.8xg ~/ti89/  every program of a backup group, one each\n"
    "  quorlen convert *.8xp ALL.89g       a whole folder as one group file\n"
    "  cat GAME.8xp | quorlen convert - - --to txt\n"
    "  quorlen convert --exact GAME.txt OUT.txt\n"
    "                                      as the interactive run, with its warnings\n";

// Returns the status, so that a check can print and leave in one statement. The usage line and the
// hint bring their own line feeds, which is why the format has only the one after the message.
int usageError(const std::string& text) {
  std::fprintf(stderr, "quorlen convert: %s\n%s%s", validUtf8(text).c_str(), usageLine().c_str(),
               helpHint("quorlen convert").c_str());
  return kUsage;
}

// Changes only the ASCII letters, whatever the locale, so the bytes of a UTF-8 name stay whole:
// "GAME.89P" becomes "game.89p".
std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// stat follows links, so a link to a folder counts as a folder. A path that does not exist or
// cannot be looked up is none.
bool isFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The two paths (standard input for "-") lead to one file.
bool sameFile(const std::string& source, const std::string& target) {
  struct stat a {
  }, b{};
  const bool haveSource =
      source == "-" ? ::fstat(STDIN_FILENO, &a) == 0 : ::stat(source.c_str(), &a) == 0;
  // Device and inode together identify a file, so links and different spellings of one path are
  // recognized, and so is a file redirected to standard input. A TARGET that does not exist yet is
  // never the same file.
  return haveSource && ::stat(target.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// The order of the steps matters: the sources and the model first, then the kind of TARGET, then
// the checks on a file that may already be there. runOnHost is called only when all of them have
// passed.
int convert(const CollectionArguments& arguments, const ProcessStart& start) {
  // The last file is TARGET and all before it are SOURCEs, so two are the least; the split below
  // relies on that.
  if (arguments.files.size() < 2) return usageError("SOURCE and TARGET are needed");
  CollectionPlan plan;
  plan.sources.assign(arguments.files.begin(), arguments.files.end() - 1);
  plan.targetPath = arguments.files.back();
  plan.stdinName = arguments.name;
  plan.jobs = arguments.jobs.value_or(availableProcessors());
  plan.convert.exact = arguments.exact;
  plan.convert.notes = arguments.verbose;
  const std::string& target = plan.targetPath;
  // TARGET is not among the sources counted, so "- -" is allowed and reads standard input and
  // writes standard output.
  const auto fromStandardInput = std::count(plan.sources.begin(), plan.sources.end(), "-");
  if (fromStandardInput > 1) return usageError("- can stand for standard input only once");
  if (arguments.name && fromStandardInput == 0) {
    return usageError("--name names the program on standard input: give - as a SOURCE");
  }
  const bool several = plan.sources.size() > 1;
  // The extension in small letters, so that OUT.89P is treated as OUT.89p in every comparison
  // below.
  const std::string kind = lowered(nameExtension(pathName(target)));
  // "-" is always standard output, even where a folder has that name; "./-" reaches the folder.
  const bool folder = target != "-" && isFolder(target);

  // The model: --model, the program file --to names and TARGET's extension, where given, agree.
  const std::optional<Model> byTo = arguments.to ? programFileKind(*arguments.to) : std::nullopt;
  // A folder's name chooses no model: a folder called old.9xp is only a place to write to.
  const std::optional<Model> byTarget =
      target == "-" || folder ? std::nullopt : modelOfExtension(kind);
  std::string chosenBy;
  std::string conflict;
  // The first choice given sets the model and each later one has to match it; only the first
  // conflict is kept. "--model 92p" with TARGET GAME.89p gives "TARGET GAME.89p is a file of the
  // ..., not of the ... that --model names". When nothing chooses, the plan's default model stays.
  auto choose = [&](const std::optional<Model>& model, const std::string& by) {
    if (!model.has_value() || !conflict.empty()) return;
    if (chosenBy.empty()) {
      plan.convert.model = model.value();
      chosenBy = by;
    } else if (plan.convert.model != model.value()) {
      conflict = by + " is a file of the " + std::string(modelFacts(model.value()).title) +
                 ", not of the " + std::string(modelFacts(plan.convert.model).title) + " that " +
                 chosenBy + " names";
    }
  };
  // Called in the order in which the message should lay the blame: --model is the reference where
  // given, then --to. "--to txt" names no model and passes through without effect.
  choose(arguments.model, "--model");
  choose(byTo, "--to " + arguments.to.value_or(""));
  choose(byTarget, "TARGET " + target);
  if (!conflict.empty()) return usageError(conflict);

  // The branches go from the special to the general. An existing folder comes before any look at
  // the extension, so a folder called ALL.89g is filled and not taken for a group file, and the
  // test for several SOURCEs comes after the two targets that can hold more than one program.
  if (target == "-") {
    if (several) return usageError("- as TARGET takes one SOURCE");
    plan.place = TargetPlace::kStandardOutput;
    // The default here is text, with or without --to txt. In a folder it is the other way round: a
    // program file unless --to txt is given, and a missing --to compares unequal to "txt".
    plan.kind = byTo ? TargetKind::kTi89Program : TargetKind::kText;
  } else if (folder) {
    plan.place = TargetPlace::kFolder;
    plan.kind = arguments.to == "txt" ? TargetKind::kText : TargetKind::kTi89Program;
  } else if (target.ends_with('/')) {
    std::fprintf(stderr, "%s: error: no such folder\n", validUtf8(target).c_str());
    return kFailed;
  } else if (isGroupExtension(kind)) {
    // --to with a program form needs no test here: its model was already compared with the others
    // above.
    if (arguments.to == "txt")
      return usageError("a " + kind + " group file holds no .txt programs");
    plan.place = TargetPlace::kGroupFile;
    plan.kind = TargetKind::kTi89Program;
  } else if (several) {
    return usageError(
        "with several SOURCEs, TARGET must be a folder or a group file (.89g, "
        ".9xg, .v2g)");
  } else if (kind == ".txt" || byTarget) {
    if (!workFileName(pathName(target)).empty()) {
      return usageError(std::string(pathName(target)) +
                        " is a work file of the interactive run: name another TARGET");
    }
    // Catches what the choice of a model cannot, because text has none: "--to txt" with GAME.89p
    // compares ".txt" with ".89p", and "--to 89p" with GAME.txt the reverse.
    if (arguments.to && "." + *arguments.to != kind) {
      return usageError("--to " + *arguments.to + " does not go with TARGET " + target);
    }
    plan.place = TargetPlace::kFile;
    plan.kind = byTarget ? TargetKind::kTi89Program : TargetKind::kText;
    // The program's variable: the name given for it, else the target's name.
    const std::string variable =
        lowered(arguments.name ? std::string_view(*arguments.name) : nameStem(pathName(target)));
    // The name that would do, in the target's folder and with its extension.
    const auto suggestion = [&] {
      if (arguments.name) return "--name " + freeTi89Name(variable);
      const std::string_view file = pathName(target);
      return std::string(target.substr(0, target.size() - file.size())) + freeTi89Name(variable) +
             std::string(nameExtension(file));
    };
    // Only a program file has a variable, so a .txt target may have a name that the calculator
    // would not take. The name is already in small letters at this point, so capitals in TARGET
    // are no error.
    if (byTarget && !isValidTi89Name(variable)) {
      return usageError("\"" + variable +
                        "\" is no TI-89 program name: 1 to 8 letters, digits or _, a letter "
                        "first; " +
                        suggestion() + " would do");
    }
    // Tested after the form of the name, so that a name which is both malformed and unusable is
    // reported for its form.
    if (byTarget && isReservedTi89Name(variable)) {
      return usageError("\"" + variable +
                        "\" is a name the TI-89 keeps for itself: a program of that name could "
                        "not be run; choose another, such as " +
                        suggestion());
    }
  } else {
    return usageError(
        "TARGET must end in .txt, a program file's .89p, .9xp or .v2p, or a group file's .89g, "
        ".9xg or .v2g, or be a folder");
  }
  if (plan.place == TargetPlace::kFile || plan.place == TargetPlace::kGroupFile) {
    // Each SOURCE is compared, since a group file written from several could be one of them.
    // Standard output and folders do not come through this test.
    for (const std::string& source : plan.sources) {
      if (sameFile(source, target)) return usageError("SOURCE and TARGET are the same file");
    }
    // A FIFO or a device is never replaced by a file (a link at the name is, as any link).
    struct stat existing {};
    // lstat looks at the name itself, so a link passes whatever it leads to. A TARGET that does
    // not exist makes the call fail and passes as well.
    if (::lstat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
        !S_ISLNK(existing.st_mode)) {
      std::fprintf(stderr, "%s: error: not a regular file\n", validUtf8(target).c_str());
      return kFailed;
    }
  }
  const CollectionResult result = runOnHost(plan, true, start.closed);
  // One failed program among many is enough for status 1, although the others have been written.
  // Warnings do not count.
  return result.failed == 0 ? kConverted : kFailed;
}

}  // namespace

// Parses with the options of convert and settles help and usage errors before any work starts. An
// exception from the conversion ends here with status 1, under the command's own name.
int runConvertCommand(const std::vector<std::string>& args, const ProcessStart& start) {
  const CollectionArguments arguments = parseCollectionArguments(args, true);
  // Help is shown only when nothing else is wrong and no file is given; other valid options beside
  // it do no harm. "--help GAME.8xp" falls through to the message that --help stands alone, and a
  // mistake in the options is reported before that.
  if (arguments.help && arguments.error.empty() && arguments.files.empty()) {
    std::fputs(usageLine().c_str(), stdout);
    std::fputs(kHelp, stdout);
    std::fputs(("\n" + exitStatusText("quorlen convert")).c_str(), stdout);
    // A help longer than the buffer may have failed before the flush.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kConverted : kFailed;
  }
  if (!arguments.error.empty()) return usageError(arguments.error);
  if (arguments.help) return usageError("--help stands alone");
  try {
    return convert(arguments, start);
  } catch (const std::bad_alloc&) {
    // Memory that ran out outside any one program's conversion.
    std::fputs("quorlen convert: out of memory\n", stderr);
    return kFailed;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorlen convert: %s\n", e.what());
    return kFailed;
  }
}

}  // namespace quorlen
