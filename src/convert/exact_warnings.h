// The warnings of the exact conversion: what the TI-89 rejects or runs otherwise in the
// statements as the interactive run converts them, found by the translation.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/free_name.h"
#include "convert/conversion_drive.h"
#include "convert/diagnostic.h"
#include "passes/source_map.h"

namespace quorlen {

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
// line are held at a time. `renames`: the free names of a collection's programs, which the
// translation's calls would take.
void exactWarnings(ConversionFile& statementFile, const SourceMap& lines, bool typedText,
                   const std::function<void(Diagnostic)>& found,
                   const ProgramRenames* renames = nullptr);

// How many statements of a statement file the TI-89 rejects or runs otherwise as the exact
// conversion writes them.
long statementsToTranslate(std::string_view statementFile, bool typedText);

// The same for a whole source, split as the splitter splits it; 0 when it cannot be split.
long sourceStatementsToTranslate(std::string sourceText, bool typedText);

}  // namespace quorlen
