#include "passes/if_then_joiner.h"

#include <string>
#include <utility>

#include "base/strings.h"

namespace quorlen {

namespace {

constexpr long kStatements = 1;
constexpr long kWork = 2;

}  // namespace

void joinIfThen(RunState& state) {
  state.console.setColor(2);
  state.console.printLine("FIXING IF THEN STATEMENTS");
  Channels& channels = state.channels;
  // An If as the last statement has nothing to join; it is written alone.
  if (channels.atEnd(kStatements)) {
    channels.writeLine(kWork, state.currentStatement);
    return;
  }
  ++state.statementsTaken;
  std::string next = channels.readLine(kStatements);
  if (next == "Then") {
    channels.writeLine(kWork, concat(state.currentStatement, " Then"));
  } else {
    channels.writeLine(kWork, state.currentStatement);
    // Not a "Then": the first pass takes it as its next statement, like any other.
    state.pendingStatement = std::move(next);
  }
}

}  // namespace quorlen
