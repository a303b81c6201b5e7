#include "convert/program_source.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "calc/calc_file_error.h"
#include "calc/ti83_program.h"
#include "port/translation.h"

namespace quorlen {

namespace {

// One warning for each token of a later model on a line.
std::vector<Diagnostic> laterTokenWarnings(const std::vector<Ti83LaterToken>& tokens) {
  std::vector<Diagnostic> warnings;
  for (const Ti83LaterToken& later : tokens) {
    std::string warning = port::messageText(
        port::Message{later.line, port::RuleId::kReading, port::MessageKind::kWarning,
                      port::laterTokenWarning(later.token->text, later.token->model)});
    bool again = false;
    for (auto d = warnings.rbegin(); d != warnings.rend() && d->line == later.line; ++d) {
      again = again || d->text == warning;
    }
    if (!again) warnings.push_back(Diagnostic{later.line, false, std::move(warning)});
  }
  return warnings;
}

SourcePrograms programFileContents(std::string_view bytes, const SourceName& name) {
  SourcePrograms result;
  std::vector<Ti83Variable> variables;
  try {
    variables = ti83Variables(bytes);
  } catch (const CalcFileError& e) {
    result.error = Diagnostic{e.line, true, e.what()};
    return result;
  }
  std::size_t programCount = 0;
  for (const Ti83Variable& v : variables) programCount += v.isProgram() ? 1 : 0;
  if (programCount == 0) {
    if (variables.size() == 1) {
      result.error = Diagnostic{0, true,
                                "the variable " + variables[0].name + " (" + variables[0].typeName +
                                    ") is not a program"};
      return result;
    }
  }
  for (Ti83Variable& v : variables) {
    if (!v.isProgram()) {
      result.notes.push_back(v.name + " (" + v.typeName + ") is not a program: skipped");
      continue;
    }
    ProgramSource& program = result.programs.emplace_back();
    // A file of one program goes by the source's names; in a file of several each program goes
    // by its own, so that the messages tell them apart.
    if (programCount == 1) {
      program.displayName = name.display;
      program.programName = name.program;
    } else {
      program.displayName = name.display + "(" + v.name + ")";
      program.programName = v.name;
    }
    program.targetName = v.name;
    program.fromProgramFile = true;
    if (v.error) {
      program.error = Diagnostic{v.error->line, true, v.error->what()};
    } else {
      program.text = std::move(v.text);
      program.tokenWarnings = laterTokenWarnings(v.laterTokens);
    }
  }
  if (programCount == 0) {
    result.error = Diagnostic{
        0, true, "none of its " + std::to_string(variables.size()) + " variables is a program"};
  }
  return result;
}

}  // namespace

SourcePrograms programsOf(std::string bytes, const SourceName& name) {
  if (beginsAsCalcFile(bytes)) return programFileContents(bytes, name);
  SourcePrograms result;
  ProgramSource& program = result.programs.emplace_back();
  program.displayName = name.display;
  program.programName = name.program;
  program.targetName = name.program;
  program.text = std::move(bytes);
  return result;
}

std::string programNameOfPath(const std::string& path) {
  std::string_view name = path;
  if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  // The extension runs from the last dot, unless the dot is the name's first byte.
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos && dot != 0) {
    name = name.substr(0, dot);
  }
  return std::string(name);
}

}  // namespace quorlen
