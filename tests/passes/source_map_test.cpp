// The map from target lines back to source lines, against a plain model of it, and its size.
#include "passes/source_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace quorlen {
namespace {

// The map as plain vectors: every count kept whole.
struct Model {
  std::vector<long> ends;
  std::vector<std::pair<long, long>> starts;  // work lines before, statement

  long ofStatement(long statement) const {
    if (statement < 1) return 0;
    auto it = std::lower_bound(ends.begin(), ends.end(), statement);
    return it == ends.end() ? 0 : static_cast<long>(it - ends.begin()) + 1;
  }
  long statementOfWorkLine(long workLine) const {
    // The last start with fewer work lines before it than `workLine`.
    auto it = std::upper_bound(starts.begin(), starts.end(), workLine - 1,
                               [](long w, const std::pair<long, long>& s) { return w < s.first; });
    return it == starts.begin() ? 0 : std::prev(it)->second;
  }
};

TEST(SourceMap, AnswersAsThePlainModelDoes) {
  std::minstd_rand random(7);
  SourceMap map;
  Model model;
  long statements = 0;
  long workLines = 7;
  // Lines of no, one or many statements, now and then a huge jump, so that every width of the
  // differences and every stretch between checkpoints is passed.
  for (int line = 0; line < 5000; ++line) {
    const auto pick = random() % 100;
    statements += pick < 10 ? 0 : pick < 95 ? 1 + random() % 3 : 200 + random() % 100000;
    map.sourceLineSplit(statements);
    model.ends.push_back(statements);
  }
  for (long statement = 1; statement <= statements && statement < 40000; ++statement) {
    if (random() % 5 == 0) continue;  // taken with the one before (If and Then)
    map.statementBegins(statement, workLines);
    model.starts.emplace_back(workLines, statement);
    const auto pick = random() % 100;
    workLines += pick < 20 ? 0 : pick < 98 ? 1 : 300 + random() % 1000;
  }
  EXPECT_EQ(map.sourceLinesSplit(), 5000);
  for (long s = -1; s <= statements + 2; s += 1 + static_cast<long>(random() % 37)) {
    ASSERT_EQ(map.ofStatement(s), model.ofStatement(s)) << s;
  }
  // Asked in increasing order, as the warnings ask it, by walking.
  SourceMap::StatementLines walked(map);
  for (long s = 1; s <= statements + 2; s += 1 + static_cast<long>(random() % 300)) {
    ASSERT_EQ(walked.of(s), model.ofStatement(s)) << s;
  }
  for (long s : {0L, 1L, statements, statements + 1}) {
    EXPECT_EQ(map.ofStatement(s), model.ofStatement(s)) << s;
  }
  for (long w = -1; w <= workLines + 2; w += 1 + static_cast<long>(random() % 11)) {
    ASSERT_EQ(map.statementOfWorkLine(w), model.statementOfWorkLine(w)) << w;
    ASSERT_EQ(map.ofWorkLine(w), model.ofStatement(model.statementOfWorkLine(w))) << w;
  }
}

TEST(SourceMap, EmptyMapNamesNoLine) {
  const SourceMap map;
  EXPECT_EQ(map.ofStatement(1), 0);
  EXPECT_EQ(map.statementOfWorkLine(8), 0);
  EXPECT_EQ(map.sourceLinesSplit(), 0);
}

// A million statements cost a few bytes each, not a vector entry per line and statement.
TEST(SourceMap, AMillionStatementsTakeAFewMegabytes) {
  SourceMap map;
  long statements = 0;
  for (long line = 1; line <= 1000000; ++line) {
    statements += 1 + line % 3;
    map.sourceLineSplit(statements);
  }
  for (long s = 1; s <= 1000000; ++s) map.statementBegins(s, 7 + s + s / 5);
  EXPECT_LT(map.bytesHeld(), 4u << 20);
  EXPECT_EQ(map.ofStatement(statements), 1000000);
  EXPECT_EQ(map.statementOfWorkLine(8 + 1000000 + 200000), 1000000);
}

}  // namespace
}  // namespace quorlen
