#include "passes/splitter.h"

#include <string>
#include <string_view>

#include "calc/text_symbols.h"

namespace quorlen {

namespace {

constexpr long kSource = 1;
constexpr long kStatements = 2;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One source line: a statement ends at every colon outside a string. A store arrow ends an open
// string, which gets its closing quote in front of the arrow; the last statement gets one at
// its end when the line leaves a string open.
void splitLine(Channels& channels, std::string_view line) {
  bool inString = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      inString = !inString;
    } else if (c == ':' && !inString) {
      channels.writeLine(kStatements, line.substr(start, i - start));
      start = i + 1;
    } else if (inString && storeArrowAt(line, i) != 0) {
      channels.writeText(kStatements, line.substr(start, i - start));
      channels.writeText(kStatements, "\"");
      start = i;
      inString = false;
      i += storeArrowAt(line, i) - 1;
    }
  }
  std::string_view last = line.substr(start);
  if (inString) {
    channels.writeText(kStatements, last);
    channels.writeLine(kStatements, "\"");
  } else {
    channels.writeLine(kStatements, last);
  }
}

}  // namespace

void splitStatements(RunState& state) {
  state.console.clearScreen();
  state.console.printLine("Pre-Rendering Form");
  Channels& channels = state.channels;
  channels.openInput(state.sourceFile(), kSource);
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
    if (state.sourceMap) state.sourceMap->sourceLineSplit(channels.lineCount(kStatements));
  }
  channels.closeChannels({kSource, kStatements});
}

}  // namespace quorlen
