/*
 * Helpers around a conversion: they check the names before it starts, turn its failures into
 * messages, and merge the message lists it leaves behind. A conversion function passed in can also
 * be run on a drive held in memory, its reports gathered into the outcome. The rest word the
 * errors for characters and blocks, and test lines quickly for plain text. Nothing here keeps
 * state between calls.
 */
#include "convert/conversion_parts.h"

#include <cstdio>

namespace quorlen {

std::optional<std::string> lineBreakIn(std::string_view name) {
  for (char c : name) {
    if (c == '\r') return "a carriage return";
    if (c == '\n') return "a line feed";
    if (c == '\x1A') return "the byte 26, which ends program text";
  }
  return std::nullopt;
}

bool namesBreakFraming(const ConversionRequest& request, const DiagnosticReport& report) {
  for (const std::string* name : {&request.inputName, &request.outputName}) {
    if (const std::optional<std::string> byte = lineBreakIn(*name)) {
      report(Diagnostic{
          0, true,
          "the name \"" + *name + "\" holds " + *byte + ": the framing lines cannot hold it"});
      // The input name is checked first and the first bad name ends the check, so at most one
      // error is reported.
      return true;
    }
  }
  return false;
}

std::optional<Diagnostic> storageFailure(const RunTimeError& e) {
  if (e.number() != kDiskFull && e.number() != kDeviceIoError && e.number() != kTooManyFiles) {
    return std::nullopt;
  }
  const std::string& detail = e.detail();
  const std::size_t colon = detail.rfind(": ");
  // The reason is what follows the last ": " of the detail, so "reading F: no access" gives "no
  // access"; without that separator the error's own text serves.
  const std::string reason = colon == std::string::npos ? e.what() : detail.substr(colon + 2);
  if (detail.starts_with("reading ") &&
      detail.find(ConversionDrive::kSourceName) != std::string::npos) {
    return Diagnostic{0, true, reason};
  }
  return Diagnostic{0, true, "cannot write: " + reason, false, true};
}

void reportInOrder(std::vector<DiagnosticSpool::Reader>& lists, const DiagnosticReport& report) {
  std::vector<std::optional<Diagnostic>> heads(lists.size());
  for (std::size_t i = 0; i < lists.size(); ++i) {
    Diagnostic d;
    if (lists[i].next(d)) heads[i] = std::move(d);
  }
  for (;;) {
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < heads.size(); ++i) {
      if (heads[i] && (!first || heads[i]->line < heads[*first]->line)) first = i;
    }
    if (!first) return;
    report(*heads[*first]);
    Diagnostic d;
    if (lists[*first].next(d)) {
      heads[*first] = std::move(d);
    } else {
      // An empty head marks a list that has run out; the loop ends once every head is empty.
      heads[*first].reset();
    }
  }
}

ConvertOutcome convertWithFilesInMemory(std::string sourceText, const ConversionRequest& request,
                                        DriveConversion convert) {
  // Room for the work files from the start, so that they are not copied as they grow.
  const std::size_t room = sourceText.size() * 3;
  // The text is moved into the drive here, so its size has to be taken beforehand.
  ConversionDrive drive(fileInMemory(std::move(sourceText)), nullptr, filesInMemory(room));
  ConvertOutcome outcome;
  const ConversionResult result = convert(
      drive, request, [&outcome](const Diagnostic& d) { outcome.diagnostics.push_back(d); });
  outcome.converted = result.converted;
  outcome.targetError = result.targetError;
  if (result.converted) {
    if (request.kind == TargetKind::kText) {
      outcome.target = std::move(*drive.target().bytes());
    } else {
      outcome.target = result.programFile;
      outcome.programLines = result.programLines;
    }
  }
  return outcome;
}

std::string noTi89ByteText(const std::string& c) {
  const auto first = static_cast<unsigned char>(c.empty() ? 0 : c[0]);
  std::string what;
  // More than one byte means a UTF-8 character, shown as it is; a lone control byte or one from
  // 0x7F up is shown in hex, and an empty string as 0x00.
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

bool plainAscii(std::string_view line) {
  // No early exit: the loop runs on whole vectors of bytes.
  bool other = false;
  for (char c : line) {
    const auto b = static_cast<unsigned char>(c);
    // A tab (0x09) counts as other too, and an empty line as plain. A false result only means that
    // the line needs the full check.
    other |= b < 0x20 || b >= 0x7F;
  }
  return !other;
}

}  // namespace quorlen
