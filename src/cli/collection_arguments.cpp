/*
 * Turns the arguments after a command word into one CollectionArguments, and builds the usage text
 * from the same option table, so that what is parsed and what is shown cannot drift apart. The
 * parser itself prints nothing: it puts the first mistake into the error field and reads on, and
 * the caller has to look at that field before it uses the rest. The number of processors for a run
 * without -j is found here too.
 */
#include "cli/collection_arguments.h"

#include <sched.h>

#include <charconv>
#include <optional>
#include <string>
#include <thread>

namespace quorlen {

namespace {

// More threads than this help no machine this runs on.
constexpr unsigned kMostJobs = 1024;

// from_chars takes neither a sign nor leading spaces, and the test of `end` refuses trailing text:
// "8" gives 8, while "", "+8", "8x", "0" and "1025" give nothing.
std::optional<unsigned> jobCount(const std::string& text) {
  unsigned n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || n < 1 || n > kMostJobs) {
    return std::nullopt;
  }
  return n;
}

bool validStdinName(const std::string& name) {
  if (name.empty() || name == "-" || name == "." || name == "..") return false;
  for (char c : name) {
    // Without the cast, a UTF-8 byte from 0x80 up would be negative where char is signed, and
    // would be refused as a control character.
    if (c == '/' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

// The bytes that end a line or the program text where a name goes into the framing lines.
std::optional<std::string> lineBreakingByte(const std::string& name) {
  for (char c : name) {
    if (c == '\r') return "a carriage return (byte 13)";
    if (c == '\n') return "a line feed (byte 10)";
    if (c == '\x1A') return "an end-of-file byte (byte 26)";
  }
  return std::nullopt;
}

// The name with those bytes written as escapes, so that the message stays on one line.
std::string shown(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\x1A') {
      out += "\\x1A";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// The table is static because the span handed out only points to it. An empty value marks a plain
// switch; the two flags after it are ofConvert and ofCheck, so --verbose and --to are for convert
// alone.
std::span<const CommandOption> commandOptions() {
  static const CommandOption table[] = {
      {"--exact", ""},
      {"--verbose", "", true, false},
      {"--model", "89|92p|v200"},
      {"--to", "89p|9xp|v2p|txt", true, false},
      {"--name", "NAME"},
      {"-j", "N"},
  };
  return table;
}

std::vector<std::string> optionsUsage(bool convert) {
  std::vector<std::string> words;
  for (const CommandOption& option : commandOptions()) {
    if (!(convert ? option.ofConvert : option.ofCheck)) continue;
    std::string word = "[" + std::string(option.name);
    if (!option.value.empty()) word += " " + std::string(option.value);
    words.push_back(word + "]");
  }
  return words;
}

std::string helpHint(std::string_view command) {
  return "Try '" + std::string(command) + " --help' for more information.\n";
}

// With the 22 columns of "usage: quorlen convert", the first three options fill the line to column
// 66; "[--to 89p|9xp|v2p|txt]" would end at 89, so it starts a new line at indent 23.
std::string usageLines(std::string_view start, const std::vector<std::string>& words) {
  constexpr std::size_t kColumns = 80;
  std::string text(start);
  const std::string indent(start.size() + 1, ' ');
  std::size_t line = text.size();  // the length of the line being filled
  for (const std::string& word : words) {
    // The second condition keeps the first word beside `start` however long it is, since the line
    // is then still shorter than the indent.
    if (line + 1 + word.size() > kColumns && line > indent.size()) {
      text += "\n" + indent + word;
      line = indent.size() + word.size();
    } else {
      text += " " + word;
      line += 1 + word.size();
    }
  }
  return text + "\n";
}

// The extensions in the model table begin with a dot, which is cut off before comparing. "txt" and
// a misspelt form both give nothing, so a caller that must tell them apart tests for "txt" itself.
std::optional<Model> programFileKind(std::string_view to) {
  for (const ModelFacts& facts : allModels()) {
    if (facts.programExtension.substr(1) == to) return facts.model;
  }
  return std::nullopt;
}

CollectionArguments parseCollectionArguments(const std::vector<std::string>& args, bool withTo) {
  CollectionArguments parsed;
  auto fail = [&parsed](std::string text) {
    if (parsed.error.empty()) parsed.error = std::move(text);
  };
  bool options = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The empty argument is tested before arg[0] is looked at, and counts as a file name. After
    // "--" everything is a file, so "-- -x.8xp" names the file -x.8xp.
    if (!options || arg == "-" || arg.empty() || arg[0] != '-') {
      if (const std::optional<std::string> byte = lineBreakingByte(arg)) {
        fail("the file name \"" + shown(arg) + "\" holds " + *byte +
             ", which would break the lines the name goes into: rename the file");
      }
      parsed.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options = false;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      continue;
    }
    // An option's value follows it, or stands after "=" (after -j also straight after it).
    std::string option = arg;
    std::optional<std::string> value;
    // "--to=txt" splits into "--to" and "txt". "--name=" gives an empty value, which is not the
    // same as none: it does not take the next argument, and is refused as a name.
    if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
      option = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    } else if (arg.starts_with("-j") && arg.size() > 2) {
      option = "-j";
      value = arg.substr(2);
    }
    const CommandOption* known = nullptr;
    for (const CommandOption& o : commandOptions()) {
      // An option of convert given to check stays unknown here, so it gets the same message as a
      // misspelt one.
      if (o.name == option && (withTo ? o.ofConvert : o.ofCheck)) known = &o;
    }
    if (known == nullptr || (known->value.empty() && value)) {
      fail("unknown option " + arg);
      continue;
    }
    // Every switch in the table other than --exact sets verbose, so a new switch needs a branch of
    // its own here.
    if (known->value.empty()) {
      (option == "--exact" ? parsed.exact : parsed.verbose) = true;
      continue;
    }
    if (!value) {
      if (i + 1 == args.size()) {
        fail(option + " needs a value");
        continue;
      }
      // The next argument is the value whatever it looks like: in "--to --exact", "--exact" is
      // taken as the form and refused. Advancing i keeps it from being read again as an argument.
      value = args[++i];
    }
    if (option == "--to") {
      if (*value != "txt" && !programFileKind(*value)) {
        fail("--to takes 89p, 9xp, v2p or txt, not " + *value);
      }
      parsed.to = *value;
    } else if (option == "--model") {
      parsed.model = modelNamed(*value);
      if (!parsed.model) fail("--model takes 89, 92p or v200, not " + *value);
    } else if (option == "--name") {
      if (!validStdinName(*value)) fail("--name needs a name without / or control characters");
      parsed.name = *value;
    } else {
      // What is left is -j. A new option with a value has to be handled above, or its value would
      // be read as a number of jobs.
      parsed.jobs = jobCount(*value);
      if (!parsed.jobs) fail("-j takes a number of jobs from 1 to " + std::to_string(kMostJobs));
    }
  }
  return parsed;
}

// Counts the processors in the affinity mask, so a process bound to two of them gets 2. If the
// mask cannot be read, the library's count is used, and 1 where that is 0 for unknown.
unsigned availableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

}  // namespace quorlen
