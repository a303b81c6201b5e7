/*
 * Converts program text to TI-89 form, as a text target or a program file. The source is split
 * into a statement file and a map back to its lines; each statement is then translated, and its
 * lines go through one function, put, either straight to the text target or into
 * result.programLines, which are packed at the end. Messages found on the way do not stop the
 * translation: they wait in spools that are merged into a single report last. result.converted is
 * set only when no error was collected and, for a program file, the packing succeeded.
 */
#include "convert/translated_conversion.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "base/channels.h"
#include "base/errors.h"
#include "base/file_names.h"
#include "base/strings.h"
#include "calc/calc_file_error.h"
#include "calc/ti89_program.h"
#include "convert/translated_statements.h"
#include "passes/framing.h"
#include "passes/splitter.h"
#include "port/translation.h"

namespace quorlen {

namespace {

// A line's characters that have no TI-89 byte, each once.
void charactersWithoutByte(const std::string& line, long source, bool isError,
                           DiagnosticSpool& found) {
  // Plain ASCII lines skip the trial conversion below, which would otherwise run for every line of
  // a text target.
  if (plainAscii(line)) return;
  try {
    // The line is packed as a one-line program whose result is thrown away; what counts is the
    // exception, which lists the characters without a byte.
    ti89ProgramFile("a", {line});
  } catch (const Ti89CharError& e) {
    for (const Ti89MissingChar& m : e.characters) {
      found.add(Diagnostic{source, isError, noTi89ByteText(m.character)});
    }
  } catch (const CalcFileError&) {
    // Only the size: the characters were all found first.
  }
}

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
  // The pointer itself is the test: an empty list of token warnings still marks a source that came
  // from a program file, and only null means typed text.
  const bool typedText = request.tokenWarnings == nullptr;
  Channels channels(drive);
  SourceMap lines;
  try {
    splitSource(channels, ConversionDrive::kSourceName, &lines);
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
    // Nothing has been translated yet, so this one error is reported directly instead of going
    // through the merge at the end.
    report(errors.back());
    result.remarks = true;
    return result;
  }
  // The splitter is done with its channels. They are closed before its statement file is read from
  // the drive and before the target's channel is opened.
  channels.closeAll();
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
  // A reference into the result: lines put here reach the caller without a copy, which is why they
  // are cleared below when the conversion fails.
  std::vector<std::string>& program = result.programLines;
  // Runs parallel to program: entry k is the source line of program[k], or 0 for a line of the
  // framing or the prologue.
  std::vector<long> programSource;
  auto put = [&](std::string line, long source) {
    if (text) {
      // A text target can still hold such a character, so it is passed on as a warning. Lines with
      // source 0 come from no source line and are not checked. For a program file the same finding
      // is an error, made when the lines are packed.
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
    // A text target takes the whole header. A program file starts at kProgramTextHeaderLine, which
    // counts from 1, hence the index one less.
    for (std::size_t i = text ? 0 : kProgramTextHeaderLine - 1; i < header.size(); ++i) {
      put(header[i], 0);
    }
    badMenu = translateStatements(t, *statements, lines, prologue, true,
                                  [&](std::vector<std::string>& statementLines, long line,
                                      std::string_view, const LineSources& sources) {
                                    // The prologue goes out once, between the header and the lines
                                    // of the first statement. The flag matters because its strings
                                    // are moved from here and must not be put a second time.
                                    if (!prologueWritten) {
                                      for (std::string& l : prologue) put(std::move(l), 0);
                                      prologueWritten = true;
                                    }
                                    for (std::size_t k = 0; k < statementLines.size(); ++k) {
                                      // One statement can give several lines, and sources.of finds
                                      // the source line of each, so that a missing character is
                                      // reported where it was typed.
                                      put(std::move(statementLines[k]), sources.of(k, line));
                                    }
                                    // Tokens of later models get a spool apart from the other
                                    // warnings, so that they can come first in the merge.
                                    for (const port::Message& l : t.laterTokens()) {
                                      laterTokenMessages.add(diagnosticOf(l));
                                    }
                                    for (const port::Message& w : t.warnings()) {
                                      translationMessages.add(diagnosticOf(w));
                                    }
                                    for (const port::Message& n : t.notes()) {
                                      translationMessages.add(diagnosticOf(n, true));
                                    }
                                    // Errors are collected while the translation runs on, so that
                                    // one run shows the errors of later statements too.
                                    for (const port::Message& e : t.errors()) error(e.line, e.text);
                                    // The translation keeps its messages between statements;
                                    // without this the next call would add the same ones again.
                                    t.clearMessages();
                                  });
    for (std::size_t i = 0; i < kFooterLines; ++i) {
      if (text || i < kProgramTextFooterLines) put(std::string(kFooter[i]), 0);
    }
    // Closed inside the try, so that a storage failure at this point becomes a message like one
    // during the writing.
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
  // A stray end and unclosed blocks are not reported together: the blocks still open are listed
  // only when strayEnd is 0.
  if (t.strayEnd() != 0) {
    error(t.strayEnd(), strayEndText());
  } else {
    for (const port::OpenBlock& b : t.openBlocks()) error(b.line, unclosedBlockText(b.kind));
  }
  if (errors.empty()) {
    // The text target has already been written line by line, so nothing is left to do for it. Its
    // warnings in targetMessages do not prevent success.
    if (text) {
      result.converted = true;
    } else {
      try {
        // put stops once program holds one line more than the limit, so a size above the limit
        // means that lines were dropped. Throwing here sends this case through the same handler as
        // a program that ti89ProgramFile refuses.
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

  // Menu and block errors were appended after those of the statements although their lines may be
  // earlier, so the list is put in line order before the merge.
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
    // Empty spools are left out, so an empty list means that there were no remarks. The readers
    // refer to the spools above, which must stay in place until reportInOrder returns.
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
  // Only the notes setting is taken over; the other options keep their defaults.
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
  // Runs the same conversion as on a drive, with its files held in memory, so both ways give their
  // messages through the same code.
  return convertWithFilesInMemory(
      std::move(sourceText),
      ConversionRequest{inputName, outputName, kind, variableName, tokenWarnings, options},
      convertTranslatedOnDrive);
}

}  // namespace quorlen
