#include "convert/translated_conversion.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "base/channels.h"
#include "base/console.h"
#include "base/drive.h"
#include "base/errors.h"
#include "base/file_names.h"
#include "base/keys.h"
#include "base/strings.h"
#include "calc/calc_file_error.h"
#include "calc/ti89_program.h"
#include "passes/framing.h"
#include "passes/menu_converter.h"
#include "passes/run_state.h"
#include "passes/splitter.h"
#include "port/rule.h"
#include "port/rules.h"
#include "port/translation.h"

namespace quorlen {

namespace {

constexpr const char* kSourceFile = "c:\\source.txt";
constexpr const char* kSourcePath = "source.txt";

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
bool isMenu(std::string_view statement) {
  while (!statement.empty() && (statement.front() == ' ' || statement.front() == ':')) {
    statement.remove_prefix(1);
  }
  return statement.starts_with("Menu(");
}

// `repair`: the blocks real programs leave unbalanced are mended (the translating conversion),
// else reported as they are (the exact one).
port::TranslationOptions optionsFor(bool typedText, bool notes, bool repair,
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
// walk goes on past it).
template <typename File, typename Emit>
std::optional<long> translateStatements(port::Translation& t, File&& file, const SourceMap& map,
                                        std::vector<std::string>& prologue, Emit&& emit) {
  forEachStatement(file, [&t](std::string_view s) { t.survey(s); });
  t.prologue(prologue);
  std::vector<std::string> out;
  std::optional<long> badMenu;
  long menuNumber = 1;
  long index = 0;
  LineSources sources;
  SourceMap::StatementLines lineOf(map);
  forEachStatement(file, [&](std::string_view s) {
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

bool plainAscii(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// The statement without the spaces and colons the splitter may leave in front of it.
std::string_view withoutLeadingColons(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == ':')) s.remove_prefix(1);
  return s;
}

std::string exactWarningText(const port::Rule& rule) {
  return "the TI-89 rejects this or runs it otherwise (translated without --exact: " +
         std::string(rule.writes) + ") [" + std::string(rule.name) + "]";
}

// The splitter's statements of a source, on a drive in memory, with the source line of each.
class Split {
 public:
  Split(std::string sourceText, const std::string& inputName, const std::string& outputName)
      : keys(""), run(drive, keys), state(run.state) {
    run.console.discardOutput();
    drive.files[std::string(kStatementFileName)].reserve(sourceText.size() + sourceText.size() / 4);
    drive.files[kSourcePath] = std::move(sourceText);
    state.inputName = inputName;
    state.outputName = outputName;
    state.sourcePath = kSourceFile;
    state.sourceMap = &lines;
  }

  std::string_view statements() { return drive.files[std::string(kStatementFileName)]; }

  MemoryDrive drive;
  ScriptedKeys keys;
  RunOnDrive run;
  RunState& state;
  SourceMap lines;
};

}  // namespace

std::string noTi89ByteText(const std::string& c) {
  const auto first = static_cast<unsigned char>(c.empty() ? 0 : c[0]);
  std::string what;
  if (c.size() > 1 || (first >= 0x20 && first < 0x7F)) {
    what = "the character \"" + c + "\"";
  } else {
    char hex[64];
    std::snprintf(hex, sizeof hex, "the byte 0x%02X", first);
    what = hex;
    if (first >= 0x80) what += " (not UTF-8, and not the store arrow, theta or not-equal sign)";
  }
  return what + " has no TI-89 byte: it cannot reach the calculator; write it another way";
}

std::string strayEndText() {
  return "End closes no block: there are more End's than For('s, If … Then's, While's and "
         "Repeat's; remove it or open its block";
}

std::string unclosedBlockText(BlockKind kind) {
  return std::string(blockKind(kind).sourceName) + " is never closed: add an End";
}

namespace {

// A line's characters that have no TI-89 byte, each once.
void charactersWithoutByte(const std::string& line, long source, bool isError,
                           DiagnosticSpool& found) {
  if (plainAscii(line)) return;
  try {
    ti89ProgramFile("a", {line});
  } catch (const Ti89CharError& e) {
    for (const Ti89MissingChar& m : e.characters) {
      found.add(Diagnostic{source, isError, noTi89ByteText(m.character)});
    }
  } catch (const CalcFileError&) {
    // Only the size: the characters were all found first.
  }
}

// Diagnostics that come nearly in the order of the lines, put in that order before they go out:
// a spool in which they are read back and sorted only when one came out of order.
class LineOrderedSpool {
 public:
  explicit LineOrderedSpool(const MakeConversionFile& make) : make_(make), spool_(make) {}
  void add(const Diagnostic& d) {
    inOrder_ = inOrder_ && d.line >= last_;
    last_ = d.line;
    spool_.add(d);
  }
  DiagnosticSpool& sorted() {
    if (inOrder_) return spool_;
    std::vector<Diagnostic> all;
    {
      DiagnosticSpool::Reader reader = spool_.reader();
      for (Diagnostic d; reader.next(d);) all.push_back(std::move(d));
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const Diagnostic& x, const Diagnostic& y) { return x.line < y.line; });
    spool_ = DiagnosticSpool(make_);
    for (const Diagnostic& d : all) spool_.add(d);
    inOrder_ = true;
    return spool_;
  }

 private:
  MakeConversionFile make_;
  DiagnosticSpool spool_;
  bool inOrder_ = true;
  long last_ = 0;
};

}  // namespace

ConversionResult convertTranslatedOnDrive(ConversionDrive& drive, const ConversionRequest& request,
                                          const DiagnosticReport& report) {
  ConversionResult result;
  const MakeConversionFile make = [&drive](std::unique_ptr<ConversionFile>& f) {
    return drive.makeFile(f);
  };
  std::vector<Diagnostic> errors;  // few: kept in memory
  auto error = [&errors](long line, std::string text) {
    errors.push_back(Diagnostic{line, true, std::move(text)});
  };
  if (namesBreakFraming(request, report)) {
    result.remarks = true;
    return result;
  }
  const bool typedText = request.tokenWarnings == nullptr;
  ScriptedKeys keys("");
  RunOnDrive run(drive, keys);
  run.console.discardOutput();
  RunState& state = run.state;
  SourceMap lines;
  state.inputName = request.inputName;
  state.outputName = request.outputName;
  state.sourcePath = ConversionDrive::kSourceName;
  state.sourceMap = &lines;
  try {
    state.step = PassStep::kSplitting;
    splitStatements(state);
  } catch (const RunTimeError& e) {
    if (std::optional<Diagnostic> d = storageFailure(e)) {
      errors.push_back(std::move(*d));
    } else {
      error(lines.sourceLinesSplit() + 1,
            e.number() == kIllegalFunctionCall
                ? "the line is longer than " + std::to_string(kMaxStringLength) +
                      " bytes, the most a line can hold"
                : "error " + std::to_string(e.number()) + " (" + e.what() + ")");
    }
    report(errors.back());
    result.remarks = true;
    return result;
  }
  run.channels.closeAll();
  ConversionFile* statements = drive.file(std::string(kStatementFileName));
  if (statements == nullptr) throw std::logic_error("the splitter wrote no statement file");

  // The program text runs from "()" through "EndPrgm"; a text target has the framing around it.
  // A text target is written as it goes; a program file needs its lines (and the source line
  // of each, for the characters without a byte) whole.
  const bool text = request.kind == TargetKind::kText;
  LineOrderedSpool laterTokenMessages(make);  // of typed text; first on their lines
  LineOrderedSpool translationMessages(make);
  DiagnosticSpool targetMessages(make);
  // The text target goes out through a channel, as the passes write theirs.
  constexpr long kTargetChannel = 1;
  Channels& channels = run.channels;
  std::vector<std::string>& program = result.programLines;
  std::vector<long> programSource;
  auto put = [&](std::string line, long source) {
    if (text) {
      if (source != 0) charactersWithoutByte(line, source, false, targetMessages);
      channels.writeLine(kTargetChannel, line);
    } else if (program.size() <= kMaxTi89TextBytes) {
      // More lines than a program file holds bytes are too many: the rest are not kept.
      program.push_back(std::move(line));
      programSource.push_back(source);
    }
  };
  port::Translation t(optionsFor(typedText, request.options.notes, true, request.options.model,
                                 request.options.renames.get()));
  std::vector<std::string> prologue;
  bool prologueWritten = false;
  std::optional<long> badMenu;
  try {
    if (text) channels.openOutput(ConversionDrive::kTargetName, kTargetChannel);
    const auto header = headerLines(request.inputName, request.outputName);
    for (std::size_t i = text ? 0 : kProgramTextHeaderLine - 1; i < header.size(); ++i) {
      put(header[i], 0);
    }
    badMenu = translateStatements(
        t, *statements, lines, prologue,
        [&](std::vector<std::string>& statementLines, long line, std::string_view,
            const LineSources& sources) {
          if (!prologueWritten) {
            for (std::string& l : prologue) put(std::move(l), 0);
            prologueWritten = true;
          }
          for (std::size_t k = 0; k < statementLines.size(); ++k) {
            put(std::move(statementLines[k]), sources.of(k, line));
          }
          for (const port::Message& l : t.laterTokens()) {
            laterTokenMessages.add(Diagnostic{l.line, false, port::messageText(l)});
          }
          for (const port::Message& w : t.warnings()) {
            translationMessages.add(Diagnostic{w.line, false, port::messageText(w)});
          }
          for (const port::Message& n : t.notes()) {
            translationMessages.add(Diagnostic{n.line, false, port::messageText(n), true});
          }
          for (const port::Message& e : t.errors()) error(e.line, e.text);
          t.clearMessages();
        });
    for (std::size_t i = 0; i < kFooterLines; ++i) {
      if (text || i < kProgramTextFooterLines) put(std::string(kFooter[i]), 0);
    }
    if (text) channels.closeChannels({kTargetChannel});
  } catch (const RunTimeError& e) {
    // Only the drive's own files can fail here, as they can in the passes.
    std::optional<Diagnostic> d = storageFailure(e);
    if (!d) throw;
    errors.push_back(std::move(*d));
  }

  if (badMenu) {
    error(*badMenu,
          "Menu( is malformed: it needs a title and pairs of a text and a label, as in "
          "Menu(\"TITLE\",\"ONE\",A,\"TWO\",B)");
  }
  if (t.strayEnd() != 0) {
    error(t.strayEnd(), strayEndText());
  } else {
    for (const port::OpenBlock& b : t.openBlocks()) error(b.line, unclosedBlockText(b.kind));
  }
  if (errors.empty()) {
    if (text) {
      result.converted = true;
    } else {
      try {
        if (program.size() > kMaxTi89TextBytes) throw CalcFileError(ti89ProgramTooLargeText());
        result.programFile = ti89ProgramFile(request.variableName, program, request.options.model);
        result.converted = true;
      } catch (const Ti89CharError& e) {
        for (const Ti89MissingChar& m : e.characters) {
          const auto at = static_cast<std::size_t>(m.line - 1);
          targetMessages.add(Diagnostic{at < programSource.size() ? programSource[at] : 0, true,
                                        noTi89ByteText(m.character)});
        }
      } catch (const CalcFileError& e) {
        result.targetError = true;
        targetMessages.add(Diagnostic{0, true, e.what(), false, true});
      }
    }
  }
  if (!result.converted) program.clear();

  std::stable_sort(errors.begin(), errors.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
  DiagnosticSpool errorMessages(make);
  for (const Diagnostic& d : errors) errorMessages.add(d);
  DiagnosticSpool tokenMessages(make);
  if (request.tokenWarnings != nullptr) {
    for (const Diagnostic& d : *request.tokenWarnings) tokenMessages.add(d);
  }
  std::vector<DiagnosticSpool::Reader> lists;
  // A token of a later model is read before anything else is done with its line.
  for (DiagnosticSpool* list : {&laterTokenMessages.sorted(), &tokenMessages,
                                &translationMessages.sorted(), &errorMessages, &targetMessages}) {
    if (!list->empty()) lists.push_back(list->reader());
  }
  result.remarks = !lists.empty();
  reportInOrder(lists, report);
  return result;
}

ConvertOutcome convertTranslated(std::string sourceText, const std::string& inputName,
                                 const std::string& outputName, TargetKind kind,
                                 const std::string& variableName,
                                 const std::vector<Diagnostic>* tokenWarnings, bool notes) {
  ConvertOptions options;
  options.notes = notes;
  return convertTranslated(std::move(sourceText), inputName, outputName, kind, variableName,
                           tokenWarnings, options);
}

ConvertOutcome convertTranslated(std::string sourceText, const std::string& inputName,
                                 const std::string& outputName, TargetKind kind,
                                 const std::string& variableName,
                                 const std::vector<Diagnostic>* tokenWarnings,
                                 const ConvertOptions& options) {
  return convertWithFilesInMemory(
      std::move(sourceText),
      ConversionRequest{inputName, outputName, kind, variableName, tokenWarnings, options},
      convertTranslatedOnDrive);
}

namespace {

// The exact conversion's warnings and the statements it cannot take (a statement nested too
// deeply), each given to found(line, text, statement number, is an error); the statement number
// is 0 after the last statement. The translation's messages are taken after each statement and
// then forgotten; those of one source line are held until the next line's come, so that the
// warnings for tokens of later models go first on their line, as a program file's reader gives
// them.
template <typename File, typename Found>
void exactFindings(File&& statementFile, const SourceMap& lines, bool typedText, Found&& found) {
  port::Translation t(optionsFor(typedText, true, false));
  std::vector<std::string> prologue;
  std::optional<port::Message> lastNote;  // of the statements before
  struct Finding {
    long line;
    std::string text;
    long index;
    bool isError;
  };
  std::vector<Finding> later;  // of the line held
  std::vector<Finding> others;
  long heldLine = 0;
  auto flush = [&] {
    for (std::vector<Finding>* held : {&later, &others}) {
      for (Finding& f : *held) found(f.line, std::move(f.text), f.index, f.isError);
      held->clear();
    }
  };
  long index = 0;
  translateStatements(
      t, statementFile, lines, prologue,
      [&](std::vector<std::string>&, long line, std::string_view statement, const LineSources&) {
        index = statement.data() == nullptr ? 0 : index + 1;
        if (line != heldLine) flush();
        heldLine = line;
        for (const port::Message& l : t.laterTokens()) {
          later.push_back({l.line, port::messageText(l), index, false});
        }
        for (const port::Message& e : t.errors()) others.push_back({e.line, e.text, index, true});
        for (const port::Message& w : t.warnings()) {
          others.push_back({w.line, port::messageText(w), index, false});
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
          others.push_back({note.line, exactWarningText(rule), index, false});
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
                [&found](long line, std::string text, long, bool isError) {
                  found.push_back(Diagnostic{line, isError, std::move(text)});
                });
  auto byLine = [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; };
  std::stable_sort(found.begin(), found.end(), byLine);
  return found;
}

void exactWarnings(ConversionFile& statementFile, const SourceMap& lines, bool typedText,
                   const std::function<void(Diagnostic)>& found) {
  exactFindings(statementFile, lines, typedText,
                [&found](long line, std::string text, long, bool isError) {
                  found(Diagnostic{line, isError, std::move(text)});
                });
}

long statementsToTranslate(std::string_view statementFile, bool typedText) {
  SourceMap none;
  long count = 0;
  long last = -1;
  exactFindings(statementFile, none, typedText,
                [&](long, const std::string&, long statement, bool) {
                  if (statement != last) ++count;
                  last = statement;
                });
  return count;
}

long sourceStatementsToTranslate(std::string sourceText, bool typedText) {
  Split split(std::move(sourceText), "", "");
  try {
    splitStatements(split.state);
  } catch (const RunTimeError&) {
    return 0;
  }
  return statementsToTranslate(split.statements(), typedText);
}

}  // namespace quorlen
