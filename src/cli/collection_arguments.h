// The arguments that convert and check share: options anywhere among the files, "-" a file
// (standard input or output), "--" the end of the options.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/models.h"

namespace quorlen {

struct CollectionArguments {
  std::vector<std::string> files;   // the SOURCEs (and for convert the TARGET), in order
  std::optional<std::string> to;    // --to: "89p", "9xp", "v2p" or "txt"
  std::optional<Model> model;       // --model
  std::optional<std::string> name;  // --name: the program on standard input
  std::optional<unsigned> jobs;     // -j
  bool exact = false;               // --exact: not translated for the TI-89
  bool verbose = false;             // --verbose (convert): a note for each translation
  bool help = false;                // --help or -h
  std::string error;                // a usage error, or ""
};

// The options of convert and check, in the order their usage lists them: the one list that
// the parser, each command's usage line and the program's usage are made from.
struct CommandOption {
  std::string_view name;   // "--to"
  std::string_view value;  // what it takes, as the usage shows it ("89p|9xp|v2p|txt"); "" for none
  bool ofConvert = true;
  bool ofCheck = true;
};
std::span<const CommandOption> commandOptions();

// The options of convert (`convert`) or check in the usage: "[--exact] [--verbose] ...".
std::vector<std::string> optionsUsage(bool convert);

// "usage: quorlen convert [--exact] ... SOURCE... TARGET", wrapped to 80 columns under its
// first option, ended by a line feed.
std::string usageLines(std::string_view start, const std::vector<std::string>& words);

// The line after the usage of a usage error that names the help of `command` ("quorlen",
// "quorlen convert"), ended by a line feed.
std::string helpHint(std::string_view command);

// `withTo`: whether the options of convert are taken (--to, --verbose), or only those of check.
CollectionArguments parseCollectionArguments(const std::vector<std::string>& args, bool withTo);

// The model whose program files --to names ("89p", "9xp", "v2p"), or nothing ("txt").
std::optional<Model> programFileKind(std::string_view to);

// The processors this program may run on.
unsigned availableProcessors();

}  // namespace quorlen
