// What both conversions (the exact one and the translating one) share: what is asked of a
// conversion and what it gives, the names that would break the framing lines, the failures of
// its own files, the messages both give, and the running of either with its files in memory.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "calc/free_name.h"
#include "calc/models.h"
#include "convert/conversion_drive.h"
#include "convert/diagnostic.h"
#include "convert/spool.h"
#include "passes/blocks.h"

namespace quorlen {

enum class TargetKind {
  kText,        // the TI-89 program text file the interactive run writes
  kTi89Program  // a program file of the model (.89p, .9xp, .v2p)
};

// How a conversion runs.
struct ConvertOptions {
  // The warnings are worked out on a thread of their own beside the passes: a gain for one large
  // program, a loss when many conversions already run side by side.
  bool warningsOnOwnThread = true;
  bool exact = false;  // the interactive run's conversion, not translated for the TI-89
  bool notes = false;  // translated: a note for each translation done
  // The calculator translated for, and whose program files are written.
  Model model = Model::kTi89;
  // The free names of a collection's programs, which its prgm calls take (translated only).
  std::shared_ptr<const ProgramRenames> renames{};
};

struct ConversionRequest {
  std::string inputName;   // the program converted, in the framing lines
  std::string outputName;  // the program written, in the framing lines
  TargetKind kind = TargetKind::kText;
  std::string variableName;  // of a TI-89 program file: lower case, valid
  // The warnings on the tokens of later models that a program file named; their texts are then
  // not looked for.
  const std::vector<Diagnostic>* tokenWarnings = nullptr;
  ConvertOptions options;
};

struct ConversionResult {
  bool converted = false;    // no error
  bool targetError = false;  // the error is about the target as a whole
  bool remarks = false;      // a message was reported
  // A TI-89 program file: its bytes, and the lines it holds ("()" through "EndPrgm").
  std::string programFile;
  std::vector<std::string> programLines;
};

// Gets the messages by line; messages of one line in the order found.
using DiagnosticReport = std::function<void(const Diagnostic&)>;

// The byte of a name that would break the framing lines it goes into, in words.
std::optional<std::string> lineBreakIn(std::string_view name);
// Reports the error of an input or output name that would break the framing lines, and tells
// whether there was one; a conversion with such a name converts nothing.
bool namesBreakFraming(const ConversionRequest& request, const DiagnosticReport& report);
// A failed read or write of the conversion's own files, which lie in memory or on the disk under
// the target's folder: not a fault of the program, but of the source as a whole (reading it) or
// of the target (any other file). Nothing for any other error.
std::optional<Diagnostic> storageFailure(const RunTimeError& e);
// Reads the next diagnostic of each list and hands them out by line: of one line, those of an
// earlier list first, each list in its own order.
void reportInOrder(std::vector<DiagnosticSpool::Reader>& lists, const DiagnosticReport& report);

struct ConvertOutcome {
  bool converted = false;  // no error: `target` holds the file
  std::string target;
  std::vector<Diagnostic> diagnostics;  // by line; messages of one line in the order found
  bool targetError = false;             // the error is about the target as a whole
  // A TI-89 program file converted: the lines it holds, "()" through "EndPrgm", for a group file.
  std::vector<std::string> programLines;
};

// A conversion of a drive's source: convertOnDrive, or the translating one.
using DriveConversion = ConversionResult (*)(ConversionDrive&, const ConversionRequest&,
                                             const DiagnosticReport&);

// `convert` on a drive whose files are all in memory, the source holding `sourceText`.
ConvertOutcome convertWithFilesInMemory(std::string sourceText, const ConversionRequest& request,
                                        DriveConversion convert);

// The message about a character (its UTF-8 bytes, or one byte) that has no TI-89 byte.
std::string noTi89ByteText(const std::string& character);

// The errors of unbalanced blocks, as both conversions name them.
std::string strayEndText();
std::string unclosedBlockText(BlockKind kind);

// Lines of program text that hold only printable ASCII always have TI-89 bytes.
bool plainAscii(std::string_view line);

}  // namespace quorlen
