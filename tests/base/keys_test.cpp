#include "base/keys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/errors.h"
#include "base/random.h"
#include "base/stop.h"
#include "support/outcomes.h"

namespace quorlen {

// Readable names in failure messages.
void PrintTo(KeyWait wait, std::ostream* out) {
  *out << (wait == KeyWait::kPoll       ? "kPoll"
           : wait == KeyWait::kUntilKey ? "kUntilKey"
                                        : "kNextPress");
}

namespace {

using Keys = std::deque<std::string>;
using namespace std::string_literals;

using testing::endStatus;

TEST(KeyDecoderTest, SplitsBytesIntoKeys) {
  struct Case {
    std::string bytes;
    Keys keys;
    bool pending;
  };
  const Case cases[] = {
      {"", {}, false},
      {"ab", {"a", "b"}, false},
      {"\0H"s, {"\0H"s}, false},
      {"x\0Hy"s, {"x", "\0H"s, "y"}, false},
      {"\0\0"s, {"\0\0"s}, false},  // a 0 after a 0 is the scan code
      {"\r\x08\x1b", {"\r", "\x08", "\x1b"}, false},
      {"a\0"s, {"a"}, true},  // the trailing 0 waits for its scan code
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    Keys q;
    d.feed(c.bytes, q);
    EXPECT_EQ(q, c.keys);
    EXPECT_EQ(d.pending(), c.pending);
  }
}

TEST(KeyDecoderTest, ExtendedKeyAcrossTwoFeeds) {
  KeyDecoder d;
  Keys q;
  d.feed("a\0"s, q);
  d.feed("Pb", q);
  EXPECT_EQ(q, (Keys{"a", "\0P"s, "b"}));
}

TEST(ScriptedKeysTest, OneKeyPerFetchThenEnds) {
  ScriptedKeys k("a\0Hb\0"s);  // the final 0 has no scan code and is dropped
  Keys q;
  EXPECT_TRUE(k.fetch(q, KeyWait::kPoll));
  EXPECT_EQ(q, (Keys{"a"}));
  EXPECT_TRUE(k.fetch(q, KeyWait::kNextPress));
  EXPECT_TRUE(k.fetch(q, KeyWait::kPoll));
  EXPECT_EQ(q, (Keys{"a", "\0H"s, "b"}));
  EXPECT_TRUE(k.exhausted());
  EXPECT_FALSE(k.fetch(q, KeyWait::kPoll));
  EXPECT_FALSE(k.fetch(q, KeyWait::kNextPress));
  EXPECT_EQ(q.size(), 3u);
}

// Writes `bytes` into a pipe and closes it; returns the read end.
int pipeHolding(const std::string& bytes) {
  int fds[2];
  if (::pipe(fds) != 0) ADD_FAILURE() << "pipe";
  EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fds[1]);
  return fds[0];
}

TEST(StreamKeysTest, ReadsKeysAcrossBufferBoundariesAndEnds) {
  // The extended key straddles the 512-byte read; the stream ends on a lone 0.
  std::string bytes = std::string(511, 'a') + "\0Kz\0"s;
  int fd = pipeHolding(bytes);
  StreamKeys k(fd);
  Keys q;
  for (int i = 0; i < 511; ++i)
    ASSERT_TRUE(k.fetch(q, i % 2 == 0 ? KeyWait::kNextPress : KeyWait::kPoll));
  EXPECT_EQ(q.size(), 511u);
  EXPECT_TRUE(k.fetch(q, KeyWait::kPoll));
  EXPECT_EQ(q.back(), "\0K"s);
  EXPECT_TRUE(k.fetch(q, KeyWait::kPoll));
  EXPECT_EQ(q.back(), "z");
  EXPECT_FALSE(k.fetch(q, KeyWait::kPoll));
  EXPECT_FALSE(k.fetch(q, KeyWait::kNextPress));
  EXPECT_EQ(q.size(), 513u);
  ::close(fd);
}

TEST(StreamKeysTest, EmptyStreamEndsAtOnce) {
  int fd = pipeHolding("");
  StreamKeys k(fd);
  Keys q;
  EXPECT_FALSE(k.fetch(q, KeyWait::kNextPress));
  EXPECT_TRUE(q.empty());
  ::close(fd);
}

// A key source that hands over prepared batches and records what it was asked.
class BatchKeys : public KeySource {
 public:
  std::deque<Keys> batches;
  std::vector<KeyWait> waits;
  bool fetch(Keys& queue, KeyWait wait) override {
    waits.push_back(wait);
    if (batches.empty()) return false;
    for (auto& k : batches.front()) queue.push_back(k);
    batches.pop_front();
    return true;
  }
};

class RecordingDisplay : public Display {
 public:
  std::vector<std::string> events;
  void changed(const Screen&) override { events.push_back("changed"); }
  void flush(const Screen&) override { events.push_back("flush"); }
};

TEST(ConsoleTest, WaitKeyLeavesTheKeyForPollKey) {
  ScriptedKeys k("xy");
  Console c(k);
  c.waitKey();
  EXPECT_EQ(c.pollKey(), "x");
  EXPECT_EQ(c.pollKey(), "y");
  EXPECT_EQ(endStatus([&] { c.pollKey(); }), kExitKeysRanOut);
}

TEST(ConsoleTest, KeysTypedBeforeWaitKeyDoNotEndIt) {
  BatchKeys k;
  k.batches = {{"a", "b"}, {"c"}};
  Console c(k);
  EXPECT_EQ(c.pollKey(), "a");  // "b" stays queued
  c.waitKey();                  // still asks the source for a new press
  EXPECT_EQ(k.waits, (std::vector<KeyWait>{KeyWait::kPoll, KeyWait::kNextPress}));
  EXPECT_EQ(c.pollKey(), "b");
  EXPECT_EQ(c.pollKey(), "c");
  EXPECT_EQ(k.waits.size(), 2u);  // queued keys are served without asking
}

TEST(ConsoleTest, PollKeyReturnsEmptyWhenNothingArrived) {
  BatchKeys k;
  k.batches = {{}, {"\0H"s}};
  Console c(k);
  EXPECT_EQ(c.pollKey(), "");
  EXPECT_EQ(c.pollKey(), "\0H"s);
  EXPECT_EQ(endStatus([&] { c.pollKey(); }), kExitKeysRanOut);
}

// A key loop that finds no key and draws the same again may sleep: the second empty poll on an
// unchanged screen asks the source to block; any change on the screen (a cell, the cursor, a
// bell) makes the next poll a short one again.
TEST(ConsoleTest, PollOnAnUnchangedScreenWaitsForAKey) {
  BatchKeys k;
  k.batches = {{}, {}, {}, {}, {}, {}, {}, {"a"}, {}, {}};
  Console c(k);
  auto redrawField = [&c](std::string_view text) {
    c.moveCursor(8, 23);
    c.printLine(text);
  };
  redrawField("*.txt");
  EXPECT_EQ(c.pollKey(), "");
  redrawField("*.txt");  // the same cells, the cursor back where it was
  EXPECT_EQ(c.pollKey(), "");
  redrawField("A.txt");
  EXPECT_EQ(c.pollKey(), "");
  c.moveCursor(1, 1);
  EXPECT_EQ(c.pollKey(), "");
  c.printText("\a");
  EXPECT_EQ(c.pollKey(), "");
  c.setColor(4);  // colours for later output change nothing that shows
  EXPECT_EQ(c.pollKey(), "");
  EXPECT_EQ(c.pollKey(), "");
  EXPECT_EQ(c.pollKey(), "a");
  EXPECT_EQ(c.pollKey(), "");  // a key that changed nothing: still the same screen
  using W = KeyWait;
  EXPECT_EQ(k.waits, (std::vector<W>{W::kPoll, W::kUntilKey, W::kPoll, W::kPoll, W::kPoll,
                                     W::kUntilKey, W::kUntilKey, W::kUntilKey, W::kUntilKey}));
}

TEST(ConsoleTest, ExhaustedSourceEndsWaitKey) {
  ScriptedKeys k("");
  Console c(k);
  EXPECT_EQ(endStatus([&] { c.waitKey(); }), kExitKeysRanOut);
}

TEST(ConsoleTest, ClearKeysEmptiesTheQueue) {
  BatchKeys k;
  k.batches = {{"a", "b", "c"}, {}};
  Console c(k);
  EXPECT_EQ(c.pollKey(), "a");
  c.clearKeys();
  EXPECT_EQ(c.pollKey(), "");
}

TEST(ConsoleTest, TellsTheDisplayAndFlushesBeforeFetching) {
  ScriptedKeys k("ab");
  RecordingDisplay d;
  Console c(k, &d);
  c.printLine("x");
  c.setColor(3);
  c.printText("y");
  c.moveCursor(2, 2);
  c.clearScreen();
  EXPECT_EQ(d.events, (std::vector<std::string>(4, "changed")));
  d.events.clear();
  c.waitKey();
  c.pollKey();  // served from the queue: nothing to show
  c.pollKey();
  EXPECT_EQ(d.events, (std::vector<std::string>{"flush", "flush"}));
}

TEST(ConsoleTest, StopRequestEndsAtTheNextOperation) {
  ScriptedKeys k("a");
  Console c(k);
  requestStop(130);
  EXPECT_EQ(endStatus([&] { c.printLine("x"); }), 130);
  EXPECT_EQ(c.screen().rowBytes(1).substr(0, 1), " ");  // nothing printed
  requestStop(143);
  EXPECT_EQ(endStatus([&] { c.pollKey(); }), 143);
  clearStopRequest();
  EXPECT_EQ(c.pollKey(), "a");
}

TEST(ConsoleTest, DelegatesErrorsOfTheScreen) {
  ScriptedKeys k("");
  Console c(k);
  try {
    c.setColor(7, 16);
    FAIL() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), kIllegalFunctionCall);
  }
}

TEST(RandomTest, ValuesLieInTheUnitIntervalAndSpread) {
  Random r([] { return TimeOfDay{12, 34, 56, 78}; });
  r.seedRandom();
  int buckets[10] = {};
  for (int i = 0; i < 100000; ++i) {
    float x = r.nextRandom();
    ASSERT_GE(x, 0.0f);
    ASSERT_LT(x, 1.0f);
    ++buckets[static_cast<int>(x * 10)];
  }
  for (int b : buckets) {
    EXPECT_GT(b, 9000);
    EXPECT_LT(b, 11000);
  }
}

TEST(RandomTest, SeedFollowsTheTimeOfDay) {
  TimeOfDay now{8, 0, 0, 0};
  Random r([&now] { return now; });
  auto draw = [&r] {
    std::vector<float> v;
    for (int i = 0; i < 5; ++i) v.push_back(r.nextRandom());
    return v;
  };
  r.seedRandom();
  auto first = draw();
  r.seedRandom();
  EXPECT_EQ(draw(), first);  // same moment, same sequence
  std::set<std::vector<float>> seen{first};
  for (TimeOfDay t : {TimeOfDay{8, 0, 0, 1}, TimeOfDay{8, 0, 1, 0}, TimeOfDay{8, 1, 0, 0},
                      TimeOfDay{9, 0, 0, 0}}) {
    now = t;
    r.seedRandom();
    EXPECT_TRUE(seen.insert(draw()).second)
        << t.hours << ":" << t.minutes << ":" << t.seconds << "." << t.hundredths;
  }
}

TEST(RandomTest, LocalTimeOfDayIsInRange) {
  TimeOfDay t = localTimeOfDay();
  EXPECT_GE(t.hours, 0);
  EXPECT_LE(t.hours, 23);
  EXPECT_LE(t.minutes, 59);
  EXPECT_LE(t.seconds, 60);
  EXPECT_GE(t.hundredths, 0);
  EXPECT_LE(t.hundredths, 99);
}

}  // namespace
}  // namespace quorlen
