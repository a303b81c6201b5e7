#include "passes/splitter.h"

#include <string>
#include <string_view>

namespace quorlen {

namespace {

constexpr long kSource = 1;
constexpr long kStatements = 2;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void splitLine(Channels& channels, std::string_view line) {
  splitSourceLine(
      line, [&channels](std::string_view text) { channels.writeText(kStatements, text); },
      [&channels](std::string_view text) { channels.writeLine(kStatements, text); });
}

}  // namespace

void splitStatements(RunState& state) {
  state.console.clearScreen();
  state.console.printLine("Pre-Rendering Form");
  splitSource(state.channels, state.sourceFile(), state.sourceMap);
}

void splitSource(Channels& channels, std::string_view sourceName, SourceMap* map) {
  channels.openInput(sourceName, kSource);
  channels.openOutput(kStatementFileLower, kStatements);
  bool firstLine = true;
  while (!channels.atEnd(kSource)) {
    // Files with Unix line ends have a line feed alone at the end of each line; it ends the
    // source line like a carriage return does.
    std::string line = channels.readSourceLine(kSource);
    std::string_view text = line;
    // Some editors put a byte-order mark in front of a UTF-8 file; it is not program text.
    if (firstLine && text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    firstLine = false;
    splitLine(channels, text);
    if (map != nullptr) map->sourceLineSplit(channels.lineCount(kStatements));
  }
  channels.closeChannels({kSource, kStatements});
}

}  // namespace quorlen
