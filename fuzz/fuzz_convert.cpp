// The convert path on any program text: against the interactive conversion of the same text,
// and on a drive whose files come in blocks as files on the disk do.
//
// The first byte picks the size of the blocks (and the target kind by its low bit); the rest is
// the program text.
// Checked: a program the interactive run converts, convert converts into the same target file
// (text) unless a line nests too deeply to be checked, and a program the interactive run
// refuses, convert refuses with an error; the messages
// come by line; on the drive of small blocks the target and every message are the same as in
// memory; a TI-89 program file holds the lines of the text target's program text.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/channels.h"
#include "base/console.h"
#include "base/drive.h"
#include "base/errors.h"
#include "base/keys.h"
#include "calc/ti89_program.h"
#include "convert/conversion_drive.h"
#include "convert/engine.h"
#include "fuzz_check.h"
#include "interactive/run_order.h"
#include "passes/run_state.h"
#include "port/translation.h"
#include "support/memory_drive.h"

using namespace quorlen;

namespace {

// Bytes in memory handed out `block` at a time.
class Blocks : public ConversionFile {
 public:
  explicit Blocks(std::string bytes, std::size_t block) : bytes_(std::move(bytes)), block_(block) {}
  int readAt(std::uint64_t offset, char* data, std::size_t size, std::size_t& got) override {
    got = 0;
    if (offset < bytes_.size()) {
      got = std::min<std::size_t>({size, bytes_.size() - offset, block_});
      std::memcpy(data, bytes_.data() + offset, got);
    }
    return 0;
  }
  int writeAt(std::uint64_t offset, const char* data, std::size_t size) override {
    if (bytes_.size() < offset + size) bytes_.resize(offset + size);
    bytes_.replace(offset, size, data, size);
    return 0;
  }
  int cut() override {
    bytes_.clear();
    return 0;
  }
  std::size_t blockSize() const override { return block_; }
  std::string bytes_;

 private:
  std::size_t block_;
};

// The interactive conversion of `source`: its status and target.
int interactive(const std::string& source, std::string& target) {
  MemoryDrive drive;
  drive.files["SRC.txt"] = source;
  ScriptedKeys keys("x");
  RunOnDrive run(drive, keys, nullptr, [] { return TimeOfDay{12, 0, 0, 0}; });
  run.state.outputName = "OUT";
  run.state.inputName = "SRC";
  int status = -1;
  try {
    convertAndShowProgram(run.state);
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (const RunTimeError&) {
    status = kExitFailed;
  }
  try {
    run.channels.closeAll();
  } catch (const RunTimeError&) {
  }
  target = drive.files.count("OUT.txt") != 0 ? drive.files["OUT.txt"] : "";
  return status;
}

bool sameDiagnostics(const std::vector<Diagnostic>& a, const std::vector<Diagnostic>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].line != b[i].line || a[i].isError != b[i].isError || a[i].text != b[i].text ||
        a[i].rule != b[i].rule) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const std::size_t block = 1 + data[0] / 2;
  const TargetKind kind = (data[0] & 1) != 0 ? TargetKind::kTi89Program : TargetKind::kText;
  const std::string source(reinterpret_cast<const char*>(data + 1), size - 1);

  const ConvertOutcome text = convertInMemory(source, "SRC", "OUT", TargetKind::kText);
  bool hasError = false;
  bool onlyTooDeep = true;  // every error is a line nested too deeply for the translation's check
  for (std::size_t i = 0; i < text.diagnostics.size(); ++i) {
    hasError = hasError || text.diagnostics[i].isError;
    if (text.diagnostics[i].isError) {
      onlyTooDeep = onlyTooDeep && text.diagnostics[i].text == port::tooDeepText();
    }
    if (i > 0) FUZZ_CHECK(text.diagnostics[i - 1].line <= text.diagnostics[i].line);
    FUZZ_CHECK(text.diagnostics[i].line >= 0);
  }
  FUZZ_CHECK(text.converted == !hasError);
  std::string witness;
  const int status = interactive(source, witness);
  if (status == kExitFinished) {
    // The interactive run takes a line nested too deeply, which convert refuses.
    FUZZ_CHECK(text.converted || (hasError && onlyTooDeep));
    if (text.converted) FUZZ_CHECK(text.target == witness);
  } else {
    FUZZ_CHECK(!text.converted);
  }

  // The same conversion on the drive of small blocks.
  auto target = std::make_shared<Blocks>("", block);
  ConversionDrive drive(std::make_unique<Blocks>(source, block),
                        kind == TargetKind::kText ? target : nullptr,
                        [block](std::unique_ptr<ConversionFile>& file) {
                          file = std::make_unique<Blocks>("", block);
                          return 0;
                        });
  std::vector<Diagnostic> messages;
  const ConversionResult blocks =
      convertOnDrive(drive, ConversionRequest{"SRC", "OUT", kind, "out", nullptr, {}},
                     [&messages](const Diagnostic& d) { messages.push_back(d); });
  const ConvertOutcome memory =
      kind == TargetKind::kText ? text : convertInMemory(source, "SRC", "OUT", kind, "out");
  FUZZ_CHECK(blocks.converted == memory.converted);
  FUZZ_CHECK(sameDiagnostics(messages, memory.diagnostics));
  if (kind == TargetKind::kText && blocks.converted) FUZZ_CHECK(target->bytes_ == text.target);
  if (kind == TargetKind::kTi89Program && blocks.converted) {
    FUZZ_CHECK(blocks.programFile == memory.target);
    FUZZ_CHECK(blocks.programLines == memory.programLines);
    // The program text of the text target, "()" through "EndPrgm".
    FUZZ_CHECK(text.converted);
    std::vector<std::string> lines;
    std::string_view rest = text.target;
    for (std::size_t end; (end = rest.find("\r\n")) != std::string_view::npos;
         rest.remove_prefix(end + 2)) {
      lines.emplace_back(rest.substr(0, end));
    }
    FUZZ_CHECK(lines.size() >= 10);
    FUZZ_CHECK(std::vector<std::string>(lines.begin() + 4, lines.end() - 2) == memory.programLines);
  }
  return 0;
}
