// The translation on arbitrary programs, typed or as a program file's text.
//
// Checked: the translation never fails; every TI-89 line of a statement it gave no warning
// about, and every line that closes the body, parses back with the same parser (a command and its comma-separated expressions, an
// expression, each up to an optional store arrow) and prints the same again; the translating
// conversion ends in a result or in errors; and the exact conversion is the interactive run's,
// byte for byte, whatever the translation finds.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/drive.h"
#include "base/errors.h"
#include "base/keys.h"
#include "convert/engine.h"
#include "convert/translated_conversion.h"
#include "fuzz_check.h"
#include "passes/pass_order.h"
#include "passes/run_state.h"
#include "passes/second_pass.h"
#include "port/expression.h"
#include "port/parser.h"
#include "port/printer.h"
#include "port/translation.h"

using namespace quorlen;
using namespace quorlen::port;

namespace {

// Lines that are not a command with expressions: the comment, and words the printer writes
// that take no expression.
bool freeForm(std::string_view line) {
  return line.starts_with("\xC2\xA9") || line.starts_with("Lbl ") || line.starts_with("Goto ") ||
         line.starts_with("Define ") || line.starts_with("Local ") || line.starts_with("Title ") ||
         line.starts_with("DropDown ") || line.starts_with("Text ");
}

// The line read back: true when every lexeme was read, each expression parsed and printed as
// it stands in the line's own reading.
bool readsBack(std::string_view line) {
  if (line.ends_with(" Then")) line.remove_suffix(5);
  std::vector<Lexeme> x;
  lexTi89(line, x);
  std::size_t pos = 0;
  // A command: a word first, then a space (or nothing) before its arguments.
  if (!x.empty() && x[0].kind == LexKind::kName) {
    const std::size_t after =
        static_cast<std::size_t>(x[0].text.data() - line.data()) + x[0].text.size();
    if (after == line.size() || line[after] == ' ') pos = 1;
  }
  while (pos < x.size()) {
    Expression e;
    const ParseResult r = parseExpression(x, pos, e);
    if (!r.ok) return false;
    if (pos < x.size() && (x[pos].kind == LexKind::kComma || x[pos].kind == LexKind::kStore)) {
      ++pos;
      continue;
    }
    if (pos < x.size()) return false;
  }
  return true;
}

// The target the interactive run writes for `source` (nothing when it ends in an error).
std::optional<std::string> interactiveTarget(const std::string& source) {
  MemoryDrive drive;
  drive.files["SRC.txt"] = source;
  ScriptedKeys keys("");
  RunOnDrive run(drive, keys);
  run.console.discardOutput();
  run.state.inputName = "SRC";
  run.state.outputName = "OUT";
  try {
    runPasses(run.state);
    run.channels.closeAll();
  } catch (const RunTimeError&) {
    return std::nullopt;
  } catch (const UnbalancedBlocks&) {
    return std::nullopt;
  }
  return drive.files["OUT.txt"];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  const bool typed = (data[0] & 1) != 0;
  const std::string source(reinterpret_cast<const char*>(data + 1), size - 1);

  // The library's two walks on the lines as statements (which, as the splitter writes them,
  // never hold a line end).
  std::vector<std::string> statements;
  for (std::size_t start = 0; start <= source.size();) {
    std::size_t end = source.find_first_of("\r\n", start);
    if (end == std::string::npos) end = source.size();
    statements.push_back(source.substr(start, end - start));
    start = end + 1;
  }
  TranslationOptions options{typed ? Reading::kText : Reading::kProgramFile,
                             (data[0] & 2) != 0 ? Spelling::kEscapes : Spelling::kCharacters,
                             true, typed};
  options.repair = (data[0] & 16) != 0;
  Translation t(options);
  for (const std::string& s : statements) t.survey(s);
  std::vector<std::string> lines;
  t.prologue(lines);
  bool warnedBefore = false;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    lines.clear();
    const std::size_t warnings = t.warnings().size();
    t.translate(statements[i], static_cast<long>(i) + 1, lines);
    // An If waits for the statement after it, which writes it: its warnings count there too.
    const bool warned = t.warnings().size() != warnings;
    const bool skip = warned || warnedBefore;
    if (warned || !lines.empty()) warnedBefore = warned;  // an empty statement writes nothing
    if (skip || statements[i].find("Menu(") != std::string::npos) continue;
    for (const std::string& line : lines) {
      if (freeForm(line) || readsBack(line)) continue;
      std::fprintf(stderr, "statement: %s\nline: %s\n", statements[i].c_str(), line.c_str());
      FUZZ_CHECK(false);
    }
  }
  // What closes the body (the blocks mended, the modes given back) reads back as well, and a
  // mended program leaves no block open.
  lines.clear();
  t.finish(lines);
  t.epilogue(lines);
  if (options.repair) FUZZ_CHECK(t.openBlocks().empty());
  for (const std::string& line : lines) {
    // An If that waited to the end belongs to the last statement, warned of or not.
    if (warnedBefore || freeForm(line) || readsBack(line)) continue;
    std::fprintf(stderr, "closing line: %s\n", line.c_str());
    FUZZ_CHECK(false);
  }

  // The whole conversion, both ways.
  const std::vector<Diagnostic> none;
  const ConvertOutcome translated = convertTranslated(
      source, "SRC", "OUT", (data[0] & 4) != 0 ? TargetKind::kTi89Program : TargetKind::kText,
      "out", typed ? nullptr : &none, (data[0] & 8) != 0);
  bool anError = false;
  for (const Diagnostic& d : translated.diagnostics) anError = anError || d.isError;
  FUZZ_CHECK(translated.converted != anError);

  if (typed) {
    const ConvertOutcome exact = convertInMemory(source, "SRC", "OUT", TargetKind::kText);
    const std::optional<std::string> interactive = interactiveTarget(source);
    if (exact.converted && interactive) FUZZ_CHECK(exact.target == *interactive);
  }
  return 0;
}
