#include "driver/first_pass.h"

#include "base/channels.h"
#include "base/strings.h"
#include "passes/if_then_joiner.h"
#include "passes/menu_converter.h"

namespace quorlen {

void runFirstPass(RunState& state) {
  Channels& ch = state.channels;
  while (!ch.atEnd(1)) {
    state.currentStatement = ch.readLine(1);
    if (state.lineTracker) state.lineTracker->statementBegins(ch.lineCount(1), ch.lineCount(2));
    const bool isMenu = findStr(state.currentStatement, "Menu(") != 0;
    const bool hasIf = findStr(state.currentStatement, "If") != 0;
    // Everything else, "Text(" statements included, goes to the work file as it is; the second
    // pass gives "Text(" its TI-89 form.
    if (!isMenu && !hasIf) {
      ch.writeLine(2, state.currentStatement);
      continue;
    }
    if (isMenu) {
      if (rightStr(state.currentStatement, 1) != ")") {
        state.currentStatement = concat(state.currentStatement, ")");
      }
      convertMenu(state);
    }
    // The joiner reads the statement after this one itself and writes both.
    if (findStr(state.currentStatement, "If") != 0) {
      joinIfThen(state);
    }
  }
}

}  // namespace quorlen
