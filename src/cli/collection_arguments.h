// The arguments that convert and check share: options anywhere among the files, "-" a file
// (standard input or output), "--" the end of the options.
#pragma once

#include <optional>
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

// `withTo`: whether --to and --verbose are options of the command (convert). --model is an
// option of both.
CollectionArguments parseCollectionArguments(const std::vector<std::string>& args, bool withTo);

// The model whose program files --to names ("89p", "9xp", "v2p"), or nothing ("txt").
std::optional<Model> programFileKind(std::string_view to);

// The processors this program may run on.
unsigned availableProcessors();

}  // namespace quorlen
