#include "convert/engine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "base/channels.h"
#include "base/console.h"
#include "base/errors.h"
#include "base/keys.h"
#include "base/random.h"
#include "base/strings.h"
#include "calc/calc_file_error.h"
#include "calc/ti89_program.h"
#include "convert/exact_warnings.h"
#include "convert/spool.h"
#include "passes/blocks.h"
#include "passes/framing.h"
#include "passes/pass_order.h"
#include "passes/run_state.h"
#include "passes/second_pass.h"
#include "passes/source_map.h"

namespace quorlen {

namespace {

// The character of a line that has no TI-89 byte, if any.
std::optional<std::string> characterWithoutByte(std::string_view line) {
  // The trial below builds a whole program file from the one line, so plain ASCII lines skip that
  // cost.
  if (plainAscii(line)) return std::nullopt;
  try {
    // The file built is thrown away: only a Ti89CharError matters here, and another CalcFileError
    // counts as no missing character.
    ti89ProgramFile("a", {std::string(line)});
  } catch (const Ti89CharError& e) {
    return e.character;
  } catch (const CalcFileError&) {
  }
  return std::nullopt;
}

}  // namespace

namespace {

[[noreturn]] void failedRead(int e) {
  throw std::system_error(e, std::generic_category(), "reading the conversion's files");
}

}  // namespace

namespace {

// The warnings of every statement of the statement file, in the order of the lines (they come
// in the order of the statements, which is that of the lines but for a few found later).
// `errors` is set when one of them is an error.
void statementDiagnostics(ConversionFile& statementFile, const SourceMap& lines, bool laterTokens,
                          DiagnosticSpool& found, const MakeConversionFile& make, bool& errors,
                          const ProgramRenames* renames) {
  LineOrderedSpool spool(make);
  exactWarnings(
      statementFile, lines, laterTokens,
      [&](Diagnostic d) {
        errors = errors || d.isError;
        spool.add(d);
      },
      renames);
  found = std::move(spool.sorted());
}

class Run {
 public:
  Run(ConversionDrive& drive, const ConversionRequest& request)
      : drive_(drive),
        keys(""),
        run(drive, keys),
        state(run.state),
        warningMessages(
            [&drive](std::unique_ptr<ConversionFile>& f) { return drive.makeFile(f); }) {
    run.console.discardOutput();  // no screen: the progress lines and the listing go nowhere
    state.inputName = request.inputName;
    state.outputName = request.outputName;
    state.sourcePath = ConversionDrive::kSourceName;
    state.targetPath = ConversionDrive::kTargetName;
    state.sourceMap = &lines;
  }

  // Once the statement file is complete the passes only read it, so its warnings are worked out
  // beside them.
  void startWarnings(bool laterTokens, const ProgramRenames* renames) {
    ConversionFile* statements = drive_.file(std::string(kStatementFileName));
    if (statements == nullptr) return;
    try {
      warnings = std::jthread([this, statements, laterTokens, renames] {
        try {
          statementDiagnostics(*statements, lines, laterTokens, warningMessages, makeFile,
                               warningErrors, renames);
        } catch (...) {
          warningsFailed = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: the warnings are worked out after the passes instead.
    }
  }

  ConversionDrive& drive_;
  MakeConversionFile makeFile = [this](std::unique_ptr<ConversionFile>& f) {
    return drive_.makeFile(f);
  };
  ScriptedKeys keys;  // none: no step of the passes waits for a key
  RunOnDrive run;
  RunState& state;
  SourceMap lines;
  DiagnosticSpool warningMessages;
  bool warningErrors = false;  // a statement the translation cannot read: nothing is written
  std::exception_ptr warningsFailed;
  std::jthread warnings;  // last: joined before everything it uses goes
};

}  // namespace

ConversionResult convertOnDrive(ConversionDrive& drive, const ConversionRequest& request,
                                const DiagnosticReport& report) {
  ConversionResult result;
  const MakeConversionFile make = [&drive](std::unique_ptr<ConversionFile>& f) {
    return drive.makeFile(f);
  };
  std::vector<Diagnostic> errors;  // few: kept in memory
  DiagnosticSpool tokenMessages(make);
  DiagnosticSpool targetMessages(make);  // about the target's lines, found last
  auto error = [&errors](long line, std::string text) {
    errors.push_back(Diagnostic{line, true, std::move(text)});
  };
  if (namesBreakFraming(request, report)) {
    result.remarks = true;
    return result;
  }
  const bool laterTokens = request.tokenWarnings == nullptr;
  Run run(drive, request);

  bool failed = true;
  try {
    runPasses(run.state, [&run, laterTokens, &request] {
      if (request.options.warningsOnOwnThread) {
        run.startWarnings(laterTokens, request.options.renames.get());
      }
    });
    failed = false;
  } catch (const RunTimeError& e) {
    const RunState& state = run.state;
    const std::string cause = "error " + std::to_string(e.number()) + " (" + e.what() + ")";
    if (std::optional<Diagnostic> d = storageFailure(e)) {
      errors.push_back(std::move(*d));
    } else
      switch (state.step) {
        case PassStep::kNone:
        case PassStep::kSplitting:
          // The source line the splitter was reading, which only its length can stop.
          error(run.lines.sourceLinesSplit() + 1, e.number() == kIllegalFunctionCall
                                                      ? "the line is longer than " +
                                                            std::to_string(kMaxStringLength) +
                                                            " bytes, the most a line can hold"
                                                      : cause);
          break;
        case PassStep::kFirstPass:
          error(run.lines.ofStatement(state.statementsTaken), cause);
          break;
        case PassStep::kMenu:
          error(run.lines.ofStatement(state.statementsTaken),
                "Menu( is malformed: it needs a title and pairs of a text and a label, as in "
                "Menu(\"TITLE\",\"ONE\",A,\"TWO\",B)");
          break;
        case PassStep::kSecondPass: {
          const long line = run.lines.ofWorkLine(state.workLinesTaken);
          if (state.currentLine.starts_with("Output(")) {
            error(line, "Output( needs a row, a column and what to show: Output(ROW,COLUMN,VALUE)");
          } else {
            error(line, cause + " in the converted line: " + state.currentLine);
          }
          break;
        }
      }
  } catch (const UnbalancedBlocks& blocks) {
    if (blocks.extraEnd != 0) {
      error(run.lines.ofWorkLine(blocks.extraEnd), strayEndText());
    }
    blocks.openBlocks.forEach([&](BlockKind blockKindOpen, std::int64_t workLine) {
      error(run.lines.ofWorkLine(static_cast<long>(workLine)), unclosedBlockText(blockKindOpen));
    });
  } catch (const ProgramEnd&) {
    error(0, "the conversion ended early");
  } catch (const std::bad_alloc&) {
    error(0, "out of memory");
  } catch (const std::length_error&) {
    error(0, "out of memory");
  }
  run.run.channels.closeAll();

  // Warnings on every statement the splitter wrote, whatever became of them.
  if (run.warnings.joinable()) {
    run.warnings.join();
  } else if (ConversionFile* statements = drive.file(std::string(kStatementFileName))) {
    statementDiagnostics(*statements, run.lines, laterTokens, run.warningMessages, make,
                         run.warningErrors, request.options.renames.get());
  }
  if (run.warningsFailed) std::rethrow_exception(run.warningsFailed);
  if (request.tokenWarnings != nullptr) {
    for (const Diagnostic& d : *request.tokenWarnings) tokenMessages.add(d);
  }

  if (!failed && !run.warningErrors) {
    // The target's lines as the framing placed them: the converted statements, and the program
    // text of a TI-89 program file.
    const FramingLines& framing = run.state.framing;
    FileLines target(drive.target());
    long n = 0;
    std::vector<std::string> program;
    for (std::string_view line; target.next(line);) {
      ++n;
      if (request.kind == TargetKind::kText) {
        if (n > framing.statementsFrom && n <= framing.statementsTo) {
          if (auto c = characterWithoutByte(line)) {
            targetMessages.add(Diagnostic{run.lines.ofWorkLine(n), false, noTi89ByteText(*c)});
          }
        }
      } else if (n > framing.programTextFrom && n <= framing.programTextTo &&
                 program.size() <= kMaxTi89TextBytes) {
        // More lines than a program file holds bytes are too many: the rest are not kept.
        program.emplace_back(line);
      }
    }
    if (target.error() != 0) failedRead(target.error());
    if (request.kind == TargetKind::kText) {
      result.converted = true;
    } else {
      try {
        if (program.size() > kMaxTi89TextBytes) throw CalcFileError(ti89ProgramTooLargeText());
        result.programFile = ti89ProgramFile(request.variableName, program, request.options.model);
        result.programLines = std::move(program);
        result.converted = true;
      } catch (const Ti89CharError& e) {
        for (const Ti89MissingChar& m : e.characters) {
          targetMessages.add(Diagnostic{run.lines.ofWorkLine(framing.programTextFrom + m.line),
                                        true, noTi89ByteText(m.character)});
        }
      } catch (const CalcFileError& e) {
        result.targetError = true;
        targetMessages.add(Diagnostic{0, true, e.what(), false, true});
      }
    }
  }

  // The errors go in among the warnings, which come in the order of the lines.
  std::stable_sort(errors.begin(), errors.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
  DiagnosticSpool errorMessages(make);
  for (const Diagnostic& d : errors) errorMessages.add(d);
  std::vector<DiagnosticSpool::Reader> lists;
  // A token of a later model is read before anything else is done with its line.
  for (DiagnosticSpool* list :
       {&tokenMessages, &run.warningMessages, &errorMessages, &targetMessages}) {
    if (!list->empty()) lists.push_back(list->reader());
  }
  result.remarks = !lists.empty();
  reportInOrder(lists, report);
  return result;
}

ConvertOutcome convertInMemory(std::string sourceText, const std::string& inputName,
                               const std::string& outputName, TargetKind kind,
                               const std::string& variableName,
                               const std::vector<Diagnostic>* tokenWarnings,
                               const ConvertOptions& options) {
  return convertWithFilesInMemory(
      std::move(sourceText),
      ConversionRequest{inputName, outputName, kind, variableName, tokenWarnings, options},
      convertOnDrive);
}

}  // namespace quorlen
