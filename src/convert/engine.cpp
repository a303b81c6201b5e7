#include "convert/engine.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

#include "base/channels.h"
#include "base/console.h"
#include "base/drive.h"
#include "base/errors.h"
#include "base/keys.h"
#include "base/random.h"
#include "base/strings.h"
#include "calc/calc_file_error.h"
#include "calc/ti89_program.h"
#include "passes/pass_order.h"
#include "passes/run_state.h"
#include "passes/second_pass.h"
#include "passes/source_map.h"
#include "port/warnings.h"

namespace quorlen {

namespace {

constexpr const char* kSourceFile = "c:\\source.txt";
constexpr const char* kTargetFile = "c:\\target.txt";
constexpr const char* kTargetPath = "target.txt";
constexpr const char* kStatementPath = "outsput2.txt";
constexpr long kHeaderLines = 7;
constexpr long kReadChannel = 3;

// Every line of a file of the drive, read as the passes read it.
std::vector<std::string> readLines(Channels& channels, const char* name) {
  std::vector<std::string> lines;
  channels.openInput(name, kReadChannel);
  while (!channels.atEnd(kReadChannel)) lines.push_back(channels.readLine(kReadChannel));
  channels.closeChannels({kReadChannel});
  return lines;
}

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

std::string blockName(std::string_view kind) {
  if (kind == "THEN") return "If … Then";
  if (kind == "FOR") return "For(";
  if (kind == "WHILE") return "While";
  return "Repeat";
}

std::string noByteText(const std::string& c) {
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

// The warnings of every statement of the statement file, in the order of the lines.
std::vector<Diagnostic> statementDiagnostics(std::string_view statementFile, const SourceMap& lines,
                                             bool laterTokens) {
  std::vector<Diagnostic> found;
  const std::vector<std::string_view> statements = writtenLines(statementFile);
  for (std::size_t i = 0; i < statements.size(); ++i) {
    for (std::string& text : statementWarnings(statements[i], laterTokens)) {
      found.push_back(
          Diagnostic{lines.ofStatement(static_cast<long>(i) + 1), false, std::move(text)});
    }
  }
  return found;
}

class Run {
 public:
  Run(std::string sourceText, const std::string& inputName, const std::string& outputName,
      bool laterTokens, bool warningsBeside)
      : channels(drive), keys("xxxx"), console(keys), state(console, channels, random) {
    console.discardOutput();  // no screen: the progress lines and the listing go nowhere
    // Room for the work files from the start, so that they are not copied as they grow.
    drive.files[kStatementPath].reserve(sourceText.size() * 2);
    drive.files["outsput.txt"].reserve(sourceText.size() * 3);
    drive.files["source.txt"] = std::move(sourceText);
    state.inputName = inputName;
    state.outputName = outputName;
    state.sourcePath = kSourceFile;
    state.targetPath = kTargetFile;
    state.sourceMap = &lines;
    // Once the statement file is complete the passes only read it, so its warnings are worked
    // out beside them.
    if (!warningsBeside) return;  // worked out after the passes
    lines.whenSplit([this, laterTokens] {
      const std::string_view statements = drive.files[kStatementPath];
      warnings = std::jthread([this, statements, laterTokens] {
        try {
          warningMessages = statementDiagnostics(statements, lines, laterTokens);
        } catch (...) {
          warningsFailed = true;
        }
      });
    });
  }

  MemoryDrive drive;
  Channels channels;
  ScriptedKeys keys;
  Console console;
  Random random;
  RunState state;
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
  Run run(std::move(sourceText), inputName, outputName, laterTokens, options.warningsOnOwnThread);
  std::vector<Diagnostic>& messages = result.diagnostics;
  auto error = [&messages](long line, std::string text) {
    messages.push_back(Diagnostic{line, true, std::move(text)});
  };

  bool failed = true;
  try {
    runPasses(run.state);
    failed = false;
  } catch (const RunTimeError& e) {
    const bool secondPass = run.drive.files.count(kTargetPath) != 0;
    const std::string cause = "error " + std::to_string(e.number()) + " (" + e.what() + ")";
    if (secondPass) {
      const long workLine = run.channels.lineCount(1);
      run.channels.closeAll();
      const std::vector<std::string> work = readLines(run.channels, "c:\\outsput.txt");
      const std::string& text =
          workLine >= 1 && workLine <= static_cast<long>(work.size()) ? work[workLine - 1] : "";
      if (text.starts_with("Output(")) {
        error(run.lines.ofWorkLine(workLine),
              "Output( needs a row, a column and what to show: Output(ROW,COLUMN,VALUE)");
      } else {
        error(run.lines.ofWorkLine(workLine), cause + " in the converted line: " + text);
      }
    } else if (!run.lines.firstPassBegun()) {
      // The splitter: the source line it was reading, which only its length can stop.
      error(run.lines.sourceLinesSplit() + 1, e.number() == kIllegalFunctionCall
                                                  ? "the line is longer than " +
                                                        std::to_string(kMaxStringLength) +
                                                        " bytes, the most a line can hold"
                                                  : cause);
    } else {
      // The first pass: the statement it was working on.
      const long line = run.lines.ofStatement(run.channels.lineCount(1));
      if (run.state.currentStatement.find("Menu(") != std::string::npos) {
        error(line,
              "Menu( is malformed: it needs a title and pairs of a text and a label, as in "
              "Menu(\"TITLE\",\"ONE\",A,\"TWO\",B)");
      } else {
        error(line, cause);
      }
    }
  } catch (const ProgramEnd&) {
    if (long end = run.lines.extraEndLine(); end != 0) {
      error(run.lines.ofWorkLine(end),
            "End closes no block: there are more End's than For('s, If … Then's, While's and "
            "Repeat's; remove it or open its block");
    }
    for (const auto& [blockKind, workLine] : run.lines.openBlocks()) {
      error(run.lines.ofWorkLine(workLine), blockName(blockKind) + " is never closed: add an End");
    }
    if (messages.empty()) error(0, "the conversion ended early");
  } catch (const std::bad_alloc&) {
    error(0, "not enough memory for the conversion");
  } catch (const std::length_error&) {
    error(0, "not enough memory for the conversion");
  }
  run.channels.closeAll();

  // Warnings on every statement the splitter wrote, whatever became of them.
  if (run.warnings.joinable()) {
    run.warnings.join();
  } else if (run.drive.files.count(kStatementPath) != 0) {
    run.warningMessages =
        statementDiagnostics(run.drive.files[kStatementPath], run.lines, laterTokens);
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
        for (std::size_t i = kHeaderLines; i + 3 < target.size(); ++i) {
          if (auto c = characterWithoutByte(target[i])) {
            messages.push_back(
                Diagnostic{run.lines.ofWorkLine(static_cast<long>(i) + 1), false, noByteText(*c)});
          }
        }
      }
      result.converted = true;
    } else {
      // The program text runs from "()", the fifth line, through "EndPrgm".
      const std::vector<std::string_view> target = writtenLines(bytes);
      std::vector<std::string> program(target.begin() + 4, target.end() - 2);
      try {
        result.target = ti89ProgramFile(variableName, program);
        result.programLines = std::move(program);
        result.converted = true;
      } catch (const Ti89CharError& e) {
        error(run.lines.ofWorkLine(e.line + 4), noByteText(e.character));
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
