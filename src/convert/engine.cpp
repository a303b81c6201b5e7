#include "convert/engine.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <thread>

#include "base/channels.h"
#include "base/console.h"
#include "base/drive.h"
#include "base/errors.h"
#include "base/file_names.h"
#include "base/keys.h"
#include "base/random.h"
#include "base/strings.h"
#include "calc/calc_file_error.h"
#include "calc/ti89_program.h"
#include "convert/translated_conversion.h"
#include "passes/blocks.h"
#include "passes/framing.h"
#include "passes/pass_order.h"
#include "passes/run_state.h"
#include "passes/second_pass.h"
#include "passes/source_map.h"

namespace quorlen {

namespace {

// The run's files on its drive in memory: the source and the target by their channel names and
// drive paths.
constexpr const char* kSourceFile = "c:\\source.txt";
constexpr const char* kSourcePath = "source.txt";
constexpr const char* kTargetFile = "c:\\target.txt";
constexpr const char* kTargetPath = "target.txt";

// The lines of a file that the passes wrote, each ended by CR LF. Written lines hold no CR, so
// these are the lines as written.
std::vector<std::string_view> writtenLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  for (std::size_t end = bytes.find("\r\n"); end != std::string_view::npos;
       end = bytes.find("\r\n")) {
    lines.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 2);
  }
  return lines;
}

// Lines of program text that hold only printable ASCII always have TI-89 bytes.
bool plainAscii(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Every line holds only printable ASCII.
bool plainAsciiLines(std::string_view bytes) {
  // No early exit: the loop runs on whole vectors of bytes.
  bool other = false;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    other |= b >= 0x7F || (b < 0x20 && b != '\r' && b != '\n');
  }
  return !other;
}

// The character of a line that has no TI-89 byte, if any.
std::optional<std::string> characterWithoutByte(std::string_view line) {
  if (plainAscii(line)) return std::nullopt;
  try {
    ti89ProgramFile("a", {std::string(line)});
  } catch (const Ti89CharError& e) {
    return e.character;
  } catch (const CalcFileError&) {
  }
  return std::nullopt;
}

class Run {
 public:
  Run(std::string sourceText, const std::string& inputName, const std::string& outputName)
      : keys(""), run(drive, keys), channels(run.channels), state(run.state) {
    run.console.discardOutput();  // no screen: the progress lines and the listing go nowhere
    // Room for the work files from the start, so that they are not copied as they grow.
    drive.files[std::string(kStatementFileName)].reserve(sourceText.size() * 2);
    drive.files[std::string(kWorkFileName)].reserve(sourceText.size() * 3);
    drive.files[kSourcePath] = std::move(sourceText);
    state.inputName = inputName;
    state.outputName = outputName;
    state.sourcePath = kSourceFile;
    state.targetPath = kTargetFile;
    state.sourceMap = &lines;
  }

  // Once the statement file is complete the passes only read it, so its warnings are worked out
  // beside them.
  void startWarnings(bool laterTokens) {
    const std::string_view statements = drive.files[std::string(kStatementFileName)];
    warnings = std::jthread([this, statements, laterTokens] {
      try {
        warningMessages = exactWarnings(statements, lines, laterTokens);
      } catch (...) {
        warningsFailed = true;
      }
    });
  }

  MemoryDrive drive;
  ScriptedKeys keys;  // none: no step of the passes waits for a key
  RunOnDrive run;
  Channels& channels;
  RunState& state;
  SourceMap lines;
  std::vector<Diagnostic> warningMessages;
  bool warningsFailed = false;
  std::jthread warnings;  // last: joined before everything it uses goes
};

}  // namespace

ConvertOutcome convertInMemory(std::string sourceText, const std::string& inputName,
                               const std::string& outputName, TargetKind kind,
                               const std::string& variableName,
                               const std::vector<Diagnostic>* tokenWarnings,
                               const ConvertOptions& options) {
  ConvertOutcome result;
  const bool laterTokens = tokenWarnings == nullptr;
  Run run(std::move(sourceText), inputName, outputName);
  std::vector<Diagnostic>& messages = result.diagnostics;
  auto error = [&messages](long line, std::string text) {
    messages.push_back(Diagnostic{line, true, std::move(text)});
  };

  bool failed = true;
  try {
    runPasses(run.state, [&run, laterTokens, &options] {
      if (options.warningsOnOwnThread) run.startWarnings(laterTokens);
    });
    failed = false;
  } catch (const RunTimeError& e) {
    const RunState& state = run.state;
    const std::string cause = "error " + std::to_string(e.number()) + " (" + e.what() + ")";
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
    error(0, "not enough memory for the conversion");
  } catch (const std::length_error&) {
    error(0, "not enough memory for the conversion");
  }
  run.channels.closeAll();

  // Warnings on every statement the splitter wrote, whatever became of them.
  const std::string statementPath(kStatementFileName);
  if (run.warnings.joinable()) {
    run.warnings.join();
  } else if (run.drive.files.count(statementPath) != 0) {
    run.warningMessages = exactWarnings(run.drive.files[statementPath], run.lines, laterTokens);
  }
  if (run.warningsFailed) throw std::bad_alloc();
  messages.insert(messages.begin(), std::make_move_iterator(run.warningMessages.begin()),
                  std::make_move_iterator(run.warningMessages.end()));
  if (tokenWarnings != nullptr) {
    messages.insert(messages.end(), tokenWarnings->begin(), tokenWarnings->end());
  }

  if (!failed) {
    const std::string& bytes = run.drive.files[kTargetPath];
    if (kind == TargetKind::kText) {
      if (!plainAsciiLines(bytes)) {
        const std::vector<std::string_view> target = writtenLines(bytes);
        const std::span<const std::string_view> statements =
            convertedStatements(std::span<const std::string_view>(target));
        for (std::size_t i = 0; i < statements.size(); ++i) {
          if (auto c = characterWithoutByte(statements[i])) {
            const long line = lineOfConvertedStatement(static_cast<long>(i) + 1);
            messages.push_back(Diagnostic{run.lines.ofWorkLine(line), false, noTi89ByteText(*c)});
          }
        }
      }
      result.converted = true;
    } else {
      const std::vector<std::string_view> target = writtenLines(bytes);
      const std::span<const std::string_view> text =
          programText(std::span<const std::string_view>(target));
      std::vector<std::string> program(text.begin(), text.end());
      try {
        result.target = ti89ProgramFile(variableName, program);
        result.programLines = std::move(program);
        result.converted = true;
      } catch (const Ti89CharError& e) {
        for (const Ti89MissingChar& m : e.characters) {
          error(run.lines.ofWorkLine(lineOfProgramText(m.line)), noTi89ByteText(m.character));
        }
      } catch (const CalcFileError& e) {
        result.targetError = true;
        error(0, e.what());
      }
    }
  }
  if (result.converted && kind == TargetKind::kText) {
    result.target = std::move(run.drive.files[kTargetPath]);
  }
  // The errors go in among the warnings, which come in the order of the lines.
  auto byLine = [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; };
  if (!std::is_sorted(messages.begin(), messages.end(), byLine)) {
    std::stable_sort(messages.begin(), messages.end(), byLine);
  }
  return result;
}

}  // namespace quorlen
