// The two walks of the translation over a statement file, as both the translating conversion and
// the warnings of the exact conversion run them: menus through the menu converter, every other
// statement through the translation.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/errors.h"
#include "calc/free_name.h"
#include "calc/models.h"
#include "convert/conversion_drive.h"
#include "convert/diagnostic.h"
#include "passes/menu_converter.h"
#include "passes/source_map.h"
#include "port/rule.h"
#include "port/translation.h"

namespace quorlen {

// Calls f(statement) for each line of a statement file, in order.
template <typename F>
void forEachStatement(std::string_view file, F&& f) {
  for (std::size_t end = file.find("\r\n"); end != std::string_view::npos;
       end = file.find("\r\n")) {
    f(file.substr(0, end));
    file.remove_prefix(end + 2);
  }
}

// The same for a statement file on a drive, read line by line.
template <typename F>
void forEachStatement(ConversionFile& file, F&& f) {
  FileLines lines(file);
  for (std::string_view statement; lines.next(statement);) f(statement);
  if (lines.error() != 0) {
    throw std::system_error(lines.error(), std::generic_category(), "reading the statements");
  }
}

// A menu statement becomes its dialog, as in the exact conversion; the translation takes only
// its labels.
inline bool isMenu(std::string_view statement) {
  while (!statement.empty() && (statement.front() == ' ' || statement.front() == ':')) {
    statement.remove_prefix(1);
  }
  return statement.starts_with("Menu(");
}

// A statement without the tabs and spaces in front of it: indentation never changes a program,
// and an indented If, Then or End is the block it is unindented.
// The translation's message as a message of the convert command.
inline Diagnostic diagnosticOf(const port::Message& m, bool isNote = false) {
  return Diagnostic{m.line, false, m.text, isNote, false, std::string(port::rule(m.rule).name)};
}

inline std::string_view unindented(std::string_view statement) {
  while (!statement.empty() && (statement.front() == ' ' || statement.front() == '\t')) {
    statement.remove_prefix(1);
  }
  return statement;
}

// `repair`: the blocks real programs leave unbalanced are mended (the translating conversion),
// else reported as they are (the exact one).
inline port::TranslationOptions optionsFor(bool typedText, bool notes, bool repair,
                                           Model model = Model::kTi89,
                                           const ProgramRenames* renames = nullptr) {
  port::TranslationOptions options;
  options.repair = repair;
  options.model = model;
  options.renames = renames;
  options.reading = typedText ? port::Reading::kText : port::Reading::kProgramFile;
  options.spelling = port::Spelling::kEscapes;
  options.notes = notes;
  options.laterTokens = typedText;
  return options;
}

// The source line of each TI-89 line a statement gave: its own, but for those the translation
// carried over from an earlier statement, which come first.
class LineSources {
 public:
  // After the first call of the translation for a statement.
  void take(const port::Translation& t) { carried_ = t.carriedLines(); }
  long of(std::size_t k, long own) const { return k < carried_.size() ? carried_[k] : own; }

 private:
  std::vector<long> carried_;
};

// The two walks over the statements of a statement file. The second gives each statement's
// TI-89 lines to emit(lines, sourceLine, statement, sources), where sources.of(k, sourceLine) is
// the source line of lines[k]. Returns the source line of the first malformed menu, if any (the
// walk goes on past it). With `unindent` (the translating conversion) the translation takes each
// statement `unindented`; the exact conversion's warnings are about the statements as its
// conversion writes them.
template <typename File, typename Emit>
std::optional<long> translateStatements(port::Translation& t, File&& file, const SourceMap& map,
                                        std::vector<std::string>& prologue, bool unindent,
                                        Emit&& emit) {
  auto statementOf = [unindent](std::string_view s) { return unindent ? unindented(s) : s; };
  forEachStatement(file, [&](std::string_view s) { t.survey(statementOf(s)); });
  t.prologue(prologue);
  std::vector<std::string> out;
  std::optional<long> badMenu;
  long menuNumber = 1;
  long index = 0;
  LineSources sources;
  SourceMap::StatementLines lineOf(map);
  forEachStatement(file, [&](std::string_view written) {
    const std::string_view s = statementOf(written);
    const long line = lineOf.of(++index);
    out.clear();
    sources = {};
    if (isMenu(s)) {
      std::string menu(s);
      if (lacksClosingParenthesis(menu)) menu += ')';
      try {
        bool first = true;
        for (const std::string& dialogLine : buildMenu(menu, menuNumber)) {
          t.menuLine(dialogLine, line, out);
          if (first) sources.take(t);
          first = false;
        }
        ++menuNumber;
      } catch (const RunTimeError&) {
        if (!badMenu) badMenu = line;
      }
    } else {
      t.translate(s, line, out);
      sources.take(t);
    }
    emit(out, line, s, sources);
  });
  out.clear();
  t.finish(out);
  sources.take(t);
  t.epilogue(out);
  emit(out, 0L, std::string_view(), sources);
  return badMenu;
}

}  // namespace quorlen
