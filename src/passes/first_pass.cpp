#include "passes/first_pass.h"

#include <string>
#include <utility>

#include "base/channels.h"
#include "base/errors.h"
#include "base/strings.h"
#include "passes/if_then_joiner.h"
#include "passes/menu_converter.h"

namespace quorlen {

namespace {

// The next statement: the one the joiner left behind, else the next line of channel #1.
bool takeNextStatement(RunState& state) {
  if (state.pendingStatement) {
    state.currentStatement = std::move(*state.pendingStatement);
    state.pendingStatement.reset();
    return true;
  }
  if (state.channels.atEnd(1)) return false;
  ++state.statementsTaken;
  state.currentStatement = state.channels.readLine(1);
  return true;
}

}  // namespace

void runFirstPass(RunState& state) {
  Channels& ch = state.channels;
  state.statementsTaken = 0;
  while (takeNextStatement(state)) {
    // Either way, the statements up to and including the current one have been taken.
    if (state.sourceMap) state.sourceMap->statementBegins(state.statementsTaken, ch.lineCount(2));
    // A menu becomes its dialog and nothing else, whatever its texts hold.
    if (findStr(state.currentStatement, "Menu(") != 0) {
      state.step = PassStep::kMenu;
      if (lacksClosingParenthesis(state.currentStatement)) {
        state.currentStatement = concat(state.currentStatement, ")");
      }
      try {
        convertMenu(state);
      } catch (const RunTimeError& error) {
        if (!error.detail().empty()) throw;
        throw RunTimeError(error.number(), "in statement " + std::to_string(state.statementsTaken) +
                                               " of the program: " + state.currentStatement);
      }
      state.step = PassStep::kFirstPass;
      continue;
    }
    // The joiner writes the If, joined with a "Then" after it; any other statement after it
    // comes back here as the next one.
    if (findStr(state.currentStatement, "If") != 0) {
      joinIfThen(state);
      continue;
    }
    // Everything else, "Text(" statements included, goes to the work file as it is; the second
    // pass gives "Text(" its TI-89 form.
    ch.writeLine(2, state.currentStatement);
  }
}

}  // namespace quorlen
