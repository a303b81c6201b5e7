// The conversion that translates for the TI-89: the statements as the splitter writes them go
// through the two walks of the translation, menus through the menu converter, between the
// framing lines of the text format. And the warnings of the exact conversion, found by the
// same translation.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/conversion_drive.h"

#include "convert/diagnostic.h"
#include "convert/engine.h"
#include "passes/blocks.h"
#include "passes/source_map.h"

namespace quorlen {

// Converts the drive's source as convertOnDrive does, translating every statement for the TI-89
// (`request.options.notes`: a note for each translation done). A text target is written into
// the drive's target file as it goes; the statements wait in the statement file on the drive
// between the two walks, and the messages in spools until they go out in the order of the lines.
ConversionResult convertTranslatedOnDrive(ConversionDrive& drive, const ConversionRequest& request,
                                          const DiagnosticReport& report);

// convertTranslatedOnDrive with every file in memory.
// `tokenWarnings` is given for a program file's text (its tokens of later models); `notes` adds a
// note for each translation done.
ConvertOutcome convertTranslated(std::string sourceText, const std::string& inputName,
                                 const std::string& outputName, TargetKind kind,
                                 const std::string& variableName,
                                 const std::vector<Diagnostic>* tokenWarnings, bool notes);
// The same with the options of the conversion (its notes and the model translated for).
ConvertOutcome convertTranslated(std::string sourceText, const std::string& inputName,
                                 const std::string& outputName, TargetKind kind,
                                 const std::string& variableName,
                                 const std::vector<Diagnostic>* tokenWarnings,
                                 const ConvertOptions& options);

// What the TI-89 rejects or runs otherwise in the exact conversion of the statements of a
// statement file (lines ended by CR LF): a warning on each line that a rule of the translation
// would change or warns about, none on a line the TI-89 takes as the exact conversion writes it;
// an error on a line nested too deeply to be read.
// `typedText`: the statements are typed text (else a program file's text, whose tokens of later
// models its reader names).
std::vector<Diagnostic> exactWarnings(std::string_view statementFile, const SourceMap& lines,
                                      bool typedText);

// The same warnings of a statement file on a drive, each given to `found` as it is found: in the
// order of the statements, which is not always that of the lines. Only the warnings of one
// line are held at a time.
void exactWarnings(ConversionFile& statementFile, const SourceMap& lines, bool typedText,
                   const std::function<void(Diagnostic)>& found);

// How many statements of a statement file the TI-89 rejects or runs otherwise as the exact
// conversion writes them.
long statementsToTranslate(std::string_view statementFile, bool typedText);

// The same for a whole source, split as the splitter splits it; 0 when it cannot be split.
long sourceStatementsToTranslate(std::string sourceText, bool typedText);

// The message about a character (its UTF-8 bytes, or one byte) that has no TI-89 byte.
std::string noTi89ByteText(const std::string& character);

// The errors of unbalanced blocks, as both conversions name them.
std::string strayEndText();
std::string unclosedBlockText(BlockKind kind);

}  // namespace quorlen
