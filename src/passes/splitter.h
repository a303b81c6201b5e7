// The statement splitter: the source file becomes the statement file, one statement per line.
#pragma once

#include <string_view>

#include "passes/run_state.h"
#include "passes/statement_lexer.h"

namespace quorlen {

// Reads "C:\" + input name + ".txt" on channel #1 and writes "c:\outsput2.txt" on channel #2;
// both are closed when it returns. It shows its progress line first.
void splitStatements(RunState& state);

// The same on any drive's channels and without a screen: the source file `sourceName` becomes
// the statement file, each source line noted in `map` (when there is one) as it is split.
void splitSource(Channels& channels, std::string_view sourceName, SourceMap* map);

// One source line: a statement ends at every colon outside a string. A store arrow ends an open
// string, which gets its closing quote in front of the arrow; the last statement gets one at
// its end when the line leaves a string open. The statements go out in pieces: text(bytes)
// adds to the statement, line(bytes) adds its last bytes and ends it.
template <typename Text, typename Line>
void splitSourceLine(std::string_view line, Text&& text, Line&& endLine) {
  StatementLexer lexer(line, StatementLexer::Strings::kEndedByStoreArrow);
  std::size_t start = 0;
  for (auto token = lexer.next(); token.kind != StatementLexer::Kind::kEnd; token = lexer.next()) {
    if (token.kind == StatementLexer::Kind::kColon) {
      endLine(line.substr(start, token.at - start));
      start = token.at + 1;
    } else if (token.kind == StatementLexer::Kind::kStringEndingArrow) {
      text(line.substr(start, token.at - start));
      text(std::string_view("\""));
      start = token.at;
    }
  }
  const std::string_view last = line.substr(start);
  if (lexer.inString()) {
    text(last);
    endLine(std::string_view("\""));
  } else {
    endLine(last);
  }
}

}  // namespace quorlen
