// The conversion that translates for the TI-89: the statements as the splitter writes them go
// through the two walks of the translation, menus through the menu converter, between the
// framing lines of the text format.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/conversion_drive.h"
#include "convert/conversion_parts.h"
#include "convert/diagnostic.h"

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

}  // namespace quorlen
