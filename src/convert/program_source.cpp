/*
 * Turns the bytes of a source into programs and their names. programsOf looks at how the bytes
 * begin: a calculator file goes to programFileContents, which walks its variables and gives each
 * program names, text and warnings, while other bytes become the text of a single program
 * unchanged. Failures come back as data on two levels: an error on the whole source, or an error
 * on one program that leaves the others of the file usable.
 */
#include "convert/program_source.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "calc/calc_file_error.h"
#include "calc/ti83_program.h"
#include "convert/translated_statements.h"
#include "port/translation.h"

namespace quorlen {

namespace {

// One warning for each token of a later model on a line.
std::vector<Diagnostic> laterTokenWarnings(const std::vector<Ti83LaterToken>& tokens) {
  std::vector<Diagnostic> warnings;
  for (const Ti83LaterToken& later : tokens) {
    Diagnostic warning =
        diagnosticOf(port::Message{later.line, port::RuleId::kReading, port::MessageKind::kWarning,
                                   port::laterTokenWarning(later.token->text, later.token->model)});
    bool again = false;
    for (auto d = warnings.rbegin(); d != warnings.rend() && d->line == later.line; ++d) {
      again = again || (d->text == warning.text && d->rule == warning.rule);
    }
    if (!again) warnings.push_back(std::move(warning));
  }
  return warnings;
}

// Compares without regard to ASCII case, so that a made-up GAME1 also counts as taken when the
// file holds game1.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Names for the variables that have none: NONAME in a file of one program, else the file's
// name with a number (at most 8 characters in all, a letter first), never one that another
// variable of the file has.
class NamesForNameless {
 public:
  NamesForNameless(const std::vector<Ti83Variable>& variables, const std::string& fileName)
      : variables_(variables) {
    // Letters, digits and underscores are kept and other characters dropped: MY-GAME2 gives
    // MYGAME2. A first character that is not a letter ends the loop with an empty stem, which then
    // becomes NONAME.
    for (char c : fileName) {
      const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      if (stem_.empty() && !letter) break;
      if (letter || (c >= '0' && c <= '9') || c == '_') stem_ += c;
    }
    if (stem_.empty()) stem_ = "NONAME";
  }
  std::string single() const { return "NONAME"; }
  std::string next() {
    for (;;) {
      const std::string number = std::to_string(++number_);
      // The stem is cut to leave room for the number within 8 characters: BACKUP12 with 1 gives
      // BACKUP11, and with 10 it gives BACKUP10. At least one letter of the stem stays.
      std::string name = stem_.substr(0, 8 - std::min<std::size_t>(number.size(), 7)) + number;
      bool taken = false;
      for (const Ti83Variable& v : variables_) taken = taken || sameName(v.name, name);
      if (!taken) return name;
    }
  }

 private:
  const std::vector<Ti83Variable>& variables_;
  std::string stem_;
  unsigned number_ = 0;
};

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
  // A lone variable that is no program is refused by name and type. With several, the loop below
  // still notes each skipped one before the error at the end.
  if (programCount == 0) {
    if (variables.size() == 1) {
      result.error = Diagnostic{0, true,
                                "the variable " + variables[0].name + " (" + variables[0].typeName +
                                    ") is not a program"};
      return result;
    }
  }
  // Holds a reference to variables, so a name given to v.name in the loop counts as taken for the
  // nameless variables after it.
  NamesForNameless nameless(variables, programNameOfPath(name.display));
  for (Ti83Variable& v : variables) {
    if (!v.isProgram()) {
      result.notes.push_back(v.name + " (" + v.typeName + ") is not a program: skipped");
      continue;
    }
    ProgramSource& program = result.programs.emplace_back();
    if (v.name.empty()) {
      v.name = programCount == 1 ? nameless.single() : nameless.next();
      program.nameWarning = "the variable has no name: it is called " + v.name + " here";
    }
    // A file of one program goes by the source's names; in a file of several each program goes
    // by its own, so that the messages tell them apart.
    if (programCount == 1) {
      program.displayName = name.display;
      program.programName = name.kind == SourceName::Kind::kStandIn ? v.name : name.program;
    } else {
      program.displayName = name.display + "(" + v.name + ")";
      program.programName = v.name;
    }
    const bool given = programCount == 1 && name.kind == SourceName::Kind::kGiven;
    program.targetName = given ? name.program : v.name;
    program.fromProgramFile = true;
    // The error stays with this program and its text stays empty; result.error is not touched, so
    // the loop goes on to the next variable.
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

// Only the last extension goes: dir/GAME.v2.8xp gives GAME.v2, and a name such as .8xp is kept
// whole.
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
