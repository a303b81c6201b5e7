// Layer convert/: the convert engine, the core on a drive in memory with its messages, and the
// reading of a program source. May include port/, passes/, calc/ and base/.
//
// One conversion without a screen or keys: program text in, the target file's bytes and the
// messages about the source's lines out. The work files live in memory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "convert/diagnostic.h"

namespace quorlen {

enum class TargetKind {
  kText,        // the TI-89 program text file the interactive run writes
  kTi89Program  // a TI-89 program file (.89p)
};

struct ConvertOutcome {
  bool converted = false;  // no error: `target` holds the file
  std::string target;
  std::vector<Diagnostic> diagnostics;  // by line; messages of one line in the order found
  bool targetError = false;             // the error is about the target as a whole
  // A TI-89 program file converted: the lines it holds, "()" through "EndPrgm", for a group file.
  std::vector<std::string> programLines;
};

// How a conversion runs.
struct ConvertOptions {
  // The warnings are worked out on a thread of their own beside the passes: a gain for one large
  // program, a loss when many conversions already run side by side.
  bool warningsOnOwnThread = true;
  bool exact = false;  // the interactive run's conversion, not translated for the TI-89
  bool notes = false;  // translated: a note for each translation done
};

// Converts `sourceText` as the interactive run converts the program of input name `inputName`
// into the target of output name `outputName`. For a TI-89 program file, `variableName` is its
// name (lower case, valid). `tokenWarnings`, when given, are the warnings on the tokens of later
// models that a program file named; their texts are then not looked for.
ConvertOutcome convertInMemory(std::string sourceText, const std::string& inputName,
                               const std::string& outputName, TargetKind kind,
                               const std::string& variableName = "",
                               const std::vector<Diagnostic>* tokenWarnings = nullptr,
                               const ConvertOptions& options = {});

}  // namespace quorlen
