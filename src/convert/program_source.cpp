#include "convert/program_source.h"

#include <utility>

#include "calc/ti83_program.h"
#include "port/warnings.h"

namespace quorlen {

ProgramSource readProgramSource(std::string bytes) {
  ProgramSource source;
  source.programFile = isTi83ProgramFile(bytes);
  if (!source.programFile) {
    source.text = std::move(bytes);
    return source;
  }
  source.text = ti83ProgramText(bytes);
  for (const Ti83LaterToken& later : ti83LaterModelTokens(bytes)) {
    std::string warning = laterTokenWarning(later.token->text, later.token->model);
    bool again = false;
    for (auto d = source.tokenWarnings.rbegin();
         d != source.tokenWarnings.rend() && d->line == later.line; ++d) {
      again = again || d->text == warning;
    }
    if (!again) source.tokenWarnings.push_back(Diagnostic{later.line, false, std::move(warning)});
  }
  return source;
}

}  // namespace quorlen
