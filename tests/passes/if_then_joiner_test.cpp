#include "passes/if_then_joiner.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/expected_screen.h"
#include "support/outcomes.h"
#include "support/run_rig.h"

namespace quorlen {
namespace {

using testing::attr;
using testing::linesOf;
using testing::RunRig;
using testing::textFile;

using Lines = std::vector<std::string>;

struct JoinCase {
  std::string current;
  Lines following;  // the statements after the current one
  Lines written;
  std::optional<std::string> pending;  // left for the first pass to handle next
  std::string leftToRead;              // the next line of the statement file ("" when none)
};

// Runs the joiner with the statement file positioned after the current statement.
Lines join(RunRig& rig, const JoinCase& c, std::string& next) {
  rig.memory.files["outsput2.txt"] = textFile(c.following);
  rig.channels.openInput("C:\\outsput2.txt", 1);
  rig.channels.openOutput("c:\\outsput.txt", 2);
  rig.state.currentStatement = c.current;
  joinIfThen(rig.state);
  next = rig.channels.atEnd(1) ? "" : rig.channels.readLine(1);
  return linesOf(rig.file("outsput.txt"));
}

TEST(IfThenJoinerTest, JoinsAThenAndLeavesAnyOtherStatementForTheFirstPass) {
  const std::vector<JoinCase> cases = {
      {"If A=1", {"Then", "Disp A"}, {"If A=1 Then"}, std::nullopt, "Disp A"},
      {"If A=1", {"Disp A", "End"}, {"If A=1"}, "Disp A", "End"},
      {"If A", {"If B", "Then"}, {"If A"}, "If B", "Then"},
      {"If A", {"Then "}, {"If A"}, "Then ", ""},
      {"If A", {"THEN"}, {"If A"}, "THEN", ""},
      {"Disp \"If\"", {"Then"}, {"Disp \"If\" Then"}, std::nullopt, ""},
      {"If A", {"Menu(\"T\",\"A\",B)"}, {"If A"}, "Menu(\"T\",\"A\",B)", ""},
      {"If A", {""}, {"If A"}, "", ""},
      // The last statement of the file is written alone.
      {"If A=1", {}, {"If A=1"}, std::nullopt, ""},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.current + " / " + (c.following.empty() ? "(end)" : c.following[0]));
    RunRig rig;
    std::string next;
    EXPECT_EQ(join(rig, c, next), c.written);
    EXPECT_EQ(rig.state.pendingStatement, c.pending);
    EXPECT_EQ(next, c.leftToRead);
    EXPECT_EQ(rig.screenLog.entries(),
              (std::vector<testing::ScreenLog::Entry>{{"FIXING IF THEN STATEMENTS", attr(2)}}));
    EXPECT_EQ(rig.console.screen().foreground(), 2);
  }
}

}  // namespace
}  // namespace quorlen
