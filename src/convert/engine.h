// Layer convert/: the convert engine, the core on a drive of its own with its messages, and the
// reading of a program source.
//
// One conversion without a screen or keys: program text in, the target file and the messages
// about the source's lines out. The passes run on a ConversionDrive, whose files lie in memory
// or on the disk as its maker chose.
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
#include "convert/conversion_parts.h"
#include "convert/diagnostic.h"
#include "convert/spool.h"

namespace quorlen {

// Converts the drive's source as the interactive run converts the program of input name
// `request.inputName` into the target of output name `request.outputName`. A text target is
// left in the drive's target file (complete when converted). Messages of any number are kept on
// the drive's kind of storage until they can go out in the order of the lines.
ConversionResult convertOnDrive(ConversionDrive& drive, const ConversionRequest& request,
                                const DiagnosticReport& report);
// convertOnDrive with every file in memory.
ConvertOutcome convertInMemory(std::string sourceText, const std::string& inputName,
                               const std::string& outputName, TargetKind kind,
                               const std::string& variableName = "",
                               const std::vector<Diagnostic>* tokenWarnings = nullptr,
                               const ConvertOptions& options = {});

}  // namespace quorlen
