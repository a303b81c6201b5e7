// Drawing through the shadow screen: what reaches the terminal, recorded call by call.
#include "terminal/shadow_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/screen.h"

namespace quorlen {
namespace {

// Every call, one line each; cells as "put ROW,COLUMN 'C' ATTRIBUTE".
class RecordingSink : public CellSink {
 public:
  void erase() override { calls.push_back("erase"); }
  void forgetShown() override { calls.push_back("forget"); }
  void put(int row, int column, const Cell& cell) override {
    calls.push_back("put " + std::to_string(row) + "," + std::to_string(column) + " '" +
                    std::string(1, static_cast<char>(cell.byte)) + "' " +
                    std::to_string(cell.attribute));
  }
  void notice(int row, std::string_view text) override {
    calls.push_back("notice " + std::to_string(row) + " " + std::string(text));
  }
  void showCursor(bool visible) override { calls.push_back(visible ? "cursor on" : "cursor off"); }
  void send(int row, int column, bool cursorVisible) override {
    calls.push_back("send " + std::to_string(row) + "," + std::to_string(column) +
                    (cursorVisible ? "" : " hidden"));
  }
  void bell() override { calls.push_back("bell"); }

  // The calls since the last take.
  std::vector<std::string> take() { return std::exchange(calls, {}); }
  std::size_t count(std::string_view prefix) const {
    std::size_t n = 0;
    for (const std::string& call : calls) n += call.starts_with(prefix) ? 1 : 0;
    return n;
  }

  std::vector<std::string> calls;
};

TEST(ShadowScreenTest, SendsOnlyWhatChanged) {
  Screen screen;
  ShadowScreen shadow;
  RecordingSink sink;
  screen.printText("Hi");
  EXPECT_TRUE(shadow.draw(screen, 25, 80, sink));
  EXPECT_EQ(sink.count("put "), 25u * 80u) << "the first draw sends every cell";
  EXPECT_EQ(sink.calls.front(), "put 1,1 'H' 7");
  EXPECT_EQ(std::vector<std::string>(sink.calls.end() - 2, sink.calls.end()),
            (std::vector<std::string>{"cursor on", "send 1,3"}));
  sink.take();

  // Nothing changed: nothing is sent, and the cells are not even looked at.
  EXPECT_FALSE(shadow.draw(screen, 25, 80, sink));
  EXPECT_EQ(sink.take(), std::vector<std::string>{});

  // The same text written again over itself: the screen's version moved, the terminal's
  // cells did not, so there is nothing to send.
  screen.moveCursor(1, 1);
  screen.printText("Hi");
  EXPECT_TRUE(shadow.draw(screen, 25, 80, sink));
  EXPECT_EQ(sink.take(), std::vector<std::string>{});

  // One cell and the cursor.
  screen.moveCursor(1, 2);
  screen.setColor(14, 1);
  screen.printText("o");
  EXPECT_TRUE(shadow.draw(screen, 25, 80, sink));
  EXPECT_EQ(sink.take(), (std::vector<std::string>{"put 1,2 'o' 30", "send 1,3"}));

  // A burst of bells rings once; the cells stay.
  screen.printText("\a\a\a");
  shadow.draw(screen, 25, 80, sink);
  EXPECT_EQ(sink.take(), std::vector<std::string>{"bell"});

  // After a resize everything is sent again.
  shadow.forget(sink);
  EXPECT_EQ(sink.take(), (std::vector<std::string>{"erase", "forget"}));
  shadow.draw(screen, 25, 80, sink);
  EXPECT_EQ(sink.count("put "), 25u * 80u);
  EXPECT_EQ(shadow.lastRowWithText(), 1);
}

TEST(ShadowScreenTest, SizeNoticeComesAndGoesWithTheLayout) {
  Screen screen;
  ShadowScreen shadow;
  RecordingSink sink;
  screen.printText("top");
  shadow.draw(screen, 24, 80, sink);
  EXPECT_EQ(sink.count("put "), 24u * 80u) << "24 rows show the screen until row 25 is used";
  EXPECT_EQ(sink.count("notice"), 0u);
  sink.take();

  screen.moveCursor(25, 1);
  screen.printText("bottom");
  shadow.draw(screen, 24, 80, sink);
  EXPECT_EQ(sink.count("put 24,"), 0u) << "the notice's row is not the screen's";
  EXPECT_EQ(sink.count("put "), 23u * 80u);
  const std::vector<std::string> calls = sink.take();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "erase") << "nothing of the old layout may stay";
  EXPECT_EQ(
      std::count(calls.begin(), calls.end(), "notice 24  Quorlen needs a terminal of 80 x 25 "), 1);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "cursor off"), calls.end())
      << "the cursor on row 25 is outside the terminal";

  shadow.draw(screen, 24, 80, sink);
  EXPECT_EQ(sink.take(), std::vector<std::string>{}) << "unchanged, notice and all";

  // The terminal grows (curses reports it, and the terminal's contents are forgotten): the
  // notice goes, and the whole screen comes.
  shadow.forget(sink);
  sink.take();
  shadow.draw(screen, 25, 80, sink);
  EXPECT_EQ(sink.count("put 25,"), 80u);
  EXPECT_EQ(sink.count("notice"), 0u);
  EXPECT_EQ(sink.calls.back(), "send 25,7");
  EXPECT_EQ(shadow.lastRowWithText(), 25);
}

}  // namespace
}  // namespace quorlen
