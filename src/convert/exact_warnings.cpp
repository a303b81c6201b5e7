#include "convert/exact_warnings.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/channels.h"
#include "base/file_names.h"
#include "convert/translated_statements.h"
#include "passes/splitter.h"
#include "port/rule.h"
#include "port/rules.h"

namespace quorlen {

namespace {

// The statement without the spaces and colons the splitter may leave in front of it.
std::string_view withoutLeadingColons(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == ':')) s.remove_prefix(1);
  return s;
}

std::string exactWarningText(const port::Rule& rule) {
  return "the TI-89 rejects this or runs it otherwise (translated without --exact: " +
         std::string(rule.writes) + ")";
}

// The exact conversion's warnings and the statements it cannot take (a statement nested too
// deeply), each given to found(message, statement number); the statement number
// is 0 after the last statement. The translation's messages are taken after each statement and
// then forgotten; those of one source line are held until the next line's come, so that the
// warnings for tokens of later models go first on their line, as a program file's reader gives
// them.
template <typename File, typename Found>
void exactFindings(File&& statementFile, const SourceMap& lines, bool typedText, Found&& found,
                   const ProgramRenames* renames = nullptr) {
  port::Translation t(optionsFor(typedText, true, false, Model::kTi89, renames));
  std::vector<std::string> prologue;
  std::optional<port::Message> lastNote;  // of the statements before
  struct Finding {
    Diagnostic message;
    long index;
  };
  std::vector<Finding> later;  // of the line held
  std::vector<Finding> others;
  long heldLine = 0;
  auto flush = [&] {
    for (std::vector<Finding>* held : {&later, &others}) {
      for (Finding& f : *held) found(std::move(f.message), f.index);
      held->clear();
    }
  };
  long index = 0;
  translateStatements(
      t, statementFile, lines, prologue, false,
      [&](std::vector<std::string>&, long line, std::string_view statement, const LineSources&) {
        index = statement.data() == nullptr ? 0 : index + 1;
        if (line != heldLine) flush();
        heldLine = line;
        for (const port::Message& l : t.laterTokens()) {
          later.push_back({diagnosticOf(l), index});
        }
        for (const port::Message& e : t.errors())
          others.push_back({Diagnostic{e.line, true, e.text}, index});
        for (const port::Message& w : t.warnings()) {
          others.push_back({diagnosticOf(w), index});
        }
        for (const port::Message& note : t.notes()) {
          // One warning for a rule on a line, however often it applied there.
          const bool again = lastNote && lastNote->line == note.line && lastNote->rule == note.rule;
          lastNote = note;
          const port::Rule& rule = port::rule(note.rule);
          if (again || (rule.exactAlreadyRight != nullptr &&
                        rule.exactAlreadyRight(withoutLeadingColons(statement), typedText))) {
            continue;
          }
          others.push_back({Diagnostic{note.line, false, exactWarningText(rule), false, false,
                                       std::string(rule.name)},
                            index});
        }
        t.clearMessages();
      });
  flush();
}

}  // namespace

std::vector<Diagnostic> exactWarnings(std::string_view statementFile, const SourceMap& lines,
                                      bool typedText) {
  std::vector<Diagnostic> found;
  exactFindings(statementFile, lines, typedText,
                [&found](Diagnostic d, long) { found.push_back(std::move(d)); });
  auto byLine = [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; };
  std::stable_sort(found.begin(), found.end(), byLine);
  return found;
}

void exactWarnings(ConversionFile& statementFile, const SourceMap& lines, bool typedText,
                   const std::function<void(Diagnostic)>& found, const ProgramRenames* renames) {
  exactFindings(
      statementFile, lines, typedText, [&found](Diagnostic d, long) { found(std::move(d)); },
      renames);
}

long statementsToTranslate(std::string_view statementFile, bool typedText) {
  SourceMap none;
  long count = 0;
  long last = -1;
  exactFindings(statementFile, none, typedText, [&](const Diagnostic&, long statement) {
    if (statement != last) ++count;
    last = statement;
  });
  return count;
}

long sourceStatementsToTranslate(std::string sourceText, bool typedText) {
  const std::size_t room = sourceText.size() + sourceText.size() / 4;
  ConversionDrive drive(fileInMemory(std::move(sourceText)), nullptr, filesInMemory(room));
  try {
    Channels channels(drive);
    splitSource(channels, ConversionDrive::kSourceName, nullptr);
  } catch (const RunTimeError&) {
    return 0;
  }
  ConversionFile* statements = drive.file(std::string(kStatementFileName));
  return statements == nullptr ? 0 : statementsToTranslate(*statements->bytes(), typedText);
}

}  // namespace quorlen
