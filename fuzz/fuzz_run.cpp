// The whole program in-process on an arbitrary source file and key stream: a virtual drive in
// memory, the screen model, no terminal.
//
// Checked: every run ends through one of the program's endings; the screen model stays in
// range; after a finished conversion the target file has as many lines as the work file had and
// both work files are gone; and a source with nothing to convert comes out as the header, its
// statements unchanged, and the footer.
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/channels.h"
#include "base/console.h"
#include "base/drive.h"
#include "base/errors.h"
#include "base/keys.h"
#include "base/random.h"
#include "fuzz_check.h"
#include "interactive/run_order.h"
#include "passes/run_state.h"
#include "support/faulty_drive.h"
#include "support/memory_drive.h"

using namespace quorlen;

namespace {

size_t countLines(const std::string& file) {
  size_t n = 0;
  for (size_t i = 0; i + 1 < file.size(); ++i) {
    if (file[i] == '\r' && file[i + 1] == '\n') ++n;
  }
  return n;
}

// Statements of one source line, split at colons outside strings; an open string is closed.
void splitLine(std::string_view line, std::vector<std::string>& out) {
  std::string statement;
  bool inString = false;
  for (char c : line) {
    if (c == '"') inString = !inString;
    if (c == ':' && !inString) {
      out.push_back(statement);
      statement.clear();
    } else {
      statement += c;
    }
  }
  if (inString) statement += '"';
  out.push_back(statement);
}

std::string upper(std::string s) {
  for (char& c : s) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return s;
}

bool plain(std::string_view source) {
  static const std::string_view kWords[] = {
      "Menu(", "If",      "Then",         "For(",     "While",        "Repeat",      "End",
      "Disp",  "Output(", "Text(",        "Pt-On(",   "Pt-Off(",      "ClrHome",     "\xfc",
      "\xc1",  "\xf8",    "\xe2\x86\x92", "\xce\xb8", "\xe2\x89\xa0", "\xef\xbb\xbf"};
  for (std::string_view w : kWords) {
    if (source.find(w) != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t mode = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t cut = rest.find('\xff');
  std::string_view keyPart =
      cut == std::string_view::npos ? std::string_view() : rest.substr(0, cut);
  std::string_view sourcePart = cut == std::string_view::npos ? rest : rest.substr(cut + 1);

  // In "plain" mode the source is made of CR LF lines without the bytes that the reading rules
  // treat specially, so that its statements can be predicted.
  std::string source;
  std::vector<std::string> expectedStatements;
  bool predictable = (mode & 1) != 0;
  if (predictable) {
    size_t start = 0;
    while (start <= sourcePart.size()) {
      size_t nl = sourcePart.find('\n', start);
      std::string_view line = sourcePart.substr(
          start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
      for (char c : line) {
        if (c == '\0' || c == '\x1a' || c == '\r') predictable = false;
      }
      source.append(line);
      source.append("\r\n");
      splitLine(line, expectedStatements);
      if (nl == std::string_view::npos) break;
      start = nl + 1;
    }
    predictable = predictable && plain(source);
  } else {
    source.assign(sourcePart);
  }

  // Usually the names come first so that the conversion itself runs.
  std::string keys = (mode & 2) ? std::string(keyPart) : "OUT\rSRC\r" + std::string(keyPart) + "x";

  MemoryDrive memory;
  memory.files["SRC.txt"] = source;
  testing::FaultyDrive drive(memory);
  std::string workFileAtDeletion;
  bool workFileDeleted = false;
  // With bit 2 of the mode one call of the drive fails: the kind and which call from the bits
  // above it. A failure is an I/O error (a full disk for writes), which the handler takes to its
  // fatal path.
  const bool faulty = (mode & 4) != 0;
  const auto faultOp = static_cast<testing::DriveOp>((mode >> 3) % 9);
  const int faultCall = 1 + (mode >> 3) / 9;
  if (faulty) {
    drive.failAt(faultOp, faultCall, faultOp == testing::DriveOp::kWrite ? ENOSPC : EIO);
  }
  int faultOpCalls = 0;
  bool ending = false;  // the run is over; the last buffers are being written out
  drive.beforeCall = [&](testing::DriveOp op, const std::string& path) {
    if (op == testing::DriveOp::kRemove && path == "outsput.txt") {
      workFileAtDeletion = memory.files[path];
      workFileDeleted = true;
    }
    if (faulty && !ending && op == faultOp) ++faultOpCalls;
  };

  ScriptedKeys script(keys);
  RunOnDrive run(drive, script, nullptr, [] { return TimeOfDay{12, 0, 0, 0}; });
  Console& console = run.console;
  Channels& channels = run.channels;
  RunState& state = run.state;
  // As runInteractive, but an exception other than the end of the program escapes and is reported:
  // every fault must reach the handler as a run-time error.
  int status = -1;
  try {
    runNameEntryAndConversion(state);
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  ending = true;
  const bool faultHit = faulty && faultOpCalls >= faultCall;
  try {
    channels.closeAll();
  } catch (const RunTimeError&) {
  }

  // Each ending leaves its own last words on the screen.
  const Screen& screen = console.screen();
  auto shown = [&screen](std::string_view text) {
    for (int row = 1; row <= kRows; ++row) {
      if (screen.rowBytes(row).find(text) != std::string::npos) return true;
    }
    return false;
  };
  const bool finished = status == kExitFinished && workFileDeleted;
  // A failed call ends the run on the fatal path (or the key stream runs out at its key wait).
  if (faultHit) FUZZ_CHECK(status == kExitFailed || status == kExitKeysRanOut);
  if (faultHit && status == kExitFailed) {
    FUZZ_CHECK(shown("A Fatal Error has occured and will now end this program"));
  }
  if (status == kExitFinished) {
    FUZZ_CHECK(finished ? shown("(Press any key to continue)")
                        : state.inputName == "exit" && screen.rowBytes(1).starts_with("Good Bye "));
  } else if (status == kExitFailed) {
    FUZZ_CHECK(shown("A Fatal Error has occured and will now end this program") ||
               shown("On Line:") || shown("Hit any key to return to system"));
  } else {
    FUZZ_CHECK(status == kExitKeysRanOut && script.exhausted());
  }
  FUZZ_CHECK(screen.cursorRow() >= 1 && screen.cursorRow() <= kRows);
  FUZZ_CHECK(screen.cursorColumn() >= 1 && screen.cursorColumn() <= kColumns + 1);
  FUZZ_CHECK(screen.foreground() >= 0 && screen.foreground() <= 15);
  FUZZ_CHECK(screen.background() >= 0 && screen.background() <= 15);
  // The program's colours are all below 16, so no cell ever blinks.
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      FUZZ_CHECK((screen.at(row, column).attribute & 0x80) == 0);
    }
  }

  // The source is only ever read, unless the user named it as a file the run writes; the run
  // leaves no file on the drive but the source, its target and the two work files.
  const std::string target = upper(state.outputName + ".txt");
  const bool targetIsWorkFile = target == "OUTSPUT.TXT" || target == "OUTSPUT2.TXT";
  const bool sourceNamedForWriting = target == "SRC.TXT" || upper(state.inputName) == "OUTSPUT" ||
                                     upper(state.inputName) == "OUTSPUT2";
  FUZZ_CHECK(memory.files["SRC.txt"] == source || sourceNamedForWriting);
  const std::string* targetFile = nullptr;
  for (const auto& [name, content] : memory.files) {
    const std::string key = upper(name);
    FUZZ_CHECK(key == "SRC.TXT" || key == "OUTSPUT.TXT" || key == "OUTSPUT2.TXT" || key == target);
    if (key == target) targetFile = &content;
  }

  if (finished) {
    FUZZ_CHECK(memory.files.count("outsput.txt") == 0);
    FUZZ_CHECK(memory.files.count("outsput2.txt") == 0);
    if (!targetIsWorkFile) {
      FUZZ_CHECK(targetFile != nullptr);
      FUZZ_CHECK(countLines(*targetFile) == countLines(workFileAtDeletion));
      if (predictable && (mode & 2) == 0) {
        std::string expected =
            "\\START92\\\r\n\\COMMENT=89 code by Orvane\r\n\\NAME=SRC\r\n\\FILE=OUT.89P\r\n()\r\n"
            "Prgm\r\nDisp \"     \"&\"89 Code By Orvane\"\r\n";
        for (const std::string& s : expectedStatements) expected += s + "\r\n";
        expected += "EndPrgm\r\n\r\n\\STOP92\\\r\n";
        FUZZ_CHECK(*targetFile == expected);
      }
    }
  }
  return 0;
}
